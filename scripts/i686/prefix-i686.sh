#!/usr/bin/env bash
# Creates and prepares the win32 Wine prefix (env-i686.sh says where) through
# scripts/wine-prefix.sh, so it gets the same settings as the 64-bit prefix
# and both builds run in one configuration. Quick when the prefix is already
# prepared with the current settings.
#
#   scripts/i686/prefix-i686.sh
#
# Run it before starting the persistent server (server-i686.sh): preparing
# waits for the server that loaded the registry to write it out.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
GW_WINE_ENV=$here/env-i686.sh GW_WINE_WRAPPER=$here/in-namespace.sh exec "$here/../wine-prefix.sh"
