#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12, then builds
# the Windows libraries for both architectures. Quick when all is there.
# With --native, only what the native console program and its Debian package
# need (no Wine, no MinGW, no Windows libraries).
#
#   scripts/setup.sh            (as root when something is missing)
#   scripts/setup.sh --native
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

native_only=0
case "${1:-}" in
  --native) native_only=1 ;;
  "") ;;
  *) gw_die "usage: scripts/setup.sh [--native]" ;;
esac

# The native console program, optimised, and its Debian package (dpkg-dev's
# dpkg-shlibdeps and file find its library dependencies).
native_packages=(
  cmake make g++ pkg-config libpng-dev libjpeg62-turbo-dev
  libfreetype-dev libfontconfig-dev libgdk-pixbuf-2.0-dev
  # WebP comes to gdk-pixbuf through a loader of its own
  webp-pixbuf-loader
  dpkg-dev file fonts-dejavu-core fontconfig python3
  # The browser page the package carries: Debian's emscripten and the node
  # modules its tools load (scripts/build-web.sh)
  emscripten node-acorn nodejs
  # Moving pictures: FFmpeg's libraries read video, GIF and APNG frames,
  # libwebpdemux animated WebP (FFmpeg 5.1 reads only still WebP)
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev libwebp-dev
  # giflib writes animated GIFs (--format gif)
  libgif-dev
)

packages=(
  # MinGW-w64 compilers (posix threads: std::thread and friends) and zlib
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
  # Building: CMake, Ninja for the libraries, nasm for libjpeg-turbo's SIMD code,
  # dpkg-dev to unpack Debian source packages
  cmake ninja-build nasm dpkg-dev
  # Native build and its tests: the same libraries for Linux, GoogleTest
  # (its source in /usr/src/googletest also builds for MinGW)
  g++ libpng-dev libjpeg62-turbo-dev libgtest-dev googletest
  # The native console program: glyph faces (FreeType, fontconfig), bitmaps,
  # icons and other formats (gdk-pixbuf)
  libfreetype-dev libfontconfig-dev libgdk-pixbuf-2.0-dev
  # Running Windows programs: 64-bit Wine only (no 32-bit Wine on these
  # machines), a virtual X display, the monospace face Wine substitutes
  wine64 xvfb fonts-dejavu-core fontconfig
  # The desktop check: a window manager, tools that work it from outside
  # and read windows, and the desktop entry's validator
  openbox xdotool wmctrl x11-utils desktop-file-utils
  # Fuzzing with libFuzzer
  clang libclang-rt-14-dev
  # Independent image tools the tests compare against
  imagemagick libpng-tools libjpeg-turbo-progs netpbm
  # Icons of several images and depths, some stored as PNG, for the builds'
  # comparison (the installer icons of NSIS)
  nsis-common
  python3
  # The benchmark's art score and its test (Debian's interpreter, /usr/bin/python3)
  python3-numpy python3-pil
  # Test clips are made with FFmpeg's tools; the player is read back through
  # a terminal emulator
  ffmpeg python3-pyte
  # The library: its Python module, tests and the ABI record
  python3-pybind11 python3-pytest python3-dev python3-pip python3-wheel python3-setuptools abigail-tools
  # The browser page's tests: chromium, headless; puppeteer-core comes from
  # npm (tests/web/package-lock.json)
  chromium
)

# npm comes with some builds of nodejs, as a package of its own with Debian's.
command -v npm > /dev/null || packages+=(npm)
[ $native_only -eq 1 ] && packages=()
mapfile -t missing < <(gw_missing_packages '${Package}' "${native_packages[@]}" "${packages[@]}")

if [ ${#missing[@]} -gt 0 ]; then
  [ "$(id -u)" -eq 0 ] || gw_die "missing packages (${missing[*]}): run this as root"
  gw_log "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${missing[@]}"
fi

[ $native_only -eq 1 ] && exit 0
# The page's test driver, exactly as locked (nothing else is fetched: no browser).
if [ ! -f "$GW_REPO/tests/web/node_modules/.package-lock.json" ] ||
  [ "$GW_REPO/tests/web/package-lock.json" -nt "$GW_REPO/tests/web/node_modules/.package-lock.json" ]; then
  gw_log "npm ci in tests/web"
  (cd "$GW_REPO/tests/web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
for triple in x86_64-w64-mingw32 i686-w64-mingw32; do
  "$GW_REPO/cmake/build-deps.sh" "$triple" "$GW_BUILD/deps/$triple"
done
