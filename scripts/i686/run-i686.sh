#!/usr/bin/env bash
# Runs a Windows program under 32-bit Wine (in the emulation namespace, in
# the win32 prefix) and passes on its output and exit code: the 32-bit
# counterpart of scripts/wine-run.sh, usable the same way.
#
#   run-i686.sh program.exe [args...]
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env-i686.sh"

# in-namespace.sh becomes the program itself, so a timeout's kill reaches it.
exec "$here/../run-via-files.sh" "$here/in-namespace.sh" "$WINELOADER" "$@"
