#!/usr/bin/env bash
# Makes docs/images/rose-and-art.png, the picture at the top of README.md:
# the photo testorig.jpg of the libjpeg-turbo sources (part of the
# Independent JPEG Group's distribution, whose licence allows it to be
# redistributed) beside its text art, drawn by the native glyphwright-cli
# with --format png, so it shows the glyphs the matcher chose; and
# docs/images/rose-in-color.png, the same art beside its --color truecolor form;
# and docs/images/page.png, the browser page with the photo converted.
#
#   scripts/make-readme-picture.sh        (after scripts/setup.sh)
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

photo=$GW_BUILD/deps/src/libjpeg-turbo/testimages/testorig.jpg
out=$GW_REPO/docs/images/rose-and-art.png
[ -f "$photo" ] || gw_die "$photo is missing: run scripts/setup.sh first"
"$GW_REPO/scripts/build-package.sh" > /dev/null
cli=$GW_BUILD/native-release/glyphwright-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 85 columns: the art is 679 pixels wide, as wide as the photo shown beside it.
"$cli" convert --threshold 330 --charset ascii --columns 85 --format png --output "$work/art.png" "$photo"
convert "$photo" -resize 679x "$work/photo.png"
convert "$work/photo.png" "$work/art.png" -background white -gravity north +append \
  -bordercolor white -border 12 -strip "$out"
gw_log "wrote $out"

colored=$GW_REPO/docs/images/rose-in-color.png
"$cli" convert --color truecolor --charset ascii --columns 85 --format png --output "$work/color.png" "$photo"
convert "$work/art.png" "$work/color.png" -background white -gravity north +append \
  -bordercolor white -border 12 -strip "$colored"
gw_log "wrote $colored"

# The browser page as build-package.sh made it, with the photo converted in
# headless chromium, as the page opens on it (at 120 columns).
page=$GW_REPO/docs/images/page.png
node "$GW_REPO/tests/web/page_screenshot.mjs" --page "${GW_WEB_BUILD:-$GW_BUILD/web}/glyphwright.html" \
  --picture "$photo" --out "$page"
gw_log "wrote $page"
