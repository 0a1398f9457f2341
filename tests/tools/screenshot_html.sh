#!/usr/bin/env bash
# Renders an HTML page of glyphwright-cli in headless Chromium and saves a
# screenshot, to look at how a browser shows the art:
#
#   tests/tools/screenshot_html.sh PAGE.html OUT.png [WIDTHxHEIGHT]
#
# Installs Debian's chromium when run as root and it is missing. The flags
# keep Chromium off the network, which this machine does not have.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 PAGE.html OUT.png [WIDTHxHEIGHT]" >&2; exit 2; }
page=$(realpath "$1")
out=$(realpath -m "$2")
size=${3:-1000x700}
if ! command -v chromium > /dev/null; then
  [ "$(id -u)" -eq 0 ] || { echo "chromium is missing" >&2; exit 1; }
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q chromium > /dev/null
fi
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$profile" --window-size="${size/x/,}" --screenshot="$out" "file://$page" > /dev/null 2>&1
echo "$out"
