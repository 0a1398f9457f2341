#!/usr/bin/env bash
# Sets everything up, builds the 64-bit Windows program and starts it under
# wine64 in the project's prefix, passing on the arguments:
#   scripts/run.sh [arguments of glyphwright.exe]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dir=$GW_BUILD/win64
"$GW_REPO/scripts/setup.sh"
# The same build folder and settings as the tests use, so neither rebuilds
# everything after the other.
gw_configure_windows x86_64-w64-mingw32 "$dir" > /dev/null
gw_build "$dir" glyphwright glyphwright-cli
"$GW_REPO/scripts/wine-prefix.sh"

if [ -z "${DISPLAY:-}" ]; then
  cat >&2 << MSG
glyphwright opens windows and needs an X display, but DISPLAY is not set.
Run it from a desktop session, or start a virtual one, e.g.:
  Xvfb :99 -screen 0 1280x1024x24 & DISPLAY=:99 scripts/run.sh
Without a display, use the console program under wine64 instead:
  scripts/wine-run.sh build/win64/glyphwright-cli.exe masks
MSG
  exit 2
fi

exec "$GW_REPO/scripts/wine-run.sh" "$dir/glyphwright.exe" "$@"
