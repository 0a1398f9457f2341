#!/usr/bin/env bash
# Starts or stops the persistent wineserver of the win32 prefix. One server for
# a whole test run keeps each start fast.
#
#   server-i686.sh start   the server, Wine's background services and the
#                          desktop keeper (below)
#   server-i686.sh stop    ends every Wine process of the prefix, then the server
#
# The prefix must be prepared first (prefix-i686.sh).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env-i686.sh"

case ${1:-} in
  start)
    "$WINESERVER" -p
    # The background services start with the first program and keep its
    # standard output: let that be a log file, not a caller's pipe. They keep
    # running in that program's namespace, where their children find the
    # emulator too.
    log=$WINEPREFIX/gw-server.log
    "$here/in-namespace.sh" "$WINELOADER" wineboot > "$log" 2>&1 < /dev/null || {
      echo "server-i686: Wine did not start in $WINEPREFIX; last lines of $log:" >&2
      tail -n 20 "$log" >&2
      exit 1
    }
    # Wine closes the desktop (its explorer.exe) soon after the last program
    # ends, and each program then starts it again: well over a second under
    # the emulator. A console program waiting on input keeps it open: its
    # standard input is a FIFO it holds open for writing itself, so the read
    # never ends. "stop" ends it with the rest of the prefix's processes.
    keeper=$WINEPREFIX/gw-keeper.fifo
    [ -p "$keeper" ] || { rm -f "$keeper"; mkfifo "$keeper"; }
    "$here/in-namespace.sh" "$WINELOADER" cmd /c "set /p gw_keep=" <> "$keeper" >> "$log" 2>&1 &
    ;;
  stop)
    "$WINESERVER" -k 2> /dev/null || true
    timeout 20 "$WINESERVER" -w 2> /dev/null || true
    ;;
  *)
    echo "usage: server-i686.sh start|stop" >&2
    exit 2
    ;;
esac
