#!/usr/bin/env bash
# Runs a command with its output captured in files, then passes the output and
# the exit code on: the way every Windows program of this project is run.
#
#   run-via-files.sh command [args...]
#
# Output goes through files, not pipes: Wine's background services inherit the
# standard output of the program that started them and would keep a pipe open.
set -u
out=$(mktemp "${TMPDIR:-/tmp}/gw-run-out.XXXXXX")
err=$(mktemp "${TMPDIR:-/tmp}/gw-run-err.XXXXXX")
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
exec 3<&0
"$@" <&3 3<&- > "$out" 2> "$err" &
child=$!
wait "$child"
rc=$?
child=
finish
exit "$rc"
