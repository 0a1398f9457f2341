#!/usr/bin/env bash
# Writes the user's desktop entry for the application, so the desktop's menu
# starts it and a file manager opens pictures with it (scripts/run.sh %f):
#   scripts/desktop-entry.sh     (also: scripts/run.sh --install-desktop-entry)
# Into ${XDG_DATA_HOME:-~/.local/share}/applications/glyphwright.desktop.
set -euo pipefail
run=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/run.sh

# A path as one argument of Exec: quoted, with the characters special inside
# quotes escaped, then every backslash doubled again, since the value is read
# as a string first; % is the field-code character.
exec_arg() {
  local a=$1
  a=${a//\\/\\\\}
  a=${a//\"/\\\"}
  a=${a//\`/\\\`}
  a=${a//\$/\\\$}
  a=${a//\\/\\\\}
  a=${a//%/%%}
  printf '"%s"' "$a"
}

if [[ $run == *$'\n'* ]]; then
  echo "desktop-entry: the path $run holds a line break; a desktop entry cannot name it" >&2
  exit 1
fi

apps=${XDG_DATA_HOME:-$HOME/.local/share}/applications
entry=$apps/glyphwright.desktop
mkdir -p "$apps"
# Wine names the window's class after the program, which lets task bars put
# the window under this entry.
cat > "$entry" << ENTRY
[Desktop Entry]
Type=Application
Name=Glyphwright
GenericName=Text art maker
Comment=Turn a picture into text art by matching the shapes of characters
Exec=$(exec_arg "$run") %f
TryExec=${run//\\/\\\\}
Terminal=false
Categories=Graphics;2DGraphics;RasterGraphics;
MimeType=image/png;image/jpeg;image/bmp;image/vnd.microsoft.icon;
StartupWMClass=glyphwright.exe
ENTRY
# The desktop's cache of which entry opens which type, where there is one.
if command -v update-desktop-database > /dev/null; then
  update-desktop-database "$apps" 2> /dev/null || true
fi
echo "desktop-entry: wrote $entry"
