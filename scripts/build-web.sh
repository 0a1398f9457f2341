#!/usr/bin/env bash
# Builds the browser page, build/web/glyphwright.html: zlib, libpng and libjpeg-turbo for
# WebAssembly (cmake/build-deps.sh, once), the default face's glyph table
# drawn by a native build, then web/ with Debian's emscripten.
#
#   scripts/build-web.sh [native build folder, default build/native]
#
# GW_WEB_BUILD (default build/web) and GW_WASM_DEPS (default
# build/deps/wasm32-emscripten) choose other folders.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

native=${1:-$GW_BUILD/native}
web=${GW_WEB_BUILD:-$GW_BUILD/web}
gw_build_wasm_project "$GW_REPO/web" "$web" "$native"
ls -l "$web/glyphwright.html"
