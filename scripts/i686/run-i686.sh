#!/usr/bin/env bash
# Runs a Windows program under 32-bit Wine (in the emulation namespace, in
# the win32 prefix) and passes on its output and exit code: the 32-bit
# counterpart of scripts/wine-run.sh, usable the same way.
#
#   run-i686.sh program.exe [args...]
#
# Output goes through files, not pipes: Wine's background services inherit the
# standard output of the program that started them and would keep a pipe open.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env-i686.sh"

out=$(mktemp "${TMPDIR:-/tmp}/gw-i686-out.XXXXXX")
err=$(mktemp "${TMPDIR:-/tmp}/gw-i686-err.XXXXXX")
child=

finish() {
  cat "$out"
  cat "$err" >&2
  rm -f "$out" "$err"
}
# A timeout or Ctrl-C still shows what the program printed so far.
on_signal() {
  [ -n "$child" ] && kill "$child" 2> /dev/null
  finish
  exit 124
}
trap on_signal TERM INT HUP

# Started in the background so a signal reaches the trap at once; standard
# input is handed on explicitly (a background job would get /dev/null).
# in-namespace.sh becomes the program itself, so the kill above reaches it.
exec 3<&0
"$here/in-namespace.sh" "$WINELOADER" "$@" <&3 3<&- > "$out" 2> "$err" &
child=$!
wait "$child"
rc=$?
child=
finish
exit "$rc"
