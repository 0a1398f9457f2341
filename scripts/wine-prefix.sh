#!/usr/bin/env bash
# Creates and prepares one of the project's Wine prefixes (scripts/wine-env.sh
# says where). Quick when the prefix is already prepared with the current
# settings.
#
#   wine-prefix.sh [test|running]   the kind of prefix (default test)
#
# The settings (scripts/prefix-settings.sh; docs/wine.md explains each) make
# the tests' runs repeatable and unattended, and the running prefix compute
# the same as the tests' while the desktop's window manager takes its windows.
# Prepare the prefix before starting a persistent wineserver for it: the
# registry is written to disk when the server that loaded it ends.
#
# The 32-bit prefix (scripts/i686/prefix-i686.sh) is prepared by this same
# script, so both builds run in one configuration: GW_WINE_ENV names another
# environment file to source, and GW_WINE_WRAPPER a command that the loader
# is run through.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=wine-env.sh
. "${GW_WINE_ENV:-$here/wine-env.sh}"
# shellcheck source=prefix-settings.sh
. "$here/prefix-settings.sh"
wine_loader() { ${GW_WINE_WRAPPER:+"$GW_WINE_WRAPPER"} "$WINELOADER" "$@"; }

kind=${1:-test}
settings=$(gw_prefix_settings "$kind")
mono_face=$GW_MONO_FACE

marker=$WINEPREFIX/.gw-prepared
stamp=$(printf '%s\n%s\n' "$settings" "$FONTCONFIG_FILE" | sha256sum | cut -d' ' -f1)
if [ -f "$marker" ] && [ "$(cat "$marker")" = "$stamp" ]; then
  exit 0
fi

if [ -z "$(fc-list "$mono_face:spacing=mono" family)" ]; then
  echo "wine-prefix: no monospace font '$mono_face' is installed (scripts/setup.sh installs it)" >&2
  exit 1
fi

# Wine refuses a prefix made for the other architecture: say so plainly.
if [ -f "$WINEPREFIX/system.reg" ] && ! grep -q "^#arch=$WINEARCH" "$WINEPREFIX/system.reg"; then
  echo "wine-prefix: $WINEPREFIX is not a $WINEARCH prefix; remove it or choose another" >&2
  exit 1
fi
mkdir -p "$WINEPREFIX"
log=$WINEPREFIX/gw-prepare.log
echo "wine-prefix: preparing $WINEPREFIX for $kind (log: $log)"
# Output goes to a file: the prefix's background services keep the first
# program's standard output open, so a pipe would never close.
wine_loader wineboot -i > "$log" 2>&1 || {
  echo "wine-prefix: wineboot failed; last lines of $log:" >&2
  tail -n 20 "$log" >&2
  exit 1
}
reg_file=$WINEPREFIX/gw-settings.reg
printf '%s\n' "$settings" > "$reg_file"
# regedit's exit code says little; the read-back below decides.
(cd "$WINEPREFIX" && wine_loader regedit /S gw-settings.reg) >> "$log" 2>&1 < /dev/null || true

# Read values back: proves the import reached the registry. Through a file,
# not a pipe, for the reason above.
check_value() { # key value expected
  local got out=$WINEPREFIX/gw-query.txt
  wine_loader reg query "$1" /v "$2" > "$out" 2>> "$log" < /dev/null || true
  got=$(tr -d '\r' < "$out" | sed -n "s/^[[:space:]]*$2[[:space:]]\{1,\}REG_[A-Z_]*[[:space:]]\{1,\}//p")
  if [ "$got" != "$3" ]; then
    echo "wine-prefix: $1\\$2 is '$got', expected '$3' (log: $log)" >&2
    exit 1
  fi
}
while IFS='|' read -r key name expected; do
  check_value "$key" "$name" "$expected"
done < <(gw_prefix_expected_values "$kind")

# Let the server write the registry to disk before the prefix counts as ready
# (bounded: a persistent server started by hand never ends by itself, and
# saves the registry on its own every 30 s and when it is stopped).
timeout 30 "$WINESERVER" -w || true
echo "$stamp" > "$marker"
echo "wine-prefix: ready"
