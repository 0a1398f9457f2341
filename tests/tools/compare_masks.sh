#!/usr/bin/env bash
# Sets the native glyph mask table against the Windows build's, bit for bit.
#
#   tests/tools/compare_masks.sh NATIVE_BUILD_DIR WIN64_BUILD_DIR
#
# The native table comes from gw_print_masks, the Windows one from
# `glyphwright-cli masks` under wine64 in the project's prefix (GW_WINEPREFIX
# chooses another). GW_MONO_FACE, the face that prefix puts in place of the
# application's font, is given to the native side too, so any face can be
# compared in a prefix of its own. Fails on any difference, naming the codes.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 NATIVE_BUILD_DIR WIN64_BUILD_DIR" >&2
  exit 2
fi
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
native=$1/tests/tools/gw_print_masks
windows=$2/glyphwright-cli.exe
for program in "$native" "$windows"; do
  [ -f "$program" ] || { echo "compare_masks: $program is not built" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$native" ${GW_MONO_FACE:+"$GW_MONO_FACE"} > "$work/native"
"$repo/scripts/wine-prefix.sh" > "$work/prefix.log" || { cat "$work/prefix.log" >&2; exit 1; }
"$repo/scripts/wine-run.sh" "$windows" masks > "$work/windows"
tr -d '\r' < "$work/windows" > "$work/windows.lf"

lines=$(wc -l < "$work/windows.lf")
if [ "$lines" -ne 255 ]; then
  echo "compare_masks: the Windows build printed $lines lines, not 255" >&2
  exit 1
fi
# Line c is code c; a differing code is shown as both cells, row by row.
if ! awk '
  NR == FNR { win[FNR] = $0; next }
  { native_lines++ }
  win[FNR] != $0 {
    bad++
    printf "code %d (0x%02X) differs: Windows | native\n", FNR, FNR
    for (y = 0; y < 13; y++) {
      w = substr(win[FNR], y * 8 + 1, 8); n = substr($0, y * 8 + 1, 8)
      gsub(/0/, ".", w); gsub(/1/, "#", w); gsub(/0/, ".", n); gsub(/1/, "#", n)
      printf "  %s | %s\n", w, n
    }
  }
  END {
    if (native_lines != 255) { print "the native table has " native_lines + 0 " lines, not 255"; exit 1 }
    if (bad) { print bad " codes differ"; exit 1 }
  }' "$work/windows.lf" "$work/native"; then
  exit 1
fi
echo "compare_masks: the native table equals the Windows build's (face: ${GW_MONO_FACE:-the default})"
