#!/usr/bin/env python3
"""The shareable forms of `glyphwright-cli convert`, checked from outside:

  --format png   decoded (pngtopam), it equals the glyph masks of the chosen
                 codes laid out cell by cell, rebuilt here from the text and
                 `glyphwright-cli masks` (plain and inverted, --cell-scale 1 and 3);
  --format html  parsed (html.parser, tests/tools/html_text.py), its <pre>
                 gives back exactly the UTF-8 text of the same conversion;
  --symbols      with sets beyond code page 1252: the UTF-8 text holds only
                 characters of the set, its PNG is their masks (`masks
                 --symbols`), its page its text, and in colour (fgbg and fg)
                 the characters between the escapes are of the set too.

    check_formats.py --cli build/native/glyphwright-cli --picture PHOTO --work DIR

Exit status 0 when all agree, 1 otherwise, 77 (skipped) without pngtopam.
"""
import argparse
import re
import shutil
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
import gwtools  # noqa: E402


def run(command):
    result = gwtools.run(command, timeout=300)
    if result.code != 0:
        raise SystemExit("%s failed (%s): %s" % (" ".join(command), result.code, result.err.decode(errors="replace")))
    return result.out


def read_grey(data):
    """(width, height, grey bytes) of the PNM picture pngtopam writes."""
    width, height, rgb = gwtools.read_pnm(data)
    return width, height, rgb[0::3]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--picture", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    if not shutil.which("pngtopam"):
        print("check_formats: pngtopam (netpbm) is missing - skipped")
        return 77
    work = Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    masks = run([args.cli, "masks"]).decode().split("\n")
    failed = 0
    for extra in ([], ["--invert"]):
        base = [args.cli, "convert", "--columns", "37"] + extra
        codes = run(base + ["--encoding", "cp1252", "--newline", "crlf", args.picture])
        rows = codes.split(b"\r\n")[:-1]
        for scale in (1, 3):
            out = work / ("art-%d%s.png" % (scale, "-inverted" if extra else ""))
            run(base + ["--format", "png", "--cell-scale", str(scale), "--output", str(out), args.picture])
            width, height, grey = read_grey(run(["pngtopam", str(out)]))
            ink, paper = (255, 0) if extra else (0, 255)
            expected = bytearray()
            for row in rows:
                for y in range(13 * scale):
                    for code in row:
                        bits = masks[code - 1]
                        for x in range(8 * scale):
                            expected.append(ink if bits[(y // scale) * 8 + x // scale] == "1" else paper)
            same = (width, height) == (8 * scale * len(rows[0]), 13 * scale * len(rows)) and bytes(expected) == grey
            failed += not same
            print("%-4s png %s, cell scale %d: %dx%d, the masks of the chosen codes" % (
                "ok" if same else "FAIL", "inverted" if extra else "plain", scale, width, height))
        utf8 = run(base + ["--encoding", "utf-8", "--newline", "lf", args.picture])
        page = work / ("art%s.html" % ("-inverted" if extra else ""))
        run(base + ["--format", "html", "--output", str(page), args.picture])
        parsed = run([sys.executable, str(Path(__file__).resolve().parent / "html_text.py"), str(page)])
        same = parsed == utf8
        failed += not same
        print("%-4s html %s: the page's text is the UTF-8 text (%d bytes)" % (
            "ok" if same else "FAIL", "inverted" if extra else "plain", len(utf8)))
    for symbols in ("ascii+blocks+braille", "box+geometric-ascii", "blocks"):
        failed += check_symbols(args, work, symbols)
    print("%d failed" % failed)
    return 0 if failed == 0 else 1


def check_symbols(args, work, symbols):
    masks = {}
    for line in run([args.cli, "masks", "--symbols", symbols]).decode().splitlines():
        name, bits = line.split(" ")
        masks[chr(int(name[2:], 16))] = bits
    base = [args.cli, "convert", "--columns", "41", "--symbols", symbols]
    text = run(base + ["--newline", "lf", args.picture]).decode("utf-8")
    rows = text.split("\n")[:-1]
    problems = []
    strangers = set(text) - set(masks) - {"\n"}
    if strangers:
        problems.append("characters outside the set: %r" % sorted(strangers)[:5])
    out = work / ("symbols-%s.png" % symbols)
    run(base + ["--format", "png", "--output", str(out), args.picture])
    width, height, grey = read_grey(run(["pngtopam", str(out)]))
    expected = bytearray()
    for row in rows:
        for y in range(13):
            for character in row:
                bits = masks.get(character, "0" * 104)
                expected += bytes(0 if bits[y * 8 + x] == "1" else 255 for x in range(8))
    if (width, height) != (8 * len(rows[0]), 13 * len(rows)) or bytes(expected) != grey:
        problems.append("the PNG is not the masks of the text's characters")
    page = work / ("symbols-%s.html" % symbols)
    run(base + ["--format", "html", "--output", str(page), args.picture])
    if run([sys.executable, str(Path(__file__).resolve().parent / "html_text.py"), str(page)]).decode() != text:
        problems.append("the page's text is not the text")
    for cells in ("fgbg", "fg"):
        colored = run(base + ["--color", "truecolor", "--color-cells", cells, "--newline", "lf", args.picture])
        shown = re.sub(r"\x1b\[[0-9;]*m", "", colored.decode("utf-8"))
        if set(shown) - set(masks) - {"\n"} or len(shown.split("\n")) != len(text.split("\n")):
            problems.append("the %s colour text is not cells of the set" % cells)
    print("%-4s --symbols %s: %d characters of the set, UTF-8 text, PNG, HTML, colour%s" % (
        "FAIL" if problems else "ok", symbols, len(masks), ": " + "; ".join(problems) if problems else ""))
    return bool(problems)


if __name__ == "__main__":
    sys.exit(main())
