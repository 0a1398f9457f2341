#!/usr/bin/env bash
# Runs glyphwright-cli masks, pixels and convert of the i686 build (under the
# emulation, win32 prefix) and of the x86_64 build (wine64, the project's
# prefix) on the same real pictures, and compares their results byte for byte:
# both builds must see the same glyph shapes, load the same pixels and write
# the same text.
#
#   compare-i686.sh WIN32_BUILD_DIR WIN64_BUILD_DIR WORK_DIR
#
# The pictures are made in WORK_DIR/pictures with ImageMagick from the
# libraries' sample images (GW_DEPS_SRC, default build/deps/src); each build's
# results go to WORK_DIR/i686 and WORK_DIR/x86_64. Both Wine prefixes must be
# prepared (prefix-i686.sh, wine-prefix.sh), and DISPLAY set. Persistent
# servers make it faster but are not needed. GW_CLI_TIMEOUT bounds each run
# (seconds, default 120).
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)

[ $# -eq 3 ] || { echo "usage: compare-i686.sh WIN32_BUILD_DIR WIN64_BUILD_DIR WORK_DIR" >&2; exit 2; }
cli_i686=$(cd "$1" && pwd)/glyphwright-cli.exe
cli_x86_64=$(cd "$2" && pwd)/glyphwright-cli.exe
work=$3
sources=${GW_DEPS_SRC:-$repo/build/deps/src}
jpeg_samples=$sources/libjpeg-turbo/testimages
png_samples=$sources/libpng/contrib/pngsuite
run_timeout=${GW_CLI_TIMEOUT:-120}

for f in "$cli_i686" "$cli_x86_64" "$jpeg_samples/testorig.jpg" "$png_samples/basn2c08.png"; do
  [ -f "$f" ] || { echo "compare-i686: $f is missing" >&2; exit 1; }
done

# --- The pictures ----------------------------------------------------------------
# Formats and layouts that take different paths through the decoders and the
# system loaders: baseline, progressive, arithmetic and grey JPEG; PNG of every
# colour type, 16-bit, interlaced, with transparency; BMP of 1, 4, 8, 24 and
# 32 bits; sizes that are no whole number of cells; one larger picture.
rm -rf "$work"
mkdir -p "$work/pictures"
pictures=()
# picture [FORMAT:]NAME SOURCE [ImageMagick options...]: makes pictures/NAME,
# in FORMAT when given (PNG8, BMP3...), else in the one its extension names.
picture() {
  local name=${1#*:} format="" source=$2
  [ "$name" = "$1" ] || format=${1%%:*}:
  shift 2
  if ! convert "$source" "$@" "$format$work/pictures/$name" 2> "$work/pictures/$name.err"; then
    echo "compare-i686: ImageMagick could not make $name:" >&2
    cat "$work/pictures/$name.err" >&2
    return 1
  fi
  rm -f "$work/pictures/$name.err"
  pictures+=("$name")
}
copy() { cp "$2" "$work/pictures/$1" && pictures+=("$1"); }
orig=$jpeg_samples/testorig.jpg
{
  copy testorig.jpg "$orig" &&
    copy testimgint.jpg "$jpeg_samples/testimgint.jpg" &&
    copy testimgari.jpg "$jpeg_samples/testimgari.jpg" &&
    picture orig-progressive.jpg "$orig" -strip -interlace Plane -quality 90 &&
    picture orig-gray.jpg "$orig" -strip -colorspace Gray -quality 85 &&
    picture orig-444.jpg "$orig" -strip -sampling-factor 1x1 -quality 95 &&
    picture orig-large.jpg "$orig" -strip -resize 300% -quality 90 &&
    picture PNG24:orig.png "$orig" -strip &&
    picture PNG8:orig-palette.png "$orig" -strip -colors 64 &&
    picture orig-gray16.png "$orig" -strip -colorspace Gray -depth 16 &&
    picture PNG32:orig-alpha.png "$orig" -strip -alpha set -channel A -fx '0.25+0.75*i/w' +channel &&
    picture orig-odd.png "$orig" -strip -crop 101x37+60+50 +repage &&
    picture BMP3:orig-24.bmp "$orig" -strip &&
    picture BMP3:orig-8.bmp "$orig" -strip -colors 200 -type Palette &&
    picture BMP3:orig-4.bmp "$orig" -strip -colors 16 -type Palette &&
    picture BMP3:orig-1.bmp "$orig" -strip -monochrome &&
    picture BMP:orig-32.bmp "$orig" -strip -alpha set -define bmp:format=bmp4 &&
    copy basn0g01.png "$png_samples/basn0g01.png" &&
    copy basn0g16.png "$png_samples/basn0g16.png" &&
    copy basn3p04.png "$png_samples/basn3p04.png" &&
    copy basn2c16.png "$png_samples/basn2c16.png" &&
    copy basn4a08.png "$png_samples/basn4a08.png" &&
    copy ibasn6a16.png "$png_samples/ibasn6a16.png" &&
    copy ftbrn2c08.png "$png_samples/ftbrn2c08.png" &&
    picture BMP3:basn3p08.bmp "$png_samples/basn3p08.png" -strip -type Palette &&
    picture basn6a08.jpg "$png_samples/basn6a08.png" -strip -background white -flatten -quality 90
} || exit 1
for name in "${pictures[@]}"; do
  [ -s "$work/pictures/$name" ] || { echo "compare-i686: pictures/$name was not made" >&2; exit 1; }
done

# --- Running each build ------------------------------------------------------------
# Runs from WORK_DIR with relative names, so both builds print the same paths.
failures=0
fail() { echo "compare-i686: $*" >&2; failures=$((failures + 1)); }

run_cli() { # <arch> <result name> <args...>: stdout to <arch>/<name>.out
  local arch=$1 name=$2; shift 2
  local runner cli
  if [ "$arch" = i686 ]; then
    runner=$here/run-i686.sh cli=$cli_i686
  else
    runner=$repo/scripts/wine-run.sh cli=$cli_x86_64
  fi
  (cd "$work" && timeout "$run_timeout" "$runner" "$cli" "$@" > "$arch/$name.out" 2> "$arch/$name.err" < /dev/null)
  local rc=$?
  echo "$rc" > "$work/$arch/$name.rc"
  [ "$rc" -eq 0 ] || fail "$arch: glyphwright-cli $* exited with $rc: $(head -c 300 "$work/$arch/$name.err")"
}

# Every picture's pixels are compared, so the conversions need not cover every
# format: text is a function of the pixels and the masks. These take the
# engine's paths that matter: a whole picture, a larger one, cells cut off at
# the edges, a bi-level picture, one from the system bitmap loader, and the
# threshold's range on one picture. Each run costs seconds under the emulator.
converted=(testorig.jpg orig-large.jpg orig-odd.png orig-1.bmp orig-24.bmp ibasn6a16.png)
thresholds=(0 200 733)
for arch in i686 x86_64; do
  start=$SECONDS
  mkdir -p "$work/$arch/pixels" "$work/$arch/convert"
  run_cli "$arch" masks masks
  # All pictures in one run: one start-up serves them all.
  args=()
  for name in "${pictures[@]}"; do args+=("pictures/$name" "$arch/pixels/$name.ppm"); done
  run_cli "$arch" pixels pixels "${args[@]}"
  for name in "${converted[@]}"; do
    run_cli "$arch" "convert/$name" convert --output "$arch/convert/$name.txt" "pictures/$name"
  done
  for t in "${thresholds[@]}"; do
    run_cli "$arch" "convert/orig-t$t" convert --threshold "$t" --output "$arch/convert/orig-t$t.txt" pictures/testorig.jpg
  done
  echo "compare-i686: $arch results in $((SECONDS - start)) s"
done

# --- Comparing ------------------------------------------------------------------------
# A result that is the same in both but plainly empty proves nothing.
compare() { # <path below each arch>
  local a=$work/i686/$1 b=$work/x86_64/$1
  if [ ! -s "$b" ]; then
    fail "x86_64 gave no $1"
  elif [ ! -f "$a" ]; then
    fail "i686 gave no $1"
  elif ! cmp -s "$a" "$b"; then
    fail "$1 differs: $(cmp "$a" "$b" 2>&1 | head -1)"
  fi
}
compare masks.out
if [ "$(grep -c '^[01]\{104\}$' "$work/x86_64/masks.out")" != 255 ]; then
  fail "masks: expected 255 lines of 104 bits"
fi
compare pixels.out
for name in "${pictures[@]}"; do compare "pixels/$name.ppm"; done
for name in "${converted[@]}"; do compare "convert/$name.txt"; done
for t in "${thresholds[@]}"; do compare "convert/orig-t$t.txt"; done

if [ "$failures" -gt 0 ]; then
  echo "compare-i686: $failures difference(s) or failure(s) over ${#pictures[@]} pictures (results in $work)" >&2
  exit 1
fi
echo "compare-i686: masks, pixels of ${#pictures[@]} pictures and $((${#converted[@]} + ${#thresholds[@]})) conversions identical in both builds"
