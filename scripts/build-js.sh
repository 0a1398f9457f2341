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
deps=${GW_WASM_DEPS:-$GW_BUILD/deps/wasm32-emscripten}
# Debian's emscripten runs its JavaScript tools with Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

command -v emcmake > /dev/null || gw_die "emscripten is missing: scripts/setup.sh installs it"
"$GW_REPO/cmake/build-deps.sh" wasm32-emscripten "$deps"
[ -f "$native/CMakeCache.txt" ] || gw_configure "$native" > /dev/null
gw_build "$native" gw_builtin_glyph_table
emcmake cmake -S "$GW_REPO/bindings/js" -B "$js" -DGW_GLYPH_TABLE="$native/generated/builtin_glyph_table.cpp" \
  -DGW_WASM_DEPS="$deps" > "$js.configure.log" 2>&1 || { cat "$js.configure.log" >&2; exit 1; }
gw_build "$js"
(cd "$js" && npm pack --silent ./package > /dev/null)
ls -l "$js"/glyphwright-*.tgz
