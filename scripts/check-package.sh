#!/usr/bin/env bash
# Builds the native console program's Debian package and proves it on a
# clean Debian 12 root without Wine: debootstrap makes a minimal bookworm
# root (kept in build/package-root for the next run), the package is
# installed there with `apt install ./<file>.deb`, which fetches its
# dependencies, and a photo is converted inside it.
#
#   scripts/check-package.sh            (as root; needs the network to Debian's archive)
#   GW_PACKAGE_ROOT=DIR scripts/check-package.sh
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

[ "$(id -u)" -eq 0 ] || gw_die "debootstrap and chroot need root"
root=${GW_PACKAGE_ROOT:-$GW_BUILD/package-root}
dir=$GW_BUILD/native-release

"$GW_REPO/scripts/build-package.sh"
deb=$(ls "$dir"/glyphwright-cli_*_amd64.deb | head -n 1)
gw_log "package: $deb"
dpkg-deb --info "$deb" | sed -n 's/^ \(Depends\|Version\|Package\):/  \1:/p'

if [ ! -x "$root/usr/bin/apt-get" ]; then
  command -v debootstrap > /dev/null || apt-get install -y -q debootstrap
  mirror=$(gw_debian_mirror)
  gw_log "debootstrap bookworm from $mirror into $root"
  rm -rf "$root"
  debootstrap --variant=minbase bookworm "$root" "$mirror" > "$GW_BUILD/debootstrap.log" 2>&1 ||
    { tail -n 20 "$GW_BUILD/debootstrap.log"; gw_die "debootstrap failed"; }
fi

cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
cp "$GW_BUILD/deps/src/libjpeg-turbo/testimages/testorig.jpg" "$root/tmp/photo.jpg"
mount -t proc proc "$root/proc"
trap 'umount "$root/proc" 2> /dev/null || true' EXIT
chroot "$root" /bin/sh -e -c '
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q > /dev/null
  # A root of its own: the package must bring everything it needs.
  if command -v wine wine64 > /dev/null 2>&1; then echo "Wine is installed in the clean root" >&2; exit 1; fi
  apt-get install -y -q "/tmp/$(basename "$1")" > /tmp/install.log
  glyphwright-cli --version
  glyphwright-cli convert --columns 60 --threshold auto /tmp/photo.jpg > /tmp/art.txt
  glyphwright-cli convert --format png --output /tmp/art.png /tmp/photo.jpg
  test -s /tmp/art.png
  test -f /usr/share/man/man1/glyphwright-cli.1.gz
  head -n 5 /tmp/art.txt
  echo "rows: $(wc -l < /tmp/art.txt)"
  dpkg -l | grep -c "^ii" | sed "s/^/installed packages: /"
' sh "$deb"
gw_log "the package installs and converts on a clean Debian 12 root"
