# shellcheck shell=bash
# Sourced after scripts/common.sh by the scripts that prove the project on a
# clean Debian 12 root (as root): debootstrap makes a minimal bookworm root
# once in $base, never changed afterwards; each check runs in a fresh copy.
#
#   base=DIR root=DIR . scripts/clean-root.sh
#   clean_base; fresh_root [--devices]; in_root <script> [args...]

# clean_base: the minimal root in $base, made when missing.
clean_base() {
  [ -x "$base/usr/bin/apt-get" ] && return
  command -v debootstrap > /dev/null || apt-get install -y -q debootstrap
  local mirror
  mirror=$(gw_debian_mirror)
  gw_log "debootstrap bookworm from $mirror into $base"
  rm -rf "$base"
  debootstrap --variant=minbase bookworm "$base" "$mirror" > "$GW_BUILD/debootstrap.log" 2>&1 ||
    { tail -n 20 "$GW_BUILD/debootstrap.log"; gw_die "debootstrap failed"; }
}

mounted=()
unmount_root() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2> /dev/null || true; done
  mounted=()
}
trap unmount_root EXIT

# fresh_root [--devices]: a new copy of the base in $root, mounted as mount_root says.
fresh_root() {
  unmount_root
  unmount_left_over
  rm -rf --one-file-system "$root"
  cp -a "$base" "$root"
  copy_network_settings
  mount_root "$@"
}

# The machine's way to the network into $root: its name servers, the
# certificate authorities it trusts (an inspecting proxy's among them; the
# root's ca-certificates takes them in when installed or updated) and npm's
# settings.
copy_network_settings() {
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp -r /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/" 2> /dev/null || true
  if [ -f /etc/npmrc ]; then cp /etc/npmrc "$root/etc/npmrc"; fi
}

# A run cut short may have left mounts in the root: never remove through them.
unmount_left_over() {
  local m
  for m in dev/shm dev/pts dev sys proc; do
    if mountpoint -q "$root/$m" 2> /dev/null; then umount -l "$root/$m"; fi
  done
}

# mount_root [--devices]: /proc in $root; --devices also gives it the
# machine's /dev, /dev/pts, a /dev/shm of its own and /sys, as a display
# server, Wine and a browser need them.
mount_root() {
  mount -t proc proc "$root/proc" && mounted+=("$root/proc")
  if [ "${1-}" = --devices ]; then
    mount --bind /dev "$root/dev" && mounted+=("$root/dev")
    mount --bind /dev/pts "$root/dev/pts" && mounted+=("$root/dev/pts")
    mount -t tmpfs -o mode=1777 shm "$root/dev/shm" && mounted+=("$root/dev/shm")
    mount -t sysfs sys "$root/sys" && mounted+=("$root/sys")
  fi
}

# in_root <script> [args...]: runs a shell script in the root, as root, at
# /root. The root becomes the root of a mount namespace of its own (pivot_root)
# rather than a chroot, in which the kernel refuses user namespaces (the i686
# stage runs its emulator in one).
in_root() {
  unshare --mount --fork /bin/bash -e -c '
    root=$1
    shift
    mount --rbind "$root" "$root"
    cd "$root"
    mkdir -p .outside
    pivot_root . .outside
    umount -l /.outside
    rmdir /.outside
    exec /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      DEBIAN_FRONTEND=noninteractive /bin/bash -e -c "cd /root && $0" "$@"' "$1" "$root" "${@:2}"
}
