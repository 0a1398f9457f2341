#!/usr/bin/env bash
# Builds the JavaScript package glyphwright in build/js/package (the C library
# as WebAssembly with the default face's glyph table, index.js, index.d.ts,
# package.json) and packs it as build/js/glyphwright-<version>.tgz: zlib,
# libpng and libjpeg-turbo for WebAssembly (cmake/build-deps.sh, once), the
# glyph table drawn by a native build, then bindings/js with Debian's
# emscripten.
#
#   scripts/build-js.sh [native build folder, default build/native]
#
# GW_JS_BUILD (default build/js) and GW_WASM_DEPS (default
# build/deps/wasm32-emscripten) choose other folders.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

native=${1:-$GW_BUILD/native}
js=${GW_JS_BUILD:-$GW_BUILD/js}
gw_build_wasm_project "$GW_REPO/bindings/js" "$js" "$native"
(cd "$js" && npm pack --silent ./package > /dev/null)
ls -l "$js"/glyphwright-*.tgz
