#!/usr/bin/env bash
# Sets everything up, builds the 64-bit Windows program and starts it under
# wine64, passing on the arguments:
#   scripts/run.sh [arguments of glyphwright.exe]
#   scripts/run.sh --install-desktop-entry   a menu entry that starts it
#
# It runs in a prefix of the user's own for running (gw_running_prefix in
# scripts/prefix-settings.sh), created on first use: the desktop's window
# manager takes its windows, while it computes exactly what the tests' prefix
# computes (docs/wine.md).
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
. "$GW_REPO/scripts/prefix-settings.sh"

if [ "${1:-}" = --install-desktop-entry ]; then
  exec "$GW_REPO/scripts/desktop-entry.sh"
fi

dir=$GW_BUILD/win64
"$GW_REPO/scripts/setup.sh"
# The same build folder and settings as the tests use, so neither rebuilds
# everything after the other.
gw_configure_windows x86_64-w64-mingw32 "$dir" > /dev/null
gw_build "$dir" glyphwright glyphwright-cli

if [ -z "${DISPLAY:-}" ]; then
  cat >&2 << MSG
glyphwright opens windows and needs an X display, but DISPLAY is not set.
Run it from a desktop session, or start a virtual one with a window manager, e.g.:
  Xvfb :99 -screen 0 1280x1024x24 & sleep 1; DISPLAY=:99 openbox &
  DISPLAY=:99 scripts/run.sh
Without a display, use the console program under wine64 instead:
  scripts/wine-prefix.sh && scripts/wine-run.sh build/win64/glyphwright-cli.exe masks
MSG
  exit 2
fi

# The prefix for running, prepared on first use.
GW_WINEPREFIX=$(gw_running_prefix)
export GW_WINEPREFIX
"$GW_REPO/scripts/wine-prefix.sh" running

# Wine leaves a managed window to the window manager: without one it gets
# no frame at all. A manager announces itself on the root window.
if command -v xprop > /dev/null; then
  wm_check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null || true)
  [[ $wm_check == *"window id"* ]] ||
    echo "run.sh: no window manager found on $DISPLAY: the window will have no frame" >&2
fi

exec "$GW_REPO/scripts/wine-run.sh" "$dir/glyphwright.exe" "$@"
