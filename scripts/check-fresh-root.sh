#!/usr/bin/env bash
# Runs README command (b) as a newcomer would on a freshly bootstrapped Debian
# 12 root (debootstrap minbase, nothing else installed): the committed source
# tree (git archive of HEAD) copied in, then scripts/test.sh run there as root,
# installing and building everything itself. Its log is build/fresh-root.log.
#
#   scripts/check-fresh-root.sh            (as root; needs the network to Debian's archive and npm)
#   scripts/check-fresh-root.sh --again    (runs (b) again in the root the last run left, as a
#                                           newcomer would after mending what stopped it)
#   GW_PACKAGE_BASE=DIR scripts/check-fresh-root.sh
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

[ "$(id -u)" -eq 0 ] || gw_die "debootstrap and chroot need root"
base=${GW_PACKAGE_BASE:-$GW_BUILD/package-base}
root=$GW_BUILD/fresh-root
log=$GW_BUILD/fresh-root.log
. "$GW_REPO/scripts/clean-root.sh"
clean_base

if [ "${1-}" = --again ] && [ -d "$root/root/glyphwright" ]; then
  unmount_left_over
  copy_network_settings
  mount_root --devices
else
  fresh_root --devices
  mkdir -p "$root/root/glyphwright"
  git -C "$GW_REPO" archive HEAD | tar -x -C "$root/root/glyphwright"
fi
gw_log "README command (b) on a fresh root; log: $log"
start=$SECONDS
# git is what a newcomer has to fetch the tree with; nothing else is installed.
if in_root 'apt-get update -q > /dev/null && apt-get install -y -q git > /dev/null &&
            update-ca-certificates > /dev/null && cd glyphwright && scripts/test.sh' > "$log" 2>&1; then
  gw_log "README command (b) passed on a fresh Debian 12 root in $((SECONDS - start)) s"
else
  tail -n 40 "$log"
  gw_die "README command (b) failed on a fresh Debian 12 root (after $((SECONDS - start)) s)"
fi
