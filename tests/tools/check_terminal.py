#!/usr/bin/env python3
"""`glyphwright-cli convert` on a terminal, checked from outside: on a
pseudo-terminal of a known size, without options, the text fits the window
(no line wider than its columns, no more lines than its rows less one), has
no U+FFFD, and is colored as --color auto says (with block elements when a
cell takes two colors); --full-size, --columns and
--charset override; a picture smaller than the window keeps its full size;
a terminal that says no size gets the full size. Each terminal run is held
to the bytes of a pipe given the same choices as options. Into a pipe or
--output the defaults are those of a file: full size, every code.

    check_terminal.py --cli build/native/glyphwright-cli --work DIR

Exit status 0 when all hold, 1 otherwise.
"""
import argparse
import math
import os
import re
import shutil
import sys
import unicodedata
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
import gwtools  # noqa: E402

FAILURES = []
SGR = re.compile(r"\x1b\[[0-9;]*m")


def check(condition, message):
    if not condition:
        FAILURES.append(message)
        print("FAIL: " + message)


def ring_picture(width, height):
    """Rings of light and dark over two color gradients: detail in every cell
    at any size, and every kind of glyph matched at full size."""
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            ring = 128 + int(127 * math.sin(math.hypot(x - width / 3, y - height / 2) / 6))
            row += bytes((ring, 255 * x // width, 255 * y // height))
        rows.append(bytes(row))
    return gwtools.png_bytes(width, height, rows)


def display_width(line):
    return sum(0 if unicodedata.combining(c) else 2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)


# 1600 pixels make 201 cells (a multiple of 8 gets one more), 1200 make 93 rows.
BIG = (1600, 1200)
SMALL = (300, 200)  # 38 x 16 cells: fits 80 x 24 as it is
PLAIN = {"TERM": "xterm", "NO_COLOR": "1"}
TRUECOLOR = {"TERM": "xterm-256color", "COLORTERM": "truecolor"}

# label, picture, terminal (columns, rows), environment, options, the pipe's
# options that give the same bytes, whether the text must fit the window.
CASES = [
    ("80 x 24", BIG, (80, 24), PLAIN, [], ["--size", "80x23", "--charset", "printable"], True),
    ("200 x 60", BIG, (200, 60), PLAIN, [], ["--size", "200x59", "--charset", "printable"], True),
    ("200 x 60 truecolor", BIG, (200, 60), TRUECOLOR, [],
     ["--size", "200x59", "--symbols", "cp1252+blocks", "--color", "truecolor"], True),
    ("80 x 24 256 colors", BIG, (80, 24), {"TERM": "xterm-256color"}, [],
     ["--size", "80x23", "--symbols", "cp1252+blocks", "--color", "256"], True),
    ("80 x 24 256 colors, fg", BIG, (80, 24), {"TERM": "xterm-256color"}, ["--color-cells", "fg"],
     ["--size", "80x23", "--charset", "printable", "--color", "256", "--color-cells", "fg"], True),
    ("1 x 1", BIG, (1, 1), PLAIN, [], ["--size", "1x1", "--charset", "printable"], True),
    ("2 x 2", BIG, (2, 2), PLAIN, [], ["--size", "2x1", "--charset", "printable"], True),
    ("a picture that fits", SMALL, (80, 24), PLAIN, [], ["--charset", "printable"], True),
    ("--full-size", BIG, (80, 24), PLAIN, ["--full-size"], ["--charset", "printable"], False),
    ("--columns", BIG, (80, 24), PLAIN, ["--columns", "120"], ["--columns", "120", "--charset", "printable"], False),
    ("--charset all", BIG, (80, 24), PLAIN, ["--charset", "all"], ["--size", "80x23"], True),
    ("no size said", BIG, (0, 0), PLAIN, [], ["--charset", "printable"], False),
]


def check_terminal_cases(cli, pictures, base_env):
    for label, picture, (columns, rows), extra, options, pipe_options, fits in CASES:
        code, out = gwtools.run_on_terminal([cli, "convert"] + options + [pictures[picture]], dict(base_env, **extra),
                                            columns, rows)
        check(code == 0, "%s: exit %s" % (label, code))
        pipe = gwtools.run([cli, "convert"] + pipe_options + [pictures[picture]])
        check(out == pipe.out, "%s: not the bytes of convert %s into a pipe" % (label, " ".join(pipe_options)))
        text = out.decode("utf-8", errors="replace")
        if "--charset" not in options:
            check("\ufffd" not in text, "%s: U+FFFD on the terminal" % label)
        if "--color" in pipe_options:
            marker = {"truecolor": "\x1b[38;2;", "256": "\x1b[38;5;"}[pipe_options[pipe_options.index("--color") + 1]]
            check(marker in text, "%s: no %r escapes" % (label, marker))
        else:
            check("\x1b" not in text, "%s: escapes with NO_COLOR" % label)
        lines = SGR.sub("", text).split("\n")[:-1]
        if fits:
            widest = max(display_width(line) for line in lines)
            check(widest <= columns, "%s: a line %d wide" % (label, widest))
            check(len(lines) <= max(1, rows - 1), "%s: %d lines" % (label, len(lines)))


def check_files_and_pipes(cli, pictures, base_env, work):
    big = pictures[BIG]
    pipe = gwtools.run([cli, "convert", big]).out
    lines = pipe.decode("utf-8").split("\n")[:-1]
    check(len(lines) == 93 and all(len(line) == 201 for line in lines), "pipe: not the full size of 201 x 93")
    check("\ufffd" in pipe.decode("utf-8"), "pipe: every code (U+FFFD), or the picture proves nothing")
    for options in (["--charset", "all"], ["--full-size"]):
        check(gwtools.run([cli, "convert"] + options + [big]).out == pipe, "pipe: %s changes the bytes" % options)
    # A file named on a terminal gets the bytes of a pipe.
    out_file = work / "on-terminal.txt"
    code, shown = gwtools.run_on_terminal([cli, "convert", "--output", out_file, big], dict(base_env, **PLAIN), 80, 24)
    check(code == 0 and shown == b"", "--output on a terminal: exit %s, %d bytes shown" % (code, len(shown)))
    check(out_file.read_bytes() == pipe, "--output on a terminal: not the bytes of a pipe")
    bad = gwtools.run([cli, "convert", "--full-size", "--size", "80x23", big])
    check(bad.code == 2 and bad.out == b"" and b"--full-size" in bad.err, "--full-size with --size: not refused")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    work = Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    cli = str(Path(args.cli).resolve())
    pictures = {}
    for size in (BIG, SMALL):
        path = work / ("rings-%dx%d.png" % size)
        path.write_bytes(ring_picture(*size))
        pictures[size] = str(path)
    base_env = {k: v for k, v in os.environ.items() if k not in ("NO_COLOR", "COLORTERM", "TERM")}
    check_terminal_cases(cli, pictures, base_env)
    check_files_and_pipes(cli, pictures, base_env, work)
    print("check_terminal: %d failed" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
