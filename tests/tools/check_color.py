#!/usr/bin/env python3
"""`glyphwright-cli convert --color` checked from outside:

  - a picture of flat color blocks aligned to the cells gives exactly the
    blocks' colors in truecolor, and the palette's nearest (OKLab, worked out
    here in floating point) with 256 and 16 colors: in the text's escapes, the
    HTML page's spans and the PNG's pixels, for --color-cells fgbg and fg;
  - --color auto colors a pseudo-terminal as TERM and COLORTERM say, and
    gives no escape with NO_COLOR, TERM=dumb, or a pipe; --color none is the
    bytes without the option;
  - with fg the characters are those of the black-and-white conversion;
  - one-pixel, smaller-than-a-cell, transparent and grey pictures convert in
    every mode and format.

    check_color.py --cli build/native/glyphwright-cli --work DIR [--photo PHOTO]

Exit status 0 when all hold, 1 otherwise, 77 (skipped) without pngtopam.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
from html.parser import HTMLParser
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
import gwtools  # noqa: E402

FAILURES = []


def check(condition, message):
    if not condition:
        FAILURES.append(message)
        print("FAIL: " + message)


# --- the palettes and OKLab, independently of the program -------------------
STANDARD16 = [(0, 0, 0), (205, 0, 0), (0, 205, 0), (205, 205, 0), (0, 0, 238), (205, 0, 205), (0, 205, 205),
              (229, 229, 229), (127, 127, 127), (255, 0, 0), (0, 255, 0), (255, 255, 0), (92, 92, 255),
              (255, 0, 255), (0, 255, 255), (255, 255, 255)]
LEVELS = [0, 95, 135, 175, 215, 255]
XTERM = STANDARD16 + [(LEVELS[i // 36], LEVELS[i // 6 % 6], LEVELS[i % 6]) for i in range(216)] + \
    [(8 + 10 * i,) * 3 for i in range(24)]


def oklab(rgb):
    def linear(c):
        s = c / 255
        return s / 12.92 if s <= 0.04045 else ((s + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    l = (0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b) ** (1 / 3)
    m = (0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b) ** (1 / 3)
    s = (0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b) ** (1 / 3)
    return (0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s)


def nearest(rgb, entries):
    """The nearest entry, and whether the runner-up is clearly farther."""
    lab = oklab(rgb)
    ranked = sorted(entries, key=lambda e: sum((p - q) ** 2 for p, q in zip(lab, oklab(XTERM[e]))))
    d = [sum((p - q) ** 2 for p, q in zip(lab, oklab(XTERM[e]))) ** 0.5 for e in ranked[:2]]
    return ranked[0], d[1] - d[0] > 1e-3


# --- reading the program's output --------------------------------------------
SGR = re.compile(r"\x1b\[([0-9;]*)m")


def sgr_cells(text):
    """Rows of (character, foreground, background) from ANSI text; colors as
    ('rgb', r, g, b), ('entry', n) or None; checks each line ends in a reset
    and that no other escape occurs."""
    rows = []
    for line in text.split("\n")[:-1]:
        check(line.endswith("\x1b[0m"), "a line does not end with a reset: %r" % line[-20:])
        fg = bg = None
        cells = []
        at = 0
        while at < len(line):
            match = SGR.match(line, at)
            if match:
                params = [int(p) for p in match.group(1).split(";")] if match.group(1) else [0]
                i = 0
                while i < len(params):
                    p = params[i]
                    if p == 0:
                        fg = bg = None
                    elif p in (38, 48):
                        value = ("rgb",) + tuple(params[i + 2:i + 5]) if params[i + 1] == 2 else ("entry", params[i + 2])
                        i += 4 if params[i + 1] == 2 else 2
                        fg, bg = (value, bg) if p == 38 else (fg, value)
                    elif 30 <= p <= 37 or 90 <= p <= 97:
                        fg = ("entry", p - 30 if p < 90 else p - 90 + 8)
                    elif 40 <= p <= 47 or 100 <= p <= 107:
                        bg = ("entry", p - 40 if p < 100 else p - 100 + 8)
                    else:
                        check(False, "unexpected SGR parameter %d" % p)
                    i += 1
                at = match.end()
                continue
            check(line[at] != "\x1b", "an escape other than SGR: %r" % line[at:at + 8])
            cells.append((line[at], fg, bg))
            at += 1
        rows.append(cells)
    return rows


class SpanCells(HTMLParser):
    """Rows of (character, color, background) from the page's <pre>, styles as '#rrggbb' or None."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.in_pre = False
        self.at_start = False
        self.style = {}
        self.rows = [[]]

    def handle_starttag(self, tag, attrs):
        if tag == "pre":
            self.in_pre = True
            self.at_start = True  # HTML drops a newline right after <pre>
        elif tag == "span" and self.in_pre:
            self.style = dict(part.split(":") for part in dict(attrs)["style"].split(";"))

    def handle_endtag(self, tag):
        if tag == "span":
            self.style = {}
        elif tag == "pre":
            self.in_pre = False

    def handle_data(self, data):
        if not self.in_pre:
            return
        if self.at_start and data.startswith("\n"):
            data = data[1:]
        self.at_start = False
        for ch in data:
            if ch == "\n":
                self.rows.append([])
            else:
                self.rows[-1].append((ch, self.style.get("color"), self.style.get("background")))


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, timeout=300, **kwargs)


def on_terminal(command, env):
    """Standard output of `command` run on a pseudo-terminal that says no size."""
    return gwtools.run_on_terminal(command, env)[1]


# --- the checks ----------------------------------------------------------------
# Flat blocks of 4 x 3 cells, chosen away from palette ties; the picture is
# 32 x 39, so a fifth column and a fourth row of cells lie outside it.
BLOCKS = [[(200, 30, 20), (10, 20, 90), (250, 240, 200), (0, 0, 0)],
          [(255, 255, 255), (40, 160, 60), (120, 0, 140), (90, 90, 90)],
          [(230, 200, 0), (0, 120, 200), (160, 80, 40), (20, 200, 190)]]


def block_picture():
    rows = []
    for y in range(39):
        rows.append(b"".join(bytes(BLOCKS[y // 13][x // 8]) for x in range(32)))
    return gwtools.png_bytes(32, 39, rows)


def expected_color(rgb, mode):
    if mode == "truecolor":
        return rgb
    entry, clear = nearest(rgb, range(16, 256) if mode == "256" else range(16))
    check(clear, "block color %s is a near tie in %s colors: choose another" % (rgb, mode))
    return XTERM[entry]


def shown(value):
    if value is None:
        return None
    return tuple(value[1:]) if value[0] == "rgb" else XTERM[value[1]]


def check_blocks(cli, work):
    picture = work / "blocks.png"
    picture.write_bytes(block_picture())
    for mode in ("truecolor", "256", "16"):
        for cells in ("fgbg", "fg"):
            label = "%s %s" % (mode, cells)
            base = [cli, "convert", "--color", mode, "--color-cells", cells]
            result = run(base + [str(picture)])
            check(result.returncode == 0, label + ": exit %d" % result.returncode)
            rows = sgr_cells(result.stdout.decode())
            check(len(rows) == 4 and all(len(r) == 5 for r in rows), label + ": not 4 rows of 5 cells")
            for cy, block_row in enumerate(BLOCKS):
                for cx, rgb in enumerate(block_row):
                    want = expected_color(rgb, mode)
                    _, fg, bg = rows[cy][cx]
                    check(shown(fg) == want, "%s: text cell %d,%d foreground %s, not %s" % (label, cx, cy, shown(fg), want))
                    check(shown(bg) == (want if cells == "fgbg" else None),
                          "%s: text cell %d,%d background %s" % (label, cx, cy, shown(bg)))
            outside = [cell for cell in rows[3]] + [row[4] for row in rows[:3]]
            check(all(fg is None and bg is None for _, fg, bg in outside), label + ": a cell outside has a color")
            if mode == "256" and cells == "fgbg":
                check(all(v[1][0] == "entry" for r in rows for v in r if v[1]), label + ": not palette entries")

            page = work / ("blocks-%s-%s.html" % (mode, cells))
            result = run(base + ["--format", "html", "--output", str(page), str(picture)])
            check(result.returncode == 0, label + " html: exit %d" % result.returncode)
            parser = SpanCells()
            parser.feed(page.read_text(encoding="utf-8"))
            for cy, block_row in enumerate(BLOCKS):
                for cx, rgb in enumerate(block_row):
                    want = "#%02x%02x%02x" % expected_color(rgb, mode)
                    _, color, background = parser.rows[cy][cx]
                    check(color == want and background == (want if cells == "fgbg" else None),
                          "%s html: cell %d,%d %s on %s, not %s" % (label, cx, cy, color, background, want))
            text_chars = "".join(c for row in rows for c, _, _ in row)
            html_chars = "".join(c for row in parser.rows[:4] for c, _, _ in row)
            check(text_chars == html_chars, label + ": the page's characters are not the text's")

            out = work / ("blocks-%s-%s.png" % (mode, cells))
            result = run(base + ["--format", "png", "--output", str(out), str(picture)])
            check(result.returncode == 0, label + " png: exit %d" % result.returncode)
            width, height, rgb_bytes = gwtools.read_pnm(run(["pngtopam", str(out)]).stdout)
            check((width, height) == (40, 52), label + " png: %d x %d" % (width, height))
            for cy, block_row in enumerate(BLOCKS):
                for cx, rgb in enumerate(block_row):
                    want = expected_color(rgb, mode)
                    seen = set()
                    for y in range(cy * 13, cy * 13 + 13):
                        for x in range(cx * 8, cx * 8 + 8):
                            i = 3 * (y * width + x)
                            seen.add(tuple(rgb_bytes[i:i + 3]))
                    allowed = {want} if cells == "fgbg" else {want, (255, 255, 255)}
                    check(seen <= allowed and (want in seen or cells == "fg"),
                          "%s png: cell %d,%d shows %s, not %s" % (label, cx, cy, sorted(seen), want))


def check_auto(cli, work, photo):
    picture = str(work / "blocks.png")
    plain = run([cli, "convert", picture]).stdout
    check(b"\x1b" not in plain, "auto into a pipe wrote escapes")
    check(run([cli, "convert", "--color", "none", picture]).stdout == plain, "--color none differs from a pipe's bytes")
    base_env = {k: v for k, v in os.environ.items() if k not in ("NO_COLOR", "COLORTERM", "TERM")}
    cases = [
        ("truecolor terminal", {"TERM": "xterm-256color", "COLORTERM": "truecolor"}, "38;2;"),
        ("256-color terminal", {"TERM": "xterm-256color"}, "38;5;"),
        ("16-color terminal", {"TERM": "xterm"}, "[3"),
        ("NO_COLOR", {"TERM": "xterm-256color", "COLORTERM": "truecolor", "NO_COLOR": "1"}, None),
        ("TERM=dumb", {"TERM": "dumb", "COLORTERM": "truecolor"}, None),
    ]
    # A terminal's text keeps to the printable characters.
    plain_printable = run([cli, "convert", "--charset", "printable", picture]).stdout
    for label, extra, marker in cases:
        out = on_terminal([cli, "convert", picture], dict(base_env, **extra))
        if marker is None:
            check(out == plain_printable, "auto with %s: not the plain bytes" % label)
        else:
            check(marker.encode() in out and out.endswith(b"\x1b[0m\n"), "auto on a %s: no %r escapes" % (label, marker))
    # A file given by name is not the terminal.
    out_file = work / "auto.txt"
    on_terminal([cli, "convert", "--output", str(out_file), picture],
                dict(base_env, TERM="xterm-256color", COLORTERM="truecolor"))
    check(out_file.read_bytes() == plain, "auto with --output on a terminal colored the file")

    if photo:
        none = run([cli, "convert", "--columns", "60", "--color", "none", photo]).stdout.decode()
        for extra in ([], ["--invert"], ["--threshold", "auto", "--charset", "ascii"]):
            colored = run([cli, "convert", "--columns", "60", "--color", "truecolor", "--color-cells", "fg"] + extra +
                          [photo]).stdout.decode()
            none = run([cli, "convert", "--columns", "60", "--color", "none"] + extra + [photo]).stdout.decode()
            check(SGR.sub("", colored) == none, "fg %s: the characters are not those without color" % extra)


def check_odd_pictures(cli, work):
    png = gwtools.png_bytes
    pictures = {
        "one pixel": png(1, 1, [bytes([10, 200, 30])]),
        "smaller than a cell": png(5, 3, [bytes(sum(([40 * x, 255 - 40 * x, 90] for x in range(5)), []))] * 3),
        "transparent": png(9, 14, [bytes([200, 0, 0, 0, 0, 0, 255, 128] * 4 + [0, 0, 0, 0])] * 14, 4, 6),
        "grey": png(17, 27, [bytes(range(y, y + 17)) for y in range(27)], 1, 0),
    }
    for name, data in pictures.items():
        path = work / (name.replace(" ", "-") + ".png")
        path.write_bytes(data)
        for mode in ("truecolor", "256", "16"):
            for cells in ("fgbg", "fg"):
                for fmt in ("text", "html", "png"):
                    out = work / ("odd.%s" % fmt)
                    result = run([cli, "convert", "--color", mode, "--color-cells", cells, "--format", fmt,
                                  "--output", str(out), str(path)])
                    check(result.returncode == 0 and out.stat().st_size > 0,
                          "%s, %s %s %s: exit %d %s" % (name, mode, cells, fmt, result.returncode,
                                                        result.stderr.decode(errors="replace").strip()))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--photo", default="")
    args = parser.parse_args()
    if not shutil.which("pngtopam"):
        print("check_color: pngtopam (netpbm) is missing - skipped")
        return 77
    work = Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    cli = str(Path(args.cli).resolve())
    photo = args.photo if args.photo and Path(args.photo).exists() else ""
    check_blocks(cli, work)
    check_auto(cli, work, photo)
    check_odd_pictures(cli, work)
    print("check_color: %d failed" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
