#!/usr/bin/env bash
# Installs what the 32-bit Wine runs need, machine-wide but without changing
# how anything else on the machine runs; quick when everything is there:
#  - Debian's 32-bit Wine (wine32:i386, with the i386 architecture added to
#    dpkg) and the X libraries its display driver loads, as the 64-bit Wine
#    has them;
#  - the qemu-i386 emulator, which runs Wine's 32-bit Linux programs on
#    kernels that cannot. Debian 12's own qemu is too slow and breaks Wine's
#    start-up, so it comes from the backports suite: only the one static
#    program is taken out of the downloaded package, through a private apt
#    configuration derived from the machine's sources, without adding
#    backports to them. It goes to GW_I686_TOOLS (env-i686.sh).
# The prefix is prepared separately (prefix-i686.sh): it belongs to a checkout.
#
#   scripts/i686/setup-i686.sh      (as root when something is missing)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env-i686.sh"
. "$here/../common.sh"
. "$here/../apt-sources.sh"

log() { echo "== setup-i686: $*"; }
die() { echo "setup-i686: $*" >&2; exit 1; }
export DEBIAN_FRONTEND=noninteractive
# Another apt-get or dpkg may be running at the same time: wait for its lock.
apt_wait=(-o DPkg::Lock::Timeout=600)
# Some hundred packages: unpacking without a sync after every file takes a
# fraction of the time, and a machine that crashes meanwhile is set up anew.
apt_fast=(-o Dpkg::Options::=--force-unsafe-io)

# --- 32-bit Wine ---------------------------------------------------------------
# No recommended packages (mesa, gstreamer plugins, sound...): only the X
# extension libraries that Wine's display driver uses when present.
packages=(wine32:i386 libxrender1:i386 libxrandr2:i386 libxi6:i386 libxcursor1:i386
  libxcomposite1:i386 libxinerama1:i386 libxfixes3:i386 libxxf86vm1:i386)

mapfile -t missing < <(gw_missing_packages '${binary:Package}' "${packages[@]}")
if [ ${#missing[@]} -gt 0 ]; then
  [ "$(id -u)" -eq 0 ] || die "missing packages (${missing[*]}): run this as root"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    log "adding the i386 architecture"
    dpkg --add-architecture i386
  fi
  log "installing ${missing[*]}"
  apt-get "${apt_wait[@]}" update -q
  apt-get "${apt_wait[@]}" "${apt_fast[@]}" install -y -q --no-install-recommends "${missing[@]}"
fi

# --- The emulator ----------------------------------------------------------------
install_emulator() {
  local codename work
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  work=$(mktemp -d)
  trap 'rm -rf "$work"' RETURN
  mkdir -p "$work/sources.d" "$work/lists/partial" "$work/cache/archives/partial"
  # The machine's entries for the release itself, renamed to its backports suite.
  gw_derive_apt_sources "$codename" release deb -backports "$work/sources.d/backports" ||
    die "no Debian $codename entry in the apt sources to derive backports from"
  # Only this configuration's sources, lists and caches: the machine's apt
  # state is neither read nor changed.
  local private=(-o Dir::Etc::sourcelist="$work/none.list" -o Dir::Etc::sourceparts="$work/sources.d"
    -o Dir::State::lists="$work/lists" -o Dir::Cache="$work/cache"
    -o Dir::Cache::archives="$work/cache/archives"
    -o APT::Architectures::="$(dpkg --print-architecture)" -o APT::Sandbox::User=root)
  log "downloading qemu-user from $codename-backports"
  apt-get "${private[@]}" update -q > "$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; die "apt-get update of $codename-backports failed"; }
  # apt checks the package against the signed index before keeping it.
  (cd "$work" && apt-get "${private[@]}" download qemu-user) >> "$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; die "downloading qemu-user failed"; }
  local deb
  deb=$(echo "$work"/qemu-user_*.deb)
  [ -f "$deb" ] || die "qemu-user was not downloaded"
  mkdir -p "$GW_I686_TOOLS"
  dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/qemu-i386 > "$work/qemu-i386"
  chmod 755 "$work/qemu-i386"
  "$work/qemu-i386" --version > /dev/null || die "the downloaded qemu-i386 does not run"
  dpkg-deb -f "$deb" Version > "$GW_I686_TOOLS/qemu-i386.version"
  # Moved into place whole: a half-written emulator never counts as installed.
  mv -f "$work/qemu-i386" "$GW_I686_QEMU"
  log "qemu-i386 $(cat "$GW_I686_TOOLS/qemu-i386.version") in $GW_I686_TOOLS"
}

if ! "$GW_I686_QEMU" --version > /dev/null 2>&1; then
  install_emulator
fi

# --- The kernel side ----------------------------------------------------------------
# Proves the namespace and its binfmt_misc work here: a 32-bit Wine program
# that needs no prefix.
if ! "$here/in-namespace.sh" /usr/lib/wine/wineserver32 --version > /dev/null 2>&1; then
  "$here/in-namespace.sh" /usr/lib/wine/wineserver32 --version >&2 || true
  die "32-bit programs do not run in the emulation namespace (user namespaces and their own binfmt_misc are needed)"
fi
