#!/usr/bin/env bash
# Runs the fuzz targets (the PNG and JPEG decoders, the native picture
# source for bitmaps, icons and other formats, the C library's interface and
# the native frame source of moving pictures) over seeds from the library sources.
#
#   tests/fuzz/fuzz.sh [--build DIR] [--runs N | --time SECONDS] [png] [jpeg] [desktop] [library] [frames]
#
# --build   the native clang build holding the targets (default build/fuzz;
#           make it with: CC=clang CXX=clang++ cmake -S . -B build/fuzz &&
#           cmake --build build/fuzz --target fuzz_targets)
# --runs    inputs to run per target, the seeds included (default 2000)
# --time    fuzz each target for this many seconds instead
#
# Seeds are copied at run time from the PNG, JPEG and bitmap samples that
# cmake/build-deps.sh unpacks (GW_DEPS_SRC overrides build/deps/src), with a
# few JPEG variants and bitmaps, icons, GIF and TIFF files made from them by
# Debian's tools and ImageMagick, and the project's own regression
# files in tests/data/fuzz/. New inputs the fuzzer finds go to DIR/fuzz-corpus/
# (with --time, later runs go on from them), crashes, hangs and memory
# exhaustion to DIR/fuzz-findings/. Exit status: 0 when no target found anything.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=$repo/build/fuzz
runs=2000
seconds=
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$(realpath -m "$2"); shift 2 ;;
    --runs) runs=$2; seconds=; shift 2 ;;
    --time) seconds=$2; shift 2 ;;
    png|jpeg|desktop|library|frames) targets+=("$1"); shift ;;
    *) echo "usage: $0 [--build DIR] [--runs N | --time SECONDS] [png] [jpeg] [desktop] [library] [frames]" >&2; exit 2 ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(png jpeg desktop library frames)
src=${GW_DEPS_SRC:-$repo/build/deps/src}

# Seed folders are made anew on every run, so a changed source is picked up.
seed_png() {
  local out=$1 dir
  for dir in "$src/libpng/contrib/pngsuite" "$src/libpng/contrib/pngsuite/interlaced" \
             "$src/libpng/contrib/testpngs" "$src/libpng/contrib/testpngs/crashers"; do
    [ -d "$dir" ] && find "$dir" -maxdepth 1 -name '*.png' -exec cp -t "$out" {} +
  done
}

seed_jpeg() {
  local out=$1 images=$src/libjpeg-turbo/testimages
  [ -d "$images" ] || return 0
  cp "$images"/*.jpg "$out"/
  local orig=$images/testorig.jpg
  # Scans and color spaces the samples lack; a tool that fails leaves nothing.
  jpegtran -progressive "$orig" > "$out/progressive.jpg" 2> /dev/null
  jpegtran -grayscale "$orig" > "$out/greyscale.jpg" 2> /dev/null
  jpegtran -restart 1 "$orig" > "$out/restart.jpg" 2> /dev/null
  jpegtran -arithmetic -progressive "$orig" > "$out/arithmetic-progressive.jpg" 2> /dev/null
  cjpeg -sample 1x1 -optimize "$images/testorig.ppm" > "$out/full-chroma.jpg" 2> /dev/null
  if [ -x /usr/bin/convert ]; then
    /usr/bin/convert "$images/testorig.ppm" -resize 64x64 -colorspace CMYK "jpg:$out/cmyk.jpg" 2> /dev/null
  fi
  find "$out" -size 0 -delete
}

# Bitmaps of the JPEG samples and, made from them, bitmaps of every bit
# depth, icons and a GIF and a TIFF; the icons of make_icons.py (every depth,
# several images, PNG images, damaged directories) and nsis-common's.
seed_desktop() {
  local out=$1 images=$src/libjpeg-turbo/testimages
  cp "$images"/*.bmp "$out"/ 2> /dev/null
  python3 "$repo/tests/tools/make_icons.py" "$out" > /dev/null
  cp /usr/share/nsis/Contrib/Graphics/Icons/*.ico "$out"/ 2> /dev/null
  if [ -x /usr/bin/convert ]; then
    local small=$out/small.ppm
    /usr/bin/convert "$images/testorig.ppm" -resize 40x26 "$small" 2> /dev/null
    /usr/bin/convert "$small" -monochrome "BMP3:$out/mono.bmp"
    /usr/bin/convert "$small" -colors 16 -type Palette "BMP3:$out/p4.bmp"
    /usr/bin/convert "$small" -colors 200 -type Palette "BMP3:$out/p8.bmp"
    /usr/bin/convert "$small" -compress RLE -colors 200 -type Palette "BMP3:$out/rle8.bmp"
    /usr/bin/convert "$small" -alpha on "BMP:$out/argb.bmp"
    /usr/bin/convert "$small" -resize 32x32! "ICO:$out/icon.ico"
    /usr/bin/convert "$small" -resize 16x16! -colors 16 "ICO:$out/icon16.ico"
    /usr/bin/convert "$small" "GIF:$out/small.gif"
    /usr/bin/convert "$small" "TIFF:$out/small.tif"
    rm -f "$small"
  fi 2> /dev/null
  find "$out" -size 0 -delete
}

# The interface's inputs: option bytes, then pixels (a gradient, a photo's
# rows) or, with the file flag, a PNG and a JPEG sample's bytes.
seed_library() {
  python3 - "$1" "$src/libjpeg-turbo/testimages/testorig.jpg" "$src/libpng/contrib/pngsuite/basn2c08.png" << 'PY'
import os, sys
out, files = sys.argv[1], sys.argv[2:]
# Byte 14 not a multiple of 16 (no cancelling), byte 19 the file flag (0: a file).
options = [bytes([1, 48, 0, 0, 91, 0, 0, 3, 1, 0, 40, 0, 26, 1, 200, 0, 0, 0, 1, 1]),
           bytes([2, 28, 8, 1, 0, 255, 1, 3, 0, 2, 16, 0, 13, 4, 3, 3, 1, 1, 2, 1])]
pixels = bytes((x * 7 + y * 3) % 256 for y in range(26) for x in range(120))
for i, head in enumerate(options):
    open(f"{out}/pixels{i}", "wb").write(head + pixels)
as_file = bytes([1, 32, 8, 0, 91, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0])
for path in files:
    if os.path.isfile(path):
        open(f"{out}/file-{os.path.basename(path)}", "wb").write(as_file + open(path, "rb").read())
PY
}

# Small moving pictures made by ffmpeg: animated GIF, APNG and WebP, and
# video files of two codecs, a few frames each.
seed_frames() {
  local out=$1 source="-f lavfi -i testsrc2=size=32x24:rate=5:duration=0.6"
  command -v ffmpeg > /dev/null || return 0
  ffmpeg -nostdin -v error $source -loop 0 "$out/clip.gif"
  ffmpeg -nostdin -v error $source -plays 0 -f apng "$out/clip.apng"
  ffmpeg -nostdin -v error $source -c:v libwebp_anim -loop 0 "$out/clip.webp"
  ffmpeg -nostdin -v error $source -c:v libx264 -pix_fmt yuv420p "$out/h264.mp4"
  ffmpeg -nostdin -v error $source -c:v libvpx-vp9 -deadline realtime "$out/vp9.webm"
  find "$out" -size 0 -delete
}

failed=0
for t in "${targets[@]}"; do
  exe=$build/tests/fuzz/fuzz_$t
  if [ ! -x "$exe" ]; then
    echo "fuzz.sh: $exe is missing (see --build)" >&2
    exit 1
  fi
  seeds=$build/fuzz-seeds/$t
  corpus=$build/fuzz-corpus/$t
  findings=$build/fuzz-findings/$t
  rm -rf "$seeds"
  # A fixed number of runs starts from the seeds alone, the same every time;
  # fuzzing for a time goes on from what earlier runs found.
  [ -z "$seconds" ] && corpus=$build/fuzz-corpus/$t-runs && rm -rf "$corpus"
  mkdir -p "$seeds" "$corpus" "$findings"
  "seed_$t" "$seeds"
  [ -d "$repo/tests/data/fuzz/$t" ] && cp "$repo/tests/data/fuzz/$t"/* "$seeds"/
  if [ -z "$(ls -A "$seeds")" ]; then
    echo "fuzz.sh: no $t seeds under $src (run scripts/setup.sh first)" >&2
    exit 1
  fi
  # A fixed seed: a run of a fixed number of inputs is the same every time.
  limit=(-runs="$runs" -seed=1)
  [ -n "$seconds" ] && limit=(-max_total_time="$seconds")
  amount="$runs runs"
  [ -n "$seconds" ] && amount="$seconds s"
  echo "== fuzz_$t: $(ls "$seeds" | wc -l) seeds, $amount"
  # The desktop image library allocates lazily mapped memory from what a
  # damaged file declares (up to 2 GB, under the default limit): any single
  # allocation beyond 512 MB is a finding there.
  [ "$t" = desktop ] && limit+=(-malloc_limit_mb=512)
  # A unit that takes longer than 10 s counts as a hang.
  "$exe" "${limit[@]}" -timeout=10 -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" "$seeds" || failed=1
done
exit $failed
