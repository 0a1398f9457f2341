#!/usr/bin/python3
"""Tests of pty_play.py: the terminal the program gets, what is counted of its output, and how it ends."""
import io
import os
import re
import sys
import unittest
from contextlib import redirect_stderr, redirect_stdout

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pty_play  # noqa: E402

# A stand-in for a player: says what terminal it got, draws three frames (the
# second's start split over two writes, each flushed on its own), reports on
# standard error, and exits 3.
PLAYER = r"""
import os, sys, time
size = os.get_terminal_size(1)
sys.stdout.write("%dx%d tty=%s%s\n" % (size.columns, size.lines, os.isatty(0), os.isatty(1)))
for part in (b"\x1b[?2026hA\x1b[?2026l\x1b[?20", b"26hB\x1b[?2026l", b"\x1b[?2026hC\x1b[?2026l"):
    os.write(1, part)
    time.sleep(0.05)
sys.stderr.write("note: 3 frames shown, 1 dropped as late\n")
sys.exit(3)
"""


def run(*argv):
    out, err = io.StringIO(), io.StringIO()
    with redirect_stdout(out), redirect_stderr(err):
        status = pty_play.main(list(argv))
    return status, out.getvalue(), err.getvalue()


class PtyPlayTest(unittest.TestCase):
    def test_a_player_that_ends(self):
        status, out, err = run("--size", "200x60", "--", sys.executable, "-c", PLAYER)
        self.assertEqual((status, err), (0, ""))
        line, rest = out.split("\n", 1)
        self.assertRegex(line, r"^status=3 wall=[0-9.]+ cpu=[0-9.]+ user=[0-9.]+ sys=[0-9.]+ bytes=\d+ frames=3 "
                               r"shown=3 dropped=1$")
        self.assertEqual(rest, "note: 3 frames shown, 1 dropped as late\n")
        # The size, and the terminal on both standard input and output, read back from the count of bytes
        # (the terminal turns the line's LF into CR LF).
        self.assertEqual(int(re.search(r"bytes=(\d+)", line).group(1)),
                         len("200x60 tty=TrueTrue\r\n") + 3 * len("\x1b[?2026hA\x1b[?2026l"))

    def test_the_size_is_the_terminal_s(self):
        script = "import os; os.write(1, b'\\x1b[?2026h' * os.get_terminal_size(0).columns)"
        for size, frames in (("7x3", 7), ("1x1", 1)):
            with self.subTest(size):
                status, out, _ = run("--size", size, "--", sys.executable, "-c", script)
                self.assertIn(" frames=%d " % frames, out)

    def test_no_report_and_a_timeout(self):
        status, out, _ = run("--size", "80x24", "--timeout", "0.3", "--", sys.executable, "-c",
                             "import time; time.sleep(30)")
        self.assertEqual(status, 0)
        self.assertRegex(out, r"^status=timeout wall=0\.[3-9]\d* .* frames=0 shown=-1 dropped=-1\n$")

    def test_killed_by_a_signal(self):
        status, out, _ = run("--size", "80x24", "--", sys.executable, "-c", "import os; os.kill(os.getpid(), 9)")
        self.assertTrue(out.startswith("status=-9 "), out)

    def test_what_cannot_run(self):
        self.assertEqual(run("--size", "80x24", "--", "/nonexistent/player")[:2], (1, ""))
        for size in ("80", "0x24", "80x24x2"):
            with self.subTest(size), self.assertRaises(SystemExit) as exit, redirect_stderr(io.StringIO()):
                pty_play.main(["--size", size, "--", "true"])
            self.assertEqual(exit.exception.code, 2)


if __name__ == "__main__":
    unittest.main()
