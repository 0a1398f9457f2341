#!/usr/bin/env bash
# Sets everything up, builds the three builds and runs every test.
#
#   scripts/test.sh                       all stages
#   GW_STAGES="native win64" scripts/test.sh   only those stages, in that order
#
# Stages (each is a function stage_<name>; add a stage by adding one and
# naming it in GW_ALL_STAGES):
#   native  Linux build of the portable code under ASan/UBSan, its unit tests
#   fuzz    native clang build of the PNG and JPEG decoder fuzz targets
#           (libFuzzer, ASan, UBSan), each run for a fixed number of inputs
#           over the library samples
#   win64   x86_64 Windows build, its tests under wine64 in an Xvfb display
#   win32   i686 Windows build (the release build): compiles, links, and is a
#           PE32 i386 program carrying its manifest
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

GW_ALL_STAGES="native fuzz win64 win32"
stages=${GW_STAGES:-$GW_ALL_STAGES}
# A hung test must not eat the whole CI budget.
ctest_timeout=${GW_TEST_TIMEOUT:-600}

cleanup() {
  gw_stop_wineserver
  gw_stop_xvfb
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

stage_native() {
  local dir=$GW_BUILD/native
  gw_configure "$dir" &&
    gw_build "$dir" &&
    ctest --test-dir "$dir" --output-on-failure -j "$GW_JOBS" --timeout "$ctest_timeout"
}

# A build of its own: the fuzz targets build only with clang. Every target
# gets the same fixed number of inputs, seeds included (GW_FUZZ_RUNS).
stage_fuzz() {
  local dir=$GW_BUILD/fuzz
  CC=clang CXX=clang++ gw_configure "$dir" &&
    gw_build "$dir" fuzz_targets &&
    "$GW_REPO/tests/fuzz/fuzz.sh" --build "$dir" --runs "${GW_FUZZ_RUNS:-2000}"
}

stage_win64() {
  local dir=$GW_BUILD/win64
  gw_configure_windows x86_64-w64-mingw32 "$dir" && gw_build "$dir" || return 1
  # The prefix is prepared before the persistent server starts: preparing
  # waits for the server that loaded the registry to write it out.
  "$GW_REPO/scripts/wine-prefix.sh" || return 1
  gw_start_xvfb && gw_start_wineserver || return 1
  local rc=0
  # Serial: tests that drive windows share one display and its focus.
  ctest --test-dir "$dir" --output-on-failure --timeout "$ctest_timeout" || rc=1
  gw_stop_wineserver
  gw_stop_xvfb
  return $rc
}

# The i686 program must be a PE32 i386 executable with a manifest resource
# (type 24) naming the X86 architecture.
check_pe32_with_manifest() {
  local exe=$1
  local objdump=i686-w64-mingw32-objdump
  [ -f "$exe" ] || { echo "$exe was not built" >&2; return 1; }
  local format
  format=$($objdump -f "$exe" | sed -n 's/.*file format //p')
  if [ "$format" != "pei-i386" ]; then
    echo "$exe: file format '$format', expected pei-i386" >&2
    return 1
  fi
  # Captured first: grep -q ending a pipe early would fail it under pipefail.
  local headers
  headers=$($objdump -p "$exe") || return 1
  if ! grep -qE '^Magic[[:space:]]+010b[[:space:]]+\(PE32\)' <<< "$headers"; then
    echo "$exe: optional header is not PE32" >&2
    return 1
  fi
  # Top-level entries of the resource directory are the resource types.
  if ! grep -qE '^[0-9a-f]+   Entry: ID: 0x0*18,' <<< "$headers"; then
    echo "$exe: no manifest resource (type 24)" >&2
    return 1
  fi
  local rsrc
  rsrc=$(mktemp)
  i686-w64-mingw32-objcopy -O binary --only-section=.rsrc "$exe" "$rsrc"
  if ! grep -aq 'processorArchitecture="X86"' "$rsrc"; then
    rm -f "$rsrc"
    echo "$exe: the manifest does not name processorArchitecture=\"X86\"" >&2
    return 1
  fi
  rm -f "$rsrc"
  echo "$exe: PE32 i386 with an X86 manifest"
}

stage_win32() {
  local dir=$GW_BUILD/win32
  gw_configure_windows i686-w64-mingw32 "$dir" &&
    gw_build "$dir" &&
    check_pe32_with_manifest "$dir/glyphwright.exe"
}

# --- Main ----------------------------------------------------------------------
for s in $stages; do
  declare -F "stage_$s" > /dev/null || gw_die "unknown stage '$s' (known: $GW_ALL_STAGES)"
done

start=$SECONDS
"$GW_REPO/scripts/setup.sh" || gw_die "setup failed"
gw_log "setup done in $((SECONDS - start)) s"

passed=() failed=()
for s in $stages; do
  gw_log "stage $s"
  t0=$SECONDS
  if "stage_$s"; then
    passed+=("$s")
    gw_log "stage $s passed in $((SECONDS - t0)) s"
  else
    failed+=("$s")
    gw_log "stage $s FAILED after $((SECONDS - t0)) s"
  fi
done

total=$((SECONDS - start))
if [ ${#failed[@]} -eq 0 ]; then
  echo "test.sh: PASSED (stages: ${passed[*]}) in $total s"
  exit 0
fi
echo "test.sh: FAILED (failed: ${failed[*]}; passed: ${passed[*]:-none}) in $total s"
exit 1
