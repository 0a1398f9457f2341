# shellcheck shell=bash
# Sourced by the project's scripts: paths and the steps they share.
#
#   . scripts/common.sh
GW_REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
GW_BUILD=$GW_REPO/build
GW_JOBS=${GW_JOBS:-2}

gw_log() { echo "== $*"; }
gw_die() { echo "error: $*" >&2; exit 1; }

# gw_missing_packages <dpkg-query name field> <packages...>: prints those not
# installed, one a line. The field is ${Package}, or ${binary:Package} for
# names with an architecture (wine32:i386).
gw_missing_packages() {
  local field=$1 installed p
  shift
  installed=$(dpkg-query -W -f="$field \${Status}\n" "$@" 2> /dev/null |
    awk '$2 == "install" && $4 == "installed" { print $1 }' || true)
  for p in "$@"; do
    grep -qxF "$p" <<< "$installed" || echo "$p"
  done
}

# gw_debian_mirror: the machine's own Debian archive (the first deb entry
# of its apt sources for the release itself, not security or updates).
gw_debian_mirror() {
  local mirror
  mirror=$(cat /etc/apt/sources.list.d/*.sources 2> /dev/null | awk '
    /^Types:/ { deb = ($0 ~ /[[:space:]]deb([[:space:]]|$)/) }
    /^URIs:/ && deb && $2 !~ /security/ { print $2; exit }')
  [ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $0 !~ /security/ { print $2; exit }' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2> /dev/null)
  [ -n "$mirror" ] || { echo "error: no Debian archive in the apt sources" >&2; return 1; }
  echo "$mirror"
}

# gw_configure <build dir> [cmake options...]: configures once, then only
# re-runs CMake when a cache value changes (CMake reruns itself on edits).
gw_configure() {
  local dir=$1; shift
  cmake -S "$GW_REPO" -B "$dir" "$@"
}

gw_build() { # <build dir> [targets...]
  local dir=$1; shift
  local targets=()
  local t
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$dir" -j "$GW_JOBS" "${targets[@]}"
}

# Builds an emscripten project of the tree (web/, bindings/js/) in a build
# folder: zlib, libpng and libjpeg-turbo for WebAssembly (cmake/build-deps.sh,
# once, in GW_WASM_DEPS, default build/deps/wasm32-emscripten), the default
# face's glyph table drawn by the native build, then the project.
#   gw_build_wasm_project <project folder> <build folder> <native build folder>
gw_build_wasm_project() {
  local project=$1 dir=$2 native=$3 deps=${GW_WASM_DEPS:-$GW_BUILD/deps/wasm32-emscripten}
  # Debian's emscripten runs its JavaScript tools with Debian's node modules.
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  command -v emcmake > /dev/null || gw_die "emscripten is missing: scripts/setup.sh installs it"
  "$GW_REPO/cmake/build-deps.sh" wasm32-emscripten "$deps" || return 1
  if [ ! -f "$native/CMakeCache.txt" ]; then gw_configure "$native" > /dev/null || return 1; fi
  gw_build "$native" gw_builtin_glyph_table || return 1
  emcmake cmake -S "$project" -B "$dir" -DGW_GLYPH_TABLE="$native/generated/builtin_glyph_table.cpp" \
    -DGW_WASM_DEPS="$deps" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log" >&2; return 1; }
  gw_build "$dir"
}

# Configures a Windows build: gw_configure_windows <triple> <build dir> [options...]
gw_configure_windows() {
  local triple=$1 dir=$2; shift 2
  gw_configure "$dir" \
    -DCMAKE_TOOLCHAIN_FILE="$GW_REPO/cmake/toolchain-$triple.cmake" \
    -DGW_DEPS_PREFIX="$GW_BUILD/deps/$triple" "$@"
}

# --- X display --------------------------------------------------------------
# gw_start_xvfb: starts Xvfb on a free display, exports DISPLAY, records the
# pid in GW_XVFB_PID; returns non-zero when it cannot. gw_stop_xvfb stops exactly that process.
GW_XVFB_PID=
gw_start_xvfb() {
  local fifo_dir num
  fifo_dir=$(mktemp -d)
  # -displayfd: Xvfb picks a free display itself and reports its number.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$fifo_dir/display" \
    > "$fifo_dir/xvfb.log" 2>&1 &
  GW_XVFB_PID=$!
  for _ in $(seq 1 100); do
    num=$(cat "$fifo_dir/display" 2> /dev/null || true)
    [ -n "$num" ] && break
    kill -0 "$GW_XVFB_PID" 2> /dev/null || break
    sleep 0.1
  done
  if [ -z "$num" ]; then
    cat "$fifo_dir/xvfb.log" >&2
    rm -rf "$fifo_dir"
    gw_stop_xvfb
    echo "error: Xvfb did not start" >&2
    return 1
  fi
  rm -rf "$fifo_dir"
  export DISPLAY=:$num
  gw_log "Xvfb on $DISPLAY (pid $GW_XVFB_PID)"
}

gw_stop_xvfb() {
  [ -n "$GW_XVFB_PID" ] || return 0
  kill "$GW_XVFB_PID" 2> /dev/null && wait "$GW_XVFB_PID" 2> /dev/null
  GW_XVFB_PID=
  return 0
}

# --- Persistent wineserver ------------------------------------------------------
# One server for a whole test run keeps each Wine start fast.
GW_WINESERVER_STARTED=
gw_start_wineserver() {
  ( . "$GW_REPO/scripts/wine-env.sh" && "$WINESERVER" -p ) || {
    echo "error: wineserver did not start" >&2
    return 1
  }
  GW_WINESERVER_STARTED=1
}

gw_stop_wineserver() {
  [ -n "$GW_WINESERVER_STARTED" ] || return 0
  ( . "$GW_REPO/scripts/wine-env.sh" && "$WINESERVER" -k && timeout 20 "$WINESERVER" -w ) 2> /dev/null
  GW_WINESERVER_STARTED=
  return 0
}
