#!/usr/bin/env bash
# Builds the Debian package of the Python module,
# build/native-release/python3-glyphwright_<version>_amd64.deb: the module
# built with Debian's tools (pip wheel --no-build-isolation, no download)
# against the library of build/native-release, which it does not carry: it
# depends on libglyphwright1 of the same version instead.
#
#   scripts/build-python-package.sh       (after scripts/build-package.sh)
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dir=$GW_BUILD/native-release
work=$dir/python-package
python=/usr/bin/python3
[ -f "$dir/CMakeCache.txt" ] || gw_die "$dir is not configured: run scripts/build-package.sh first"
gw_build "$dir" glyphwright > /dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
pyversion=$("$python" -c 'import sys; print(f"{sys.version_info[0]}.{sys.version_info[1]}")')
next=$("$python" -c 'import sys; print(f"{sys.version_info[0]}.{sys.version_info[1] + 1}")')

rm -rf "$work" && mkdir -p "$work/root/DEBIAN" "$work/root/usr/lib/python3/dist-packages"
GLYPHWRIGHT_LIBRARY_DIR=$dir/lib GLYPHWRIGHT_CARRY_LIBRARY=0 "$python" -m pip wheel -q --no-build-isolation --no-deps \
  -w "$work/wheel" "$GW_REPO/bindings/python" > "$work/wheel.log" 2>&1 || { cat "$work/wheel.log" >&2; exit 1; }
"$python" -m zipfile -e "$work"/wheel/glyphwright-*.whl "$work/root/usr/lib/python3/dist-packages"
# Debian's packages keep no record of an installer.
rm -f "$work"/root/usr/lib/python3/dist-packages/glyphwright-*.dist-info/RECORD
strip --strip-unneeded "$work"/root/usr/lib/python3/dist-packages/glyphwright/_native*.so
find "$work/root" -type d -exec chmod 755 {} + && find "$work/root/usr" -type f -exec chmod 644 {} +
cat > "$work/root/DEBIAN/control" << CONTROL
Package: python3-glyphwright
Version: $version
Architecture: $(dpkg --print-architecture)
Section: python
Priority: optional
Maintainer: Glyphwright developers <glyphwright@localhost>
Depends: python3 (>= $pyversion), python3 (<< $next), python3-numpy, libglyphwright1 (= $version), libc6, libstdc++6, libgcc-s1
Suggests: python3-pil
Installed-Size: $(du -sk "$work/root/usr" | cut -f1)
Description: pictures into text art by matching glyph shapes (Python 3 module)
 The glyphwright module converts pictures (files, bytes, PIL images, NumPy
 arrays) into text art with the Glyphwright engine, and gives the art as
 text, ANSI colour text, HTML, PNG or cells.
CONTROL
dpkg-deb --root-owner-group --build "$work/root" "$dir/python3-glyphwright_${version}_$(dpkg --print-architecture).deb" > /dev/null
ls "$dir"/python3-glyphwright_*.deb
