#!/usr/bin/env bash
# Checks a release archive as a user meets it: unpacked into an empty folder
# of a fresh Wine prefix that has none of the test prefix's settings but the
# substitute for "Lucida Console" (not installed here), nothing of the build
# folder on its path.
#   - the archive holds exactly the release files;
#   - glyphwright-cli --version names the archive's version, and --help gives
#     the usage the user guide shows;
#   - the application starts from the unpacked folder, converts and saves a
#     photograph, and the console program converts it to the same bytes
#     (the end-to-end driver's OutputTest.APhotoIsSavedAsTheConsoleProgramConvertsIt).
#
#   check-release.sh ZIP DRIVER PHOTO WORK [i686]
#
# DRIVER is the build's gw_e2e_driver.exe (a tool of the check, not shipped);
# i686: run under 32-bit Wine through the emulator (scripts/i686/), else wine64.
# Needs DISPLAY. Exit status 0 when every check passes.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[ $# -ge 4 ] || { echo "usage: check-release.sh ZIP DRIVER PHOTO WORK [i686]" >&2; exit 2; }
zip=$(realpath "$1") driver=$(realpath "$2") photo=$(realpath "$3") work=$4 kind=${5:-win64}

fail() { echo "check-release: $*" >&2; exit 1; }
windows_path() { echo "Z:$(realpath "$1" | tr / '\\')"; }

name=$(basename "$zip" .zip)
version=$(sed -n 's/^glyphwright-\([0-9][0-9.]*\)-win\(32\|64\)$/\1/p' <<< "$name")
[ -n "$version" ] || fail "$zip is not named glyphwright-<version>-win32.zip or -win64.zip"

rm -rf "$work"
mkdir -p "$work/unpacked" "$work/prefix" || exit 1
work=$(realpath "$work")
(cd "$work/unpacked" && cmake -E tar xf "$zip") || fail "cannot unpack $zip"
folder=$work/unpacked/$name
expected_files=$'LICENSE.txt\nREADME.txt\nTHIRD-PARTY-NOTICES.txt\nglyphwright-cli.exe\nglyphwright.exe\nglyphwright.html'
files=$(cd "$work/unpacked" && find . -type f | sed "s|^\./$name/||" | LC_ALL=C sort)
[ "$files" = "$expected_files" ] || fail "the archive holds"$'\n'"$files"$'\n'"expected, in the folder $name:"$'\n'"$expected_files"
echo "check-release: $name.zip holds the release files"

# The fresh prefix, with its own server for the length of the check.
if [ "$kind" = i686 ]; then
  export GW_I686_WINEPREFIX=$work/prefix
  run=$here/i686/run-i686.sh
  "$here/i686/server-i686.sh" start || fail "32-bit Wine did not start in $work/prefix"
  trap '"$here/i686/server-i686.sh" stop' EXIT
else
  export GW_WINEPREFIX=$work/prefix
  run=$here/wine-run.sh
  ( . "$here/wine-env.sh" && "$WINESERVER" -p && "$WINELOADER" wineboot -i > "$work/wineboot.log" 2>&1 ) ||
    fail "Wine did not start in $work/prefix"
  trap '( . "$here/wine-env.sh" && "$WINESERVER" -k; timeout 20 "$WINESERVER" -w ) 2> /dev/null' EXIT
fi
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\n"Lucida Console"="DejaVu Sans Mono"\n' \
  > "$work/font.reg"
"$run" regedit /S "$(windows_path "$work/font.reg")" > /dev/null 2>&1 < /dev/null

cli=$folder/glyphwright-cli.exe
got=$(cd "$folder" && "$run" "$cli" --version | tr -d '\r')
[ "$got" = "glyphwright-cli $version" ] || fail "--version says '$got', expected 'glyphwright-cli $version'"
echo "check-release: $got"
usage=$(cd "$folder" && "$run" "$cli" --help | tr -d '\r')
guide_usage=$(tr -d '\r' < "$folder/README.txt" | sed -n '/^usage:$/,/^$/p' | sed '/^$/d')
[ "$usage" = "$guide_usage" ] || fail "README.txt's usage differs from glyphwright-cli --help:"$'\n'"$(diff <(echo "$guide_usage") <(echo "$usage"))"
echo "check-release: README.txt shows the usage glyphwright-cli --help prints"

log=$work/e2e.log
GW_PHOTO=$(windows_path "$photo") timeout 600 "$run" "$driver" --app="$(windows_path "$folder/glyphwright.exe")" \
  --cli="$(windows_path "$cli")" --out="$(windows_path "$work")\\e2e" \
  --gtest_filter=OutputTest.APhotoIsSavedAsTheConsoleProgramConvertsIt > "$log" 2>&1
rc=$?
cat "$log"
[ $rc -eq 0 ] && grep -q '^\[  PASSED  \] 1 test' "$log" && ! grep -q '^\[  SKIPPED \]' "$log" ||
  fail "the photograph was not converted and saved as the console program converts it"
echo "check-release: the unpacked application converted and saved $(basename "$photo") as the unpacked console program converts it"
