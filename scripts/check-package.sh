#!/usr/bin/env bash
# Proves the native console program on clean Debian 12 roots without Wine.
# debootstrap makes a minimal bookworm root once (build/package-base, never
# changed afterwards); each check runs in a fresh copy of it:
#   1. the package built here, installed with `apt install ./<file>.deb`, which
#      must fetch every dependency it declares, converts a photo;
#   2. a newcomer's way: the committed source tree (git archive of HEAD) in the
#      root, the README's package and install commands run there as written
#      (scripts/setup.sh --native, scripts/build-package.sh, apt install,
#      cmake --install), then every glyphwright-cli example of the README with
#      the installed program (tests/tools/doc_commands.py prints them).
#
#   scripts/check-package.sh            (as root; needs the network to Debian's archive)
#   GW_PACKAGE_BASE=DIR scripts/check-package.sh
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

[ "$(id -u)" -eq 0 ] || gw_die "debootstrap and chroot need root"
base=${GW_PACKAGE_BASE:-$GW_BUILD/package-base}
root=$GW_BUILD/package-root
dir=$GW_BUILD/native-release
doc_commands=$GW_REPO/tests/tools/doc_commands.py
samples=$GW_BUILD/deps/src/libjpeg-turbo/testimages

. "$GW_REPO/scripts/clean-root.sh"
clean_base

gw_log "1. the package alone"
"$GW_REPO/scripts/build-package.sh"
deb=$(ls "$dir"/glyphwright-cli_*_amd64.deb | head -n 1)
gw_log "package: $deb"
dpkg-deb --info "$deb" | sed -n 's/^ \(Depends\|Version\|Package\):/  \1:/p'
fresh_root
cp "$deb" "$root/tmp/"
cp "$samples/testorig.jpg" "$root/tmp/photo.jpg"
in_root '
  apt-get update -q > /dev/null
  # A root of its own: the package must bring everything it needs.
  if command -v wine wine64 > /dev/null 2>&1; then echo "Wine is installed in the clean root" >&2; exit 1; fi
  apt-get install -y -q "/tmp/$(basename "$1")" > /tmp/install.log
  glyphwright-cli --version
  glyphwright-cli convert --columns 60 --threshold auto /tmp/photo.jpg > /tmp/art.txt
  glyphwright-cli convert --format png --output /tmp/art.png /tmp/photo.jpg
  test -s /tmp/art.png
  test -f /usr/share/man/man1/glyphwright-cli.1.gz
  grep -q "<title>Glyphwright</title>" /usr/share/glyphwright/glyphwright.html
  head -n 5 /tmp/art.txt
  echo "rows: $(wc -l < /tmp/art.txt)"
  dpkg -l | grep -c "^ii" | sed "s/^/installed packages: /"
' sh "$deb"
gw_log "1. the package installs and converts on a clean Debian 12 root"

gw_log "2. the README's commands from the source tree (HEAD $(git -C "$GW_REPO" rev-parse --short HEAD))"
fresh_root
mkdir -p "$root/root/glyphwright" "$root/root/examples"
git -C "$GW_REPO" archive HEAD | tar -x -C "$root/root/glyphwright"
python3 "$doc_commands" script package > "$root/root/package-commands.sh"
python3 "$doc_commands" script example > "$root/root/example-commands.sh"
cp "$samples/testorig.jpg" "$root/root/examples/photo.jpg"
cp "$samples/testimgint.jpg" "$root/root/examples/second.jpg"
cp "$GW_REPO/docs/images/rose-and-art.png" "$root/root/examples/photo.png"
# The moving picture of the examples, made here: the root has no ffmpeg.
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=160x90:rate=5:duration=1 "$root/root/examples/clip.gif"
in_root '
  apt-get update -q > /dev/null
  (cd glyphwright && bash ../package-commands.sh) > package.log 2>&1 ||
    { tail -n 30 package.log; echo "a package command of the README failed" >&2; exit 1; }
  grep "^\$ " package.log
  if command -v wine wine64 > /dev/null 2>&1; then echo "scripts/setup.sh --native installed Wine" >&2; exit 1; fi
  echo "installed: $(command -v glyphwright-cli), and $(ls ~/.local/bin/glyphwright-cli)"
  (cd examples && bash ../example-commands.sh) > example.log 2>&1 ||
    { tail -n 30 example.log; echo "an example of the README failed" >&2; exit 1; }
  grep "^\$ " example.log
'
gw_log "2. the README's commands run as written on a clean Debian 12 root"
