#!/usr/bin/env bash
# Builds the native console program optimised (no sanitizers) in
# build/native-release and makes its Debian package there with CPack:
# build/native-release/glyphwright-cli_<version>_amd64.deb, which also
# carries the browser page (scripts/build-web.sh) in /usr/share/glyphwright/.
#
#   scripts/build-package.sh
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dir=$GW_BUILD/native-release
gw_configure "$dir" -DCMAKE_BUILD_TYPE=Release -DGW_SANITIZE=OFF -DBUILD_TESTING=OFF > /dev/null
# The browser page, from this build's glyph table, goes into the package too.
"$GW_REPO/scripts/build-web.sh" "$dir" > /dev/null
gw_configure "$dir" -DGW_WEB_PAGE="${GW_WEB_BUILD:-$GW_BUILD/web}/glyphwright.html" > /dev/null
gw_build "$dir" glyphwright-cli glyphwright gw_man_page
(cd "$dir" && cpack -G DEB > cpack.log 2>&1) || { cat "$dir/cpack.log"; gw_die "cpack failed"; }
ls "$dir"/glyphwright-cli_*_amd64.deb "$dir"/libglyphwright1_*_amd64.deb "$dir"/libglyphwright-dev_*_amd64.deb
