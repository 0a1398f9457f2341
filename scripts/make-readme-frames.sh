#!/usr/bin/env bash
# Makes docs/images/moving-frames.png, the picture of README.md's "Moving
# pictures": four frames of a clip that ffmpeg makes (a yellow disc rolling
# over the rose photo, testorig.jpg of the libjpeg-turbo sources) side by
# side, each drawn by the native glyphwright-cli as its animated GIF draws it
# (--frames N-N --format png, the same options).
#
#   scripts/make-readme-frames.sh [glyphwright-cli]   (default: the release build's)
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

photo=$GW_BUILD/deps/src/libjpeg-turbo/testimages/testorig.jpg
out=$GW_REPO/docs/images/moving-frames.png
cli=${1:-$GW_BUILD/native-release/glyphwright-cli}
[ -f "$photo" ] || gw_die "$photo is missing: run scripts/setup.sh first"
[ -x "$cli" ] || gw_die "$cli is missing: run scripts/build-package.sh first"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Two seconds at 4 frames a second; the disc crosses the photo.
ffmpeg -nostdin -v error -loop 1 -i "$photo" -f lavfi \
  -i "color=c=yellow:s=88x88,format=rgba,geq=r=255:g=220:b=0:a='255*lt(hypot(X-44\\,Y-44)\\,42)'" \
  -filter_complex "[0]scale=454:298[p];[p][1]overlay=x='20+t*180':y='120-40*sin(t*3)':shortest=1,format=yuv420p" \
  -t 2 -r 4 -c:v libx264 "$work/clip.mp4"
options=(--color truecolor --charset ascii --columns 56)
frames=()
for n in 0 2 4 6; do
  "$cli" convert "${options[@]}" --frames "$n-$n" --format png --output "$work/frame-$n.png" "$work/clip.mp4"
  frames+=("$work/frame-$n.png")
done
convert "${frames[@]}" -background white -bordercolor white -border 6 +append -strip "$out"
gw_log "wrote $out"
