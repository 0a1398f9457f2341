#!/usr/bin/env bash
# Sets everything up, builds the three builds and runs every test.
#
#   scripts/test.sh                       all stages
#   GW_STAGES="native win64" scripts/test.sh   only those stages, in that order
#
# Stages (each is a function stage_<name>; add a stage by adding one and
# naming it in GW_ALL_STAGES):
#   native  Linux build of the portable code under ASan/UBSan, its unit tests
#   fuzz    native clang build of the fuzz targets (the PNG and JPEG
#           decoders, the native picture source for bitmaps, icons and the
#           desktop image library's formats; libFuzzer, ASan, UBSan), each run
#           for a fixed number of inputs over the library samples
#   win64   x86_64 Windows build, its tests under wine64 in an Xvfb display
#   compare the native glyphwright-cli held to the Windows build's bytes:
#           masks, and pixels and convert of every sample picture
#   package the commands README.md and docs/ show: each is covered by a check
#           (tests/tools/doc_commands.py); the README's ways to get the native
#           program run as written (the Debian package built and installed
#           with apt, as root; the install into ~/.local of a scratch home),
#           then the README's examples with the installed program; the
#           Python module built as a wheel and tested against the console
#           program (tests/bindings/python_test.py)
#   desktop the application started by scripts/run.sh in the prefix for
#           running, under a window manager (openbox) in an Xvfb display of
#           its own: framed, moved and closed by the manager; the same glyphs
#           as in the tests' prefix (tests/desktop/run_desktop_check.sh)
#   win32   i686 Windows build (the release build): compiles, links, and is a
#           PE32 i386 program carrying its manifest; both programs are
#           large-address-aware and carry the version resource
#   i686    the i686 build run under 32-bit Wine through the qemu-i386 emulator
#           (scripts/i686/): its Windows tests, glyphwright-cli compared with
#           the x86_64 build, the end-to-end scenarios, the bad-input tables,
#           a short long session, and the release archive checked in a fresh
#           prefix (docs/release.md)
#   web     the browser page built with emscripten and driven in headless
#           chromium: its text and downloads are the native glyphwright-cli's
#           bytes, from file:// and over HTTP, with no other request; the
#           JavaScript package built and tested in Node against the console
#           program (tests/bindings/js_test.mjs)
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

GW_ALL_STAGES="native fuzz win64 compare package desktop win32 i686 web"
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

# Both builds as the earlier stages left them (built here when a stage was
# skipped); the Windows one runs in the project's prefix, without a display.
stage_compare() {
  local native=$GW_BUILD/native win64=$GW_BUILD/win64 rc=0
  gw_configure "$native" && gw_build "$native" glyphwright-cli &&
    gw_configure_windows x86_64-w64-mingw32 "$win64" && gw_build "$win64" glyphwright-cli &&
    "$GW_REPO/scripts/wine-prefix.sh" && gw_start_wineserver || return 1
  python3 "$GW_REPO/tests/tools/compare_builds.py" --build native "$native/glyphwright-cli" \
    --build x86_64 "$win64/glyphwright-cli.exe" "$GW_REPO/scripts/wine-run.sh" \
    --sources "$GW_BUILD/deps/src" --work "$GW_BUILD/compare" || rc=1
  gw_stop_wineserver
  return $rc
}

stage_package() {
  local work=$GW_BUILD/package-check doc=$GW_REPO/tests/tools/doc_commands.py had=""
  python3 "$doc" check || return 1
  [ "$(id -u)" -eq 0 ] || { echo "the package stage installs a Debian package: run it as root" >&2; return 1; }
  had=$(dpkg-query -W -f='${Status} ${Version}' glyphwright-cli 2> /dev/null | awk '$3 == "installed" { print $4 }')
  # The library's packages, installed by docs/library.md's commands, go again whatever was there.
  local libraries="python3-glyphwright libglyphwright-dev libglyphwright1"
  rm -rf "$work"
  (
    # A machine that did not have the package is left without it, even when
    # the stage is cut short; one that had it is told it has this build's.
    leave() {
      # shellcheck disable=SC2086
      apt-get remove -y -q $libraries > /dev/null 2>&1 || true
      if [ -z "$had" ]; then
        apt-get remove -y -q glyphwright-cli > /dev/null 2>&1 || true
      else
        echo "glyphwright-cli $had was installed before: it is now this build's package" >&2
      fi
    }
    trap leave EXIT
    python3 "$doc" run package --work "$work" || exit 1
    echo "examples with $(command -v glyphwright-cli)"
    # The examples' glyph cache goes to a scratch home, not the caller's.
    HOME=$work/home XDG_CACHE_HOME=$work/home/.cache python3 "$doc" run example --work "$work/examples" &&
      python_module_check
  )
}

# The Python module as a wheel built from the tree (Debian's build tools, no
# download), installed into a folder of its own, and as the Debian package
# python3-glyphwright, installed with apt beside the libglyphwright1 the
# package stage installed; the tests run with Debian's interpreter on each,
# against the release build's console program.
python_module_check() {
  local dir=$GW_BUILD/native-release work=$GW_BUILD/python-check python=/usr/bin/python3 site
  gw_build "$dir" glyphwright glyphwright-cli > /dev/null || return 1
  rm -rf "$work" && mkdir -p "$work" || return 1
  GLYPHWRIGHT_LIBRARY_DIR=$dir/lib "$python" -m pip wheel -q --no-build-isolation --no-deps -w "$work/wheel" \
    "$GW_REPO/bindings/python" > "$work/wheel.log" 2>&1 || { cat "$work/wheel.log"; return 1; }
  "$python" -m pip install -q --no-deps --no-index --target "$work/site" "$work"/wheel/glyphwright-*.whl \
    > "$work/install.log" 2>&1 || { cat "$work/install.log"; return 1; }
  "$GW_REPO/scripts/build-python-package.sh" > "$work/deb.log" 2>&1 || { cat "$work/deb.log"; return 1; }
  apt-get install -y -q "$dir"/python3-glyphwright_*.deb > "$work/apt.log" 2>&1 || { cat "$work/apt.log"; return 1; }
  # The wheel's module finds the library it carries; the package's, libglyphwright1's.
  for site in "$work/site" ""; do
    echo "python module ${site:-of python3-glyphwright}"
    (cd "$work" && PYTHONPATH=$site GW_CLI=$dir/glyphwright-cli \
      "$python" -m pytest -q -p no:cacheprovider "$GW_REPO/tests/bindings/python_test.py") || return 1
  done
}

# Its own display and window manager, so the other stages' displays stay
# without one; scripts/run.sh builds what it needs. Its waits are bounded,
# the whole check too.
stage_desktop() {
  timeout "$ctest_timeout" "$GW_REPO/tests/desktop/run_desktop_check.sh"
}

# The bytes of a Windows program's resource section, on standard output.
resources_of() { # <exe>
  local rsrc status=0
  rsrc=$(mktemp) || return 1
  i686-w64-mingw32-objcopy -O binary --only-section=.rsrc "$1" "$rsrc" && cat "$rsrc" || status=1
  rm -f "$rsrc"
  return "$status"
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
  if ! resources_of "$exe" | grep -ac 'processorArchitecture="X86"' > /dev/null; then
    echo "$exe: the manifest does not name processorArchitecture=\"X86\"" >&2
    return 1
  fi
  echo "$exe: PE32 i386 with an X86 manifest"
}

# Both release programs: large-address-aware, and a version resource (type
# 16) whose strings carry the build's version.
check_release_headers() {
  local exe=$1 version=$2 headers
  headers=$(i686-w64-mingw32-objdump -p "$exe") || return 1
  if ! grep -qE '^[[:space:]]+large address aware$' <<< "$headers"; then
    echo "$exe: not marked large-address-aware" >&2
    return 1
  fi
  if ! grep -qE '^[0-9a-f]+   Entry: ID: 0x0*10,' <<< "$headers"; then
    echo "$exe: no version resource (type 16)" >&2
    return 1
  fi
  # The resource's strings are UTF-16LE.
  if ! resources_of "$exe" | iconv -f UTF-16LE -t UTF-8 2> /dev/null | tr -d '\0' |
    grep -ac "FileVersion$version" > /dev/null; then
    echo "$exe: the version resource does not say FileVersion $version" >&2
    return 1
  fi
  echo "$exe: large-address-aware, version resource $version"
}

stage_win32() {
  local dir=$GW_BUILD/win32 version
  gw_configure_windows i686-w64-mingw32 "$dir" && gw_build "$dir" || return 1
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
  check_pe32_with_manifest "$dir/glyphwright.exe" &&
    check_release_headers "$dir/glyphwright.exe" "$version" &&
    check_release_headers "$dir/glyphwright-cli.exe" "$version"
}

# --- i686 -------------------------------------------------------------------------
# The release build runs in 32-bit Wine, whose Linux side runs under the
# qemu-i386 emulator in a private namespace (each script in scripts/i686/
# says its part). A program starts several times slower there than under
# wine64, so the end-to-end scenarios are a selection, one or two for each
# thing a user does: GW_I686_E2E, a googletest filter, replaces it ("*" runs
# them all, "-" none).
i686_e2e_scenarios=(
  MainWindowTest.EachControlAtItsPlaceWithItsText
  MainWindowTest.TabVisitsTheButtonsAndTheTrackbarAndWraps
  MainWindowTest.GuardMessagesBeforeAPictureAndBeforeAConversion
  LoadTest.ParametersFirstThenTheDialog
  LoadTest.DialogLoadsATypedPathAndThePreviewFollowsTheTrackbarOnRequest
  OutputTest.CreateSaveAndShowWriteTheExactText
  OutputTest.AFileThatCannotBeWrittenIsReportedWithItsPath
  OutputTest.ATextLongerThanSixtyFourThousandBytesIsWrittenWhole
  Ways/CloseTest.EndsTheProgramWithExitCodeZero/AltF4
)

# i686_step <what> <command...>: runs one part of the stage and logs its time.
i686_step() {
  local what=$1 t=$SECONDS
  shift
  if "$@"; then
    gw_log "i686: $what passed in $((SECONDS - t)) s"
  else
    gw_log "i686: $what FAILED after $((SECONDS - t)) s"
    return 1
  fi
}

# The release archive of build/win32, made by CPack into <build>/release; it
# carries the browser page, built first.
i686_release_zip() {
  local dir=$1
  "$GW_REPO/scripts/build-web.sh" > "$dir/release/build-web.log" 2>&1 || {
    cat "$dir/release/build-web.log"
    return 1
  }
  (cd "$dir" && cpack -B "$dir/release" > "$dir/release/cpack.log" 2>&1) || {
    cat "$dir/release/cpack.log" >&2
    return 1
  }
}

# A subshell, so its display and servers are stopped on every way out of it.
stage_i686() (
  local dir=$GW_BUILD/win32 dir64=$GW_BUILD/win64 work=$GW_BUILD/i686
  local i686=$GW_REPO/scripts/i686 server_started="" t rc=0
  stop_all() {
    [ -z "$server_started" ] || "$i686/server-i686.sh" stop
    gw_stop_wineserver
    gw_stop_xvfb
  }
  trap stop_all EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM

  t=$SECONDS
  "$i686/setup-i686.sh" || return 1
  gw_log "i686: 32-bit Wine and the emulator set up in $((SECONDS - t)) s"
  t=$SECONDS
  # The x86_64 program is the reference the i686 one is compared with.
  gw_configure_windows i686-w64-mingw32 "$dir" && gw_build "$dir" &&
    gw_configure_windows x86_64-w64-mingw32 "$dir64" && gw_build "$dir64" glyphwright-cli || return 1
  gw_log "i686: builds done in $((SECONDS - t)) s"
  t=$SECONDS
  # Both prefixes before their persistent servers start (see wine-prefix.sh).
  "$i686/prefix-i686.sh" && "$GW_REPO/scripts/wine-prefix.sh" || return 1
  gw_start_xvfb || return 1
  server_started=1
  "$i686/server-i686.sh" start && gw_start_wineserver || return 1
  gw_log "i686: prefixes, display and servers ready in $((SECONDS - t)) s"

  t=$SECONDS
  # Serial, in the stage's own display: tests that drive windows share its focus.
  if timeout "$ctest_timeout" "$i686/run-i686.sh" "$dir/tests/gw_windows_tests.exe"; then
    gw_log "i686: Windows tests passed in $((SECONDS - t)) s"
  else
    gw_log "i686: Windows tests FAILED after $((SECONDS - t)) s"
    rc=1
  fi

  # Each conversion costs seconds under the emulator: a selection of them.
  i686_step "glyphwright-cli results against x86_64's" python3 "$GW_REPO/tests/tools/compare_builds.py" \
    --build i686 "$dir/glyphwright-cli.exe" "$i686/run-i686.sh" \
    --build x86_64 "$dir64/glyphwright-cli.exe" "$GW_REPO/scripts/wine-run.sh" \
    --convert selection --sources "${GW_DEPS_SRC:-$GW_BUILD/deps/src}" --work "$work/compare" || rc=1

  local driver=$dir/tests/e2e/gw_e2e_driver.exe filter=${GW_I686_E2E:-} expected=1
  if [ -z "$filter" ]; then
    filter=$(IFS=:; echo "${i686_e2e_scenarios[*]}")
    # Each names one scenario: a renamed one must not drop out unnoticed.
    expected=${#i686_e2e_scenarios[@]}
  fi
  if [ ! -f "$driver" ]; then
    gw_log "i686: no end-to-end driver in $dir: scenarios not run"
  elif [ "$filter" = "-" ]; then
    gw_log "i686: end-to-end scenarios not run (GW_I686_E2E=-)"
  else
    t=$SECONDS
    local log=$work/e2e.log ran e2e_rc=0
    mkdir -p "$work"
    timeout "$ctest_timeout" "$i686/run-i686.sh" "$driver" --app="$dir/glyphwright.exe" \
      --cli="$dir/glyphwright-cli.exe" --out="$work/e2e" --gtest_filter="$filter" > "$log" 2>&1 || e2e_rc=1
    cat "$log"
    ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\{0,1\} from .* ran\..*/\1/p' "$log")
    if [ "${ran:-0}" -lt "$expected" ]; then
      echo "i686: ${ran:-no} end-to-end scenarios ran, expected $expected (filter $filter)" >&2
      e2e_rc=1
    fi
    if [ $e2e_rc -eq 0 ]; then
      gw_log "i686: $ran end-to-end scenarios passed in $((SECONDS - t)) s"
    else
      gw_log "i686: end-to-end scenarios FAILED after $((SECONDS - t)) s"
      rc=1
    fi
  fi

  # The bad pictures through the console program and the application, and a
  # long session of a few rounds: the same harnesses as the x86_64 CTest
  # entries robustness_cli, robustness_app and long_session. One after the
  # other: with the console program's table running beside the application's
  # scenarios (load 11), the file dialogs of two scenarios were once found
  # without their title and the scenarios failed.
  local robust=$GW_REPO/tests/robustness sources=${GW_DEPS_SRC:-$GW_BUILD/deps/src}
  local scenarios=(python3 "$robust/run_app_scenarios.py" --driver "$driver" --app "$dir/glyphwright.exe"
    --cli "$dir/glyphwright-cli.exe" --wine-run "$i686/run-i686.sh" --sources "$sources")
  mkdir -p "$work/robustness"
  i686_step "bad inputs through glyphwright-cli" timeout 1800 python3 "$robust/run_bad_inputs.py" \
    --cli "$dir/glyphwright-cli.exe" --hold "$dir/tests/robustness/gw_hold_file_open.exe" \
    --wine-run "$i686/run-i686.sh" --sources "$sources" --work "$work/robustness/cli" \
    --report "$work/robustness/cli/report.md" || rc=1
  i686_step "bad inputs through the application" timeout 1800 "${scenarios[@]}" \
    --work "$work/robustness/app" --filter 'BadInputsTest.*' || rc=1
  GW_LONG_SESSION_ROUNDS=${GW_I686_LONG_SESSION_ROUNDS:-6} i686_step "long session" timeout 1800 \
    "${scenarios[@]}" --work "$work/robustness/long-session" --filter 'LongSessionTest.*' || rc=1

  # The archive as users get it, in a fresh prefix of its own.
  local version
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
  mkdir -p "$dir/release"
  i686_step "release archive made" i686_release_zip "$dir" &&
    i686_step "release archive checked" timeout 900 "$GW_REPO/scripts/check-release.sh" \
      "$dir/release/glyphwright-$version-win32.zip" "$driver" \
      "$sources/libjpeg-turbo/testimages/testorig.jpg" "$work/release" i686 || rc=1
  return $rc
)

# --- web ---------------------------------------------------------------------------
# The browser page (scripts/build-web.sh) driven in Debian's chromium by
# tests/web/page_test.mjs: its text and downloads against the native
# glyphwright-cli's bytes, a damaged file, no request but the page itself,
# from file:// and over HTTP.
stage_web() {
  local native=$GW_BUILD/native
  gw_configure "$native" && gw_build "$native" glyphwright-cli &&
    "$GW_REPO/scripts/build-web.sh" "$native" || return 1
  timeout "$ctest_timeout" node "$GW_REPO/tests/web/page_test.mjs" --page "$GW_BUILD/web/glyphwright.html" \
    --cli "$native/glyphwright-cli" --sources "${GW_DEPS_SRC:-$GW_BUILD/deps/src}" --work "$GW_BUILD/web-test" &&
    js_package_check "$native"
}

# The JavaScript package (scripts/build-js.sh) in Node, with its test runner,
# against the console program of the same native build.
js_package_check() { # <native build>
  local native=$1
  "$GW_REPO/scripts/build-js.sh" "$native" > "$GW_BUILD/js.log" 2>&1 || { tail -n 30 "$GW_BUILD/js.log"; return 1; }
  GW_JS_PACKAGE=$GW_BUILD/js/package GW_CLI=$native/glyphwright-cli \
    timeout "$ctest_timeout" node --test "$GW_REPO/tests/bindings/js_test.mjs"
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
