#!/usr/bin/env python3
"""The Windows console program's text in a console window, checked from outside.

Wine gives a program a console when its standard streams are a terminal, so
the program runs here on a pseudo-terminal: text written to a console must
show as the characters of the text, whatever --encoding asks for (the bytes
as asked are for files and pipes only). For each case the terminal's output,
without the console's control sequences, line by line without the trailing
blanks a console clears instead of writing, must equal the code page 1252
text the same conversion writes to a file, decoded.

    check_console.py --cli build/win64/glyphwright-cli.exe --picture PHOTO --work DIR

Exit status 0 when every case agrees, 1 otherwise.
"""
import argparse
import fcntl
import os
import re
import select
import shutil
import struct
import subprocess
import sys
import termios
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
# The project's Wine environment, then the program with the arguments given.
WINE = ["bash", "-c", '. "$0/scripts/wine-env.sh" && exec "$WINELOADER" "$@"', str(REPO)]
# Escape sequences (cursor, erase, modes) and the carriage returns of a terminal.
CONTROL = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07|\r")
TIMEOUT_S = 120


def run_on_terminal(command, cwd):
    """Runs command with a pseudo-terminal as its standard streams; returns
    (exit code, what it showed). Wine's services keep the terminal open after
    the program ends, so reading stops at the program's exit, not at EOF."""
    master, slave = os.openpty()
    # Wide enough that no line of the text wraps.
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 200, 400, 0, 0))
    process = subprocess.Popen(command, cwd=cwd, stdin=slave, stdout=slave, stderr=slave, close_fds=True)
    os.close(slave)
    shown = bytearray()
    deadline = time.monotonic() + TIMEOUT_S
    try:
        while True:
            ready, _, _ = select.select([master], [], [], 0.1)
            if ready:
                try:
                    chunk = os.read(master, 65536)
                except OSError:  # every writer has closed the terminal
                    chunk = b""
                if not chunk and process.poll() is not None:
                    break
                shown += chunk
            elif process.poll() is not None:
                break
            if time.monotonic() > deadline:
                process.kill()
                raise SystemExit("check_console: %s did not end in %d s" % (command[-1], TIMEOUT_S))
    finally:
        os.close(master)
    return process.wait(), bytes(shown)


def shown_lines(shown):
    text = CONTROL.sub(b"", shown).decode("utf-8", errors="replace")
    lines = [line.rstrip(" ") for line in text.split("\n")]
    while lines and not lines[-1]:
        lines.pop()
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--picture", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    work = Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    picture = work / ("picture" + Path(args.picture).suffix)
    shutil.copyfile(args.picture, picture)
    cli = str(Path(args.cli).resolve())

    # The text as a file gets it: code page 1252, CR LF.
    written = subprocess.run(WINE + [cli, "convert", picture.name, "--output", "art.txt"], cwd=work,
                             capture_output=True, timeout=TIMEOUT_S)
    if written.returncode != 0:
        raise SystemExit("check_console: the conversion to a file failed: %s" % written.stderr.decode(errors="replace"))
    expected = [line.rstrip(" ") for line in (work / "art.txt").read_bytes().decode("cp1252").split("\r\n")]
    while expected and not expected[-1]:
        expected.pop()
    if all(ord(c) < 128 for line in expected for c in line):
        raise SystemExit("check_console: the picture gives no character outside ASCII; it shows nothing")

    failures = 0
    for options in ([], ["--encoding", "utf-8", "--newline", "lf"], ["--encoding", "cp1252"]):
        code, shown = run_on_terminal(WINE + [cli, "convert", picture.name] + options, work)
        lines = shown_lines(shown)
        label = " ".join(["convert"] + options)
        if code != 0:
            print("%s: exit code %d: %r" % (label, code, shown[:400]))
            failures += 1
        elif lines != expected:
            first = next((i for i, (a, b) in enumerate(zip(lines, expected)) if a != b), min(len(lines), len(expected)))
            print("%s: the terminal shows other text (%d lines, %d expected); first difference at line %d:\n"
                  "  shown    %r\n  expected %r" % (label, len(lines), len(expected), first + 1,
                                                   lines[first] if first < len(lines) else None,
                                                   expected[first] if first < len(expected) else None))
            failures += 1
        else:
            print("%s: the terminal shows the text (%d lines)" % (label, len(lines)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
