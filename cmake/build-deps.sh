#!/usr/bin/env bash
# Builds the static Windows libraries the program links: libpng 1.6 and
# libjpeg-turbo (libjpeg 6b interface, JPEG_LIB_VERSION 62), from Debian's
# source packages, for one MinGW-w64 triple. zlib comes from Debian's
# libz-mingw-w64-dev (/usr/<triple>/lib/libz.a).
# For wasm32-emscripten (the browser page) it builds zlib, libpng and
# libjpeg-turbo, from Debian's source packages too, with Debian's emscripten:
# the page decodes PNG and JPEG files and writes PNG files with the same
# libraries as the console program.
#
#   cmake/build-deps.sh <triple> <prefix>
#
# <prefix> receives include/ and lib/ (libpng16.a, libjpeg.a; libz.a for
# WebAssembly). A library whose stamp is already in <prefix> is not built again.
#
# The unpacked sources stay at build/deps/src/libpng and
# build/deps/src/libjpeg-turbo (override with GW_DEPS_SRC): the tests read the
# sample images that ship in them. Everything downloaded or built stays under
# build/, never in the repository.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 <x86_64-w64-mingw32|i686-w64-mingw32> <prefix>" >&2
  exit 2
fi
triple=$1
prefix=$(realpath -m "$2")
case "$triple" in
  x86_64-w64-mingw32|i686-w64-mingw32|wasm32-emscripten) ;;
  *) echo "build-deps: unsupported triple '$triple'" >&2; exit 2 ;;
esac

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$repo/scripts/apt-sources.sh"
deps=${GW_DEPS_DIR:-$repo/build/deps}
src=${GW_DEPS_SRC:-$deps/src}
work=$deps/work/$triple
aptdir=$deps/apt
jobs=${GW_JOBS:-2}

log() { echo "build-deps[$triple]: $*"; }

# One run at a time: run.sh and test.sh may both call this.
mkdir -p "$deps"
exec 9>"$deps/.lock"
flock 9

# --- Private apt configuration with deb-src entries ---------------------------
# The machine may list only binary archives. The deb-src entries are derived
# from the apt sources already configured (scripts/apt-sources.sh), written
# under build/, and used through -o options only: /etc/apt stays untouched.
apt_opts=(
  -o "Dir::Etc::SourceList=$aptdir/sources.list"
  -o "Dir::Etc::SourceParts=$aptdir/sources.list.d"
  -o "Dir::State::Lists=$aptdir/lists"
  -o "Dir::Cache=$aptdir/cache"
  -o "Dir::Cache::pkgcache="
  -o "Dir::Cache::srcpkgcache="
  -o "APT::Get::Only-Source=true"
)

apt_ready=
prepare_apt() {
  [ -n "$apt_ready" ] && return
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || { echo "build-deps: no VERSION_CODENAME in /etc/os-release" >&2; exit 1; }
  rm -rf "$aptdir/sources.list.d" "$aptdir/sources.list"
  mkdir -p "$aptdir/sources.list.d" "$aptdir/lists/partial" "$aptdir/cache/archives/partial"
  : > "$aptdir/sources.list"
  # The release's own suites and its updates, as deb-src entries.
  if ! gw_derive_apt_sources "$codename" release-and-updates deb-src "" "$aptdir/sources.list.d/deb-src"; then
    echo "build-deps: found no apt source for '$codename' to derive deb-src entries from" >&2
    exit 1
  fi
  log "updating the private source index"
  # A source that cannot be reached only warns; apt-get source says what it lacks.
  apt-get "${apt_opts[@]}" -q update > "$aptdir/update.log" 2>&1 || {
    log "apt-get update reported problems (see $aptdir/update.log); going on"
  }
  apt_ready=1
}

# --- Source download and unpacking -------------------------------------------
# A security revision's .dsc and .debian.tar may be missing from the archive
# while its upstream .orig tarball arrives. Then the next older revision of the
# same package is tried (same upstream tarball, Debian's earlier patches), and
# failing that the upstream tarball is used alone.
source_versions() {
  apt-cache "${apt_opts[@]}" showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' |
    sort -u | sort -r -V
}

unpack_orig_only() {
  local dl=$1 dest=$2 orig
  orig=$(find "$dl" -name '*.orig.tar.*' ! -name '*.asc' -print -quit)
  [ -n "$orig" ] || return 1
  mkdir -p "$dest"
  tar -xf "$orig" -C "$dest" --strip-components=1
  log "using the upstream tarball $(basename "$orig") without Debian patches"
}

fetch_source() {
  local pkg=$1 name=$2
  local dest=$src/$name
  [ -f "$dest/.gw-unpacked" ] && return 0
  prepare_apt
  local dl=$src/download/$pkg
  rm -rf "$dl" "$dest" "$dest.tmp"
  mkdir -p "$dl"
  local ver vdir dsc done=
  for ver in $(source_versions "$pkg"); do
    vdir=$dl/$ver
    mkdir -p "$vdir"
    log "downloading the source package $pkg $ver"
    (cd "$vdir" && apt-get "${apt_opts[@]}" -q source --download-only "$pkg=$ver") \
      > "$vdir/source.log" 2>&1 || log "apt-get source $pkg=$ver failed (see $vdir/source.log)"
    dsc=$(find "$vdir" -name '*.dsc' -print -quit)
    if [ -n "$dsc" ] && dpkg-source -x "$dsc" "$dest.tmp" >> "$vdir/source.log" 2>&1; then
      done=1
      break
    fi
    rm -rf "$dest.tmp"
  done
  if [ -z "$done" ] && ! unpack_orig_only "$dl" "$dest.tmp"; then
    echo "build-deps: no source of $pkg could be had (logs under $dl)" >&2
    exit 1
  fi
  mv "$dest.tmp" "$dest"
  echo "$pkg ${done:+$ver}" > "$dest/.gw-unpacked"
  log "unpacked $pkg ${done:+$ver }at $dest"
}

# --- Builds ------------------------------------------------------------------
toolchain=$repo/cmake/toolchain-$triple.cmake
if [ "$triple" = wasm32-emscripten ]; then
  toolchain=$(em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake
  # Debian's emscripten runs its JavaScript tools with Debian's node modules.
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
fi
common_cmake=(
  -G Ninja
  -DCMAKE_TOOLCHAIN_FILE="$toolchain"
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix"
)

build_and_install() {
  local name=$1; shift
  local bdir=$work/$name
  rm -rf "$bdir"
  log "building $name"
  cmake -S "$src/$name" -B "$bdir" "${common_cmake[@]}" "$@" > "$work/$name.log" 2>&1 &&
    cmake --build "$bdir" -j "$jobs" >> "$work/$name.log" 2>&1 &&
    cmake --install "$bdir" >> "$work/$name.log" 2>&1 || {
      echo "build-deps: building $name for $triple failed; last lines of $work/$name.log:" >&2
      tail -n 30 "$work/$name.log" >&2
      exit 1
    }
  # Guard against a project's install rules writing outside the prefix.
  if grep -v "^$prefix/" "$bdir/install_manifest.txt"; then
    echo "build-deps: $name installed the files above outside $prefix" >&2
    exit 1
  fi
  cp "$src/$name/.gw-unpacked" "$prefix/.stamp-$name"
}

have() { [ -f "$prefix/.stamp-$1" ]; }

mkdir -p "$src" "$work" "$prefix"
# Sources are fetched even when the libraries are there: the tests need them.
fetch_source libpng1.6 libpng
fetch_source libjpeg-turbo libjpeg-turbo

if [ "$triple" = wasm32-emscripten ]; then
  fetch_source zlib zlib
  if have zlib && [ -f "$prefix/lib/libz.a" ]; then
    log "zlib already in $prefix"
  else
    # zlib's own configure, as Debian builds it: its CMake rules want the
    # Windows resource file the Debian source leaves out. It builds in its
    # folder, so in a copy.
    log "building zlib"
    rm -rf "$work/zlib"
    cp -a "$src/zlib" "$work/zlib"
    (cd "$work/zlib" && emconfigure ./configure --static --prefix="$prefix" && emmake make -j "$jobs" libz.a &&
      emmake make install) > "$work/zlib.log" 2>&1 || {
      echo "build-deps: building zlib for $triple failed; last lines of $work/zlib.log:" >&2
      tail -n 30 "$work/zlib.log" >&2
      exit 1
    }
    cp "$src/zlib/.gw-unpacked" "$prefix/.stamp-zlib"
  fi
  if have libpng && [ -f "$prefix/include/png.h" ]; then
    log "libpng already in $prefix"
  else
    build_and_install libpng \
      -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
      -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_EXECUTABLES=ON -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
      -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
  fi
  if have libjpeg-turbo && [ -f "$prefix/include/jpeglib.h" ] && [ -f "$prefix/lib/libjpeg.a" ]; then
    log "libjpeg-turbo already in $prefix"
  else
    # The page decodes JPEG files as the console program does, scaled DCT
    # included. WebAssembly has no SIMD code in libjpeg-turbo: the C code alone.
    # The type sizes are given: CMake's check of them, run under emscripten's
    # node, reads 7 for both.
    build_and_install libjpeg-turbo \
      -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
      -DWITH_JPEG7=OFF -DWITH_JPEG8=OFF -DWITH_SIMD=OFF \
      -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
  fi
  log "ready: $prefix"
  exit 0
fi

if have libpng && [ -f "$prefix/include/png.h" ] && ls "$prefix"/lib/libpng*.a >/dev/null 2>&1; then
  log "libpng already in $prefix"
else
  build_and_install libpng \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_EXECUTABLES=ON \
    -DZLIB_LIBRARY="/usr/$triple/lib/libz.a" -DZLIB_INCLUDE_DIR="/usr/$triple/include"
fi

if have libjpeg-turbo && [ -f "$prefix/include/jpeglib.h" ] && [ -f "$prefix/lib/libjpeg.a" ]; then
  log "libjpeg-turbo already in $prefix"
else
  # WITH_JPEG7/8 off keeps the libjpeg 6b interface (JPEG_LIB_VERSION 62).
  build_and_install libjpeg-turbo \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
    -DWITH_JPEG7=OFF -DWITH_JPEG8=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=ON
fi

grep -q 'JPEG_LIB_VERSION[[:space:]]*62' "$prefix/include/jconfig.h" || {
  echo "build-deps: $prefix/include/jconfig.h does not define JPEG_LIB_VERSION 62" >&2
  exit 1
}
log "ready: $prefix"
