#!/usr/bin/env bash
# Runs a Windows program under wine64 in the project's prefix and passes on its
# output and exit code. CTest uses it as the cross-compiling emulator.
#
#   scripts/wine-run.sh program.exe [args...]
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine-env.sh"
exec "$here/run-via-files.sh" "$WINELOADER" "$@"
