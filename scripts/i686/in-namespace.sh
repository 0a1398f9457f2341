#!/usr/bin/env bash
# Runs a command in a private user and mount namespace in which 32-bit x86
# Linux programs (Wine's 32-bit loader and everything Wine starts) run under
# the qemu-i386 emulator. The registration lives in the namespace's own
# binfmt_misc instance, so nothing changes for the rest of the machine: other
# Wine processes must never meet it.
#
#   in-namespace.sh COMMAND [ARGS...]
#
# The command replaces this script (same process, standard streams and exit
# status), so signals sent to it reach the program.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/env-i686.sh"

[ $# -gt 0 ] || { echo "usage: in-namespace.sh COMMAND [ARGS...]" >&2; exit 2; }
if [ ! -x "$GW_I686_QEMU" ]; then
  echo "in-namespace: no emulator at $GW_I686_QEMU (run scripts/i686/setup-i686.sh)" >&2
  exit 127
fi

# ELF class 32, little endian, machine 3 (i386), executables and PIE
# programs alike (e_type 2 or 3). Flag F: the kernel opens the emulator once,
# here, so it is found whatever the program's own view of the files. The
# registration lasts as long as the namespace's binfmt_misc mount, which only
# the processes of this namespace see.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
rule=":gw-i386:M::$magic:$mask:$GW_I686_QEMU:F"

# shellcheck disable=SC2016 # expanded by the inner shell
exec unshare --user --map-root-user --mount bash -c '
  set -e
  mnt=/proc/sys/fs/binfmt_misc
  mount -t binfmt_misc gw-binfmt "$mnt"
  printf "%s" "$0" > "$mnt/register"
  exec "$@"' "$rule" "$@"
