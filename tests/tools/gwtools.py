"""What the test scripts share: the path a Windows program under Wine is
given for a file here, one run of a command with a time limit, a run on a
pseudo-terminal of a given size, the PNM reader and a PNG writer. Imported from tests/tools, tests/robustness and the other test
scripts after

    sys.dont_write_bytecode = True  # no __pycache__ in the source tree
    sys.path.insert(0, str(REPO / "tests" / "tools"))
"""
import fcntl
import os
import struct
import subprocess
import termios
import time
import zlib
from collections import namedtuple
from pathlib import Path


def windows_path(path):
    """The file as a Windows program under Wine names it: drive Z: is the
    root, with backslashes, the form Windows itself hands a program."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def program_path(path, windows):
    """The path to give a program: its Windows form, or the absolute path."""
    return windows_path(path) if windows else str(Path(path).resolve())


# code is the exit code, or "timeout" when the time limit ended the run;
# out and err are bytes (what was written before a timeout).
Ran = namedtuple("Ran", "code out err seconds")


def run(command, timeout=600, **kwargs):
    """Runs command with its output captured and standard input empty."""
    kwargs.setdefault("stdin", subprocess.DEVNULL)
    start = time.monotonic()
    try:
        result = subprocess.run([str(c) for c in command], capture_output=True, timeout=timeout, **kwargs)
        code, out, err = result.returncode, result.stdout, result.stderr
    except subprocess.TimeoutExpired as expired:
        code, out, err = "timeout", expired.stdout or b"", expired.stderr or b""
    return Ran(code, out, err, time.monotonic() - start)


def run_on_terminal(command, env, columns=0, rows=0, timeout=300):
    """(exit code, standard output) of command with its standard output on a
    pseudo-terminal of columns x rows cells (0 x 0: one that says no size),
    line ends as the program wrote them."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
    try:
        process = subprocess.Popen([str(c) for c in command], stdin=subprocess.DEVNULL, stdout=slave,
                                   stderr=subprocess.DEVNULL, env=env)
    finally:
        os.close(slave)
    out = bytearray()
    try:
        while True:
            try:
                data = os.read(master, 65536)
            except OSError:  # EIO: every writer has closed the terminal
                break
            if not data:
                break
            out += data
    finally:
        os.close(master)
    code = process.wait(timeout=timeout)
    return code, bytes(out).replace(b"\r\n", b"\n")  # the terminal's own line discipline


def png_bytes(width, height, rows, channels=3, colour_type=2):
    """A PNG of 8-bit samples; rows is a list of bytes objects."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def pnm_header(data):
    """(kind, width, height, maxval, offset of the raster) of a P4, P5 or P6
    picture; maxval is 1 for P4."""
    fields, pos = [], 0
    needed = 3 if data[:2] == b"P4" else 4
    while len(fields) < needed:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        start = pos
        while pos < len(data) and not data[pos:pos + 1].isspace():
            pos += 1
        if start == pos:
            raise ValueError("the PNM header ends early")
        fields.append(data[start:pos])
    maxval = int(fields[3]) if needed == 4 else 1
    # A single whitespace byte comes before the raster.
    return fields[0], int(fields[1]), int(fields[2]), maxval, pos + 1


def read_pnm(data):
    """(width, height, rows of (r, g, b) bytes) from a P4, P5 or P6 picture."""
    kind, width, height, maxval, pos = pnm_header(data)
    if kind == b"P4":
        row_bytes = (width + 7) // 8
        out = bytearray()
        for y in range(height):
            row = data[pos + y * row_bytes: pos + (y + 1) * row_bytes]
            for x in range(width):
                v = 0 if row[x // 8] >> (7 - x % 8) & 1 else 255
                out += bytes((v, v, v))
        return width, height, bytes(out)
    channels = {b"P5": 1, b"P6": 3}[kind]
    sample_bytes = 2 if maxval > 255 else 1
    raw = data[pos: pos + width * height * channels * sample_bytes]
    if sample_bytes == 2:
        samples = raw[0::2]  # the high byte of each big-endian sample
        if maxval != 65535:
            raise ValueError("unexpected maxval %d" % maxval)
    elif maxval == 255:
        samples = raw
    else:  # 1, 3, 15: widening by bit replication is the same as scaling
        samples = bytes(v * 255 // maxval for v in raw)
    if channels == 1:
        samples = bytes(b for v in samples for b in (v, v, v))
    return width, height, bytes(samples)
