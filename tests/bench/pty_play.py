#!/usr/bin/python3
"""Runs a program in a pseudo-terminal of a given size and reads its output away, as a terminal would.

    pty_play.py --size COLUMNSxROWS [--timeout SECONDS] -- PROGRAM ARGS...

The program gets the terminal as standard input and output (its controlling
terminal, TERM=xterm-256color and COLORTERM=truecolor unless set) and a file
as standard error. The output is read as fast as it comes and counted, never
drawn: what is measured is the program, not a terminal emulator. Printed, on
one line, then the program's standard error as it was:

    status=S wall=W cpu=C user=U sys=Y bytes=B frames=F shown=N dropped=D

status: the exit status (negative: killed by that signal; "timeout" when it
ran past --timeout and was stopped with SIGTERM); wall: seconds from start to
exit; cpu, user, sys: its CPU seconds (children it waited for included);
frames: the synchronized-output frames it drew (ESC [ ? 2026 h); shown and
dropped: what its standard error reports as "N frames shown, D dropped"
(-1 when it says nothing of the kind).

Exit status 0 when the program ran (whatever its status), 1 when it could not
be started, 2 on a wrong command line.
"""
import argparse
import fcntl
import os
import re
import select
import signal
import struct
import sys
import tempfile
import termios
import time

FRAME_START = b"\x1b[?2026h"
REPORT = re.compile(r"(\d+) frames shown, (\d+) dropped")


def size_of(text):
    match = re.fullmatch(r"(\d+)x(\d+)", text)
    if not match or not all(0 < int(v) < 65536 for v in match.groups()):
        raise argparse.ArgumentTypeError("COLUMNSxROWS, such as 200x60, not '%s'" % text)
    return int(match.group(1)), int(match.group(2))


def start(command, columns, rows, errors):
    """(pid, master fd) of `command` started on a new pseudo-terminal of columns x rows."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
    environment = dict(os.environ)
    environment.setdefault("TERM", "xterm-256color")
    environment.setdefault("COLORTERM", "truecolor")
    # The child reports a failed exec through this pipe; its end closes on a successful exec.
    report, report_write = os.pipe()
    os.set_inheritable(report_write, False)
    pid = os.fork()
    if pid == 0:
        try:
            os.close(master)
            os.close(report)
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            os.dup2(slave, 0)
            os.dup2(slave, 1)
            os.dup2(errors.fileno(), 2)
            if slave > 2:
                os.close(slave)
            os.execvpe(command[0], command, environment)
        except OSError as error:
            os.write(report_write, str(error).encode())
        finally:
            os._exit(127)
    os.close(slave)
    os.close(report_write)
    failure = os.read(report, 1000).decode(errors="replace")
    os.close(report)
    if failure:
        os.waitpid(pid, 0)
        os.close(master)
        raise OSError("cannot start %s: %s" % (command[0], failure))
    return pid, master


def read_away(master, pid, timeout):
    """(bytes read, frames begun, timed out) until the terminal closes; SIGTERM once past `timeout`."""
    total = frames = 0
    tail = b""
    deadline = time.monotonic() + timeout
    timed_out = False
    while True:
        left = deadline - time.monotonic()
        if left <= 0 and not timed_out:
            timed_out = True
            os.kill(pid, signal.SIGTERM)
            deadline = time.monotonic() + 10  # then a last while to go
            left = 10
        elif left <= 0:
            os.kill(pid, signal.SIGKILL)
            break
        ready, _, _ = select.select([master], [], [], min(left, 1.0))
        if not ready:
            continue
        try:
            chunk = os.read(master, 1 << 16)
        except OSError:  # EIO: every holder of the terminal's other side has closed it
            break
        if not chunk:
            break
        total += len(chunk)
        # A start split between two reads is counted once: the tail kept is shorter than the sequence.
        joined = tail + chunk
        frames += joined.count(FRAME_START)
        tail = joined[-(len(FRAME_START) - 1):]
    return total, frames, timed_out


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size", type=size_of, required=True, help="COLUMNSxROWS of the terminal")
    parser.add_argument("--timeout", type=float, default=600, help="seconds before the program is stopped")
    parser.add_argument("command", nargs="+", help="the program and its arguments (after --)")
    args = parser.parse_args(argv)
    columns, rows = args.size
    with tempfile.TemporaryFile() as errors:
        began = time.monotonic()
        try:
            pid, master = start(args.command, columns, rows, errors)
        except OSError as error:
            print("pty_play: %s" % error, file=sys.stderr)
            return 1
        try:
            total, frames, timed_out = read_away(master, pid, args.timeout)
        finally:
            os.close(master)
        _, wait_status, usage = os.wait4(pid, 0)
        wall = time.monotonic() - began
        errors.seek(0)
        text = errors.read().decode("utf-8", errors="replace")
    status = "timeout" if timed_out else str(os.waitstatus_to_exitcode(wait_status))
    reported = REPORT.findall(text)
    shown, dropped = (int(v) for v in reported[-1]) if reported else (-1, -1)
    print("status=%s wall=%.3f cpu=%.3f user=%.3f sys=%.3f bytes=%d frames=%d shown=%d dropped=%d" % (
        status, wall, usage.ru_utime + usage.ru_stime, usage.ru_utime, usage.ru_stime, total, frames, shown, dropped))
    sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
