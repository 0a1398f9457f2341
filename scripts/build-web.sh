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
deps=${GW_WASM_DEPS:-$GW_BUILD/deps/wasm32-emscripten}
# Debian's emscripten runs its JavaScript tools with Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

command -v emcmake > /dev/null || gw_die "emscripten is missing: scripts/setup.sh installs it"
"$GW_REPO/cmake/build-deps.sh" wasm32-emscripten "$deps"
[ -f "$native/CMakeCache.txt" ] || gw_configure "$native" > /dev/null
gw_build "$native" gw_builtin_glyph_table
emcmake cmake -S "$GW_REPO/web" -B "$web" -DGW_GLYPH_TABLE="$native/generated/builtin_glyph_table.cpp" \
  -DGW_WASM_DEPS="$deps" > "$web.configure.log" 2>&1 || { cat "$web.configure.log" >&2; exit 1; }
gw_build "$web"
ls -l "$web/glyphwright.html"
