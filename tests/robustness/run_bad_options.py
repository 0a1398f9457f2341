#!/usr/bin/env python3
"""Wrong, missing, repeated and extreme options of `glyphwright-cli convert`
and `preview`, and bad glyph faces (native build): each gives exit code 2
(1 for a face or a file that cannot be used), one clear line on standard
error, and writes nothing.

    run_bad_options.py --cli build/native/glyphwright-cli --work DIR
    run_bad_options.py --cli build/win64/glyphwright-cli.exe --wine-run scripts/wine-run.sh --work DIR

Exit status 0 when every case passes, 1 otherwise.
"""
import argparse
import os
import shutil
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tools"))
import gwtools  # noqa: E402

# (name, arguments, exit code, words the message must hold). PIC is a good
# picture, OUT a file in the work folder that must not be written, DIR the
# work folder's "out" folder.
CASES = [
    ("unknown option", ["convert", "--colums", "80", "PIC"], 2, "unknown option '--colums'"),
    ("threshold not a number", ["convert", "--threshold", "dark", "PIC"], 2, "--threshold must be"),
    ("threshold negative", ["convert", "--threshold", "-1", "PIC"], 2, "--threshold must be"),
    ("threshold too high", ["convert", "--threshold", "734", "PIC"], 2, "--threshold must be"),
    ("threshold missing", ["convert", "PIC", "--threshold"], 2, "--threshold needs a value"),
    ("threshold twice", ["convert", "--threshold", "1", "--threshold", "2", "PIC"], 2, "more than once"),
    ("columns zero", ["convert", "--columns", "0", "PIC"], 2, "--columns must be"),
    ("columns negative", ["convert", "--columns", "-5", "PIC"], 2, "--columns must be"),
    ("columns absurd", ["convert", "--columns", "32768", "PIC"], 2, "--columns must be"),
    ("columns huge", ["convert", "--columns", "99999999999999999999", "PIC"], 2, "--columns must be"),
    ("columns not a number", ["convert", "--columns", "80.5", "PIC"], 2, "--columns must be"),
    ("rows zero", ["convert", "--rows", "0", "PIC"], 2, "--rows must be"),
    ("size without x", ["convert", "--size", "80", "PIC"], 2, "--size must be"),
    ("size zero", ["convert", "--size", "0x40", "PIC"], 2, "--size must be"),
    ("size absurd", ["convert", "--size", "80x40000", "PIC"], 2, "--size must be"),
    ("size and columns", ["convert", "--size", "80x40", "--columns", "80", "PIC"], 2, "--size cannot"),
    ("full size and rows", ["convert", "--full-size", "--rows", "40", "PIC"], 2, "--full-size cannot"),
    ("charset unknown", ["convert", "--charset", "latin", "PIC"], 2, "--charset must be one of"),
    ("symbols unknown class", ["convert", "--symbols", "ascii+emoji", "PIC"], 2, "'emoji' is not a class"),
    ("symbols in capitals", ["convert", "--symbols", "ASCII", "PIC"], 2, "'ASCII' is not a class"),
    ("symbols sign doubled", ["convert", "--symbols", "ascii++blocks", "PIC"], 2, "classes joined by + or -"),
    ("symbols sign last", ["convert", "--symbols", "ascii-", "PIC"], 2, "classes joined by + or -"),
    ("symbols empty", ["convert", "--symbols", "", "PIC"], 2, "--symbols needs a value"),
    ("symbols leave nothing", ["convert", "--symbols", "blocks-blocks", "PIC"], 2, "leaves no character"),
    ("symbols and charset", ["convert", "--symbols", "ascii", "--charset", "ascii", "PIC"], 2, "exclude each other"),
    ("symbols and chars", ["convert", "--symbols", "ascii", "--chars", "ab", "PIC"], 2, "exclude each other"),
    ("chars control character", ["convert", "--chars", "a\tb", "PIC"], 2, "U+0009 is a control character"),
    ("symbols in cp1252", ["convert", "--symbols", "ascii+blocks", "--encoding", "cp1252", "PIC"], 2,
     "--encoding cp1252 cannot write U+2580"),
    ("masks unknown class", ["masks", "--symbols", "latin"], 2, "'latin' is not a class"),
    ("masks symbols and chars", ["masks", "--symbols", "ascii", "--chars", "a"], 2, "exclude each other"),
    ("encoding unknown", ["convert", "--encoding", "latin1", "PIC"], 2, "--encoding must be one of"),
    ("newline unknown", ["convert", "--newline", "cr", "PIC"], 2, "--newline must be one of"),
    ("format unknown", ["convert", "--format", "jpeg", "PIC"], 2, "--format must be one of"),
    ("cell scale without png", ["convert", "--cell-scale", "2", "PIC"], 2, "--cell-scale needs --format png"),
    ("cell scale zero", ["convert", "--format", "png", "--cell-scale", "0", "--output", "OUT", "PIC"], 2, "--cell-scale must be"),
    ("cell scale too large", ["convert", "--format", "png", "--cell-scale", "17", "--output", "OUT", "PIC"], 2, "--cell-scale must be"),
    ("encoding with html", ["convert", "--format", "html", "--encoding", "cp1252", "PIC"], 2, "for --format text only"),
    ("newline with png", ["convert", "--format", "png", "--newline", "lf", "--output", "OUT", "PIC"], 2, "for --format text only"),
    ("color unknown", ["convert", "--color", "yes", "PIC"], 2, "--color must be one of none, 16, 256, truecolor, auto"),
    ("color empty", ["convert", "--color", "", "PIC"], 2, "--color needs a value"),
    ("color in capitals", ["convert", "--color", "TrueColor", "PIC"], 2, "--color must be one of"),
    ("color missing", ["convert", "PIC", "--color"], 2, "--color needs a value"),
    ("color twice", ["convert", "--color", "16", "--color", "256", "PIC"], 2, "more than once"),
    ("color cells unknown", ["convert", "--color-cells", "bg", "PIC"], 2, "--color-cells must be one of fg, fgbg"),
    ("color cells missing", ["convert", "PIC", "--color-cells"], 2, "--color-cells needs a value"),
    ("color for preview", ["preview", "--color", "256", "PIC", "OUT"], 2, "unknown option '--color'"),
    ("jobs zero", ["convert", "--jobs", "0", "--output-dir", "DIR", "PIC"], 2, "--jobs must be"),
    ("jobs absurd", ["convert", "--jobs", "100000", "--output-dir", "DIR", "PIC"], 2, "--jobs must be"),
    ("no picture", ["convert", "--columns", "80"], 2, "expected a picture"),
    ("two pictures without a folder", ["convert", "PIC", "PIC2"], 2, "several pictures need --output-dir"),
    ("output and output-dir", ["convert", "--output", "OUT", "--output-dir", "DIR", "PIC"], 2, "exclude each other"),
    ("standard input twice", ["convert", "--output-dir", "DIR", "-", "-"], 2, "standard input (-) can be read only once"),
    ("same name twice", ["convert", "--output-dir", "DIR", "PIC", "SUB/PIC"], 2, "would both be written"),
    ("output folder is a file", ["convert", "--output-dir", "FILE", "PIC"], 2, "is not a folder"),
    ("result over its picture", ["convert", "--output-dir", "WORK", "--format", "png", "PNGPIC"], 2, "would replace the picture"),
    ("preview size zero", ["preview", "--columns", "0", "PIC", "OUT"], 2, "--columns must be"),
    ("preview unknown option", ["preview", "--charset", "ascii", "PIC", "OUT"], 2, "unknown option '--charset'"),
    ("preview one file", ["preview", "PIC"], 2, "expected 2 file arguments"),
    ("empty standard input", ["convert", "--output", "OUT", "-"], 1, "standard input is empty"),
    ("unwritable output", ["convert", "--output", "MISSING/out.txt", "PIC"], 1, "cannot write"),
]

NATIVE_CASES = [
    ("font missing", ["convert", "--font", "No Such Face 12345", "--output", "OUT", "PIC"], 1, "No Such Face 12345"),
    ("font not monospace", ["masks", "--font", "DejaVu Sans"], 1, "monospace"),
    ("font file damaged", ["convert", "--font", "BADFONT", "--output", "OUT", "PIC"], 1, "BADFONT"),
    ("font file of text", ["convert", "--font", "FILE", "--output", "OUT", "PIC"], 1, "FILE"),
    ("font missing file", ["masks", "--font", "WORK/none.ttf"], 1, "none.ttf"),
    # The Windows build reads its arguments in the ANSI code page: UTF-8 ones only natively.
    ("chars not UTF-8", ["convert", "--chars", "a\udcffb", "PIC"], 2, "--chars must be UTF-8 text"),
    ("chars the face lacks", ["convert", "--chars", "a\u6f22", "--output", "OUT", "PIC"], 2,
     "the glyph face has no glyph for U+6F22"),
    ("chars the face lacks, masks", ["masks", "--chars", "\u6f22"], 2, "no glyph for U+6F22"),
]

# The Windows build writes no animations.
WINDOWS_CASES = [
    (f"format {kind} on Windows", ["convert", "--format", kind, "PIC"], 2, f"--format {kind} is not available")
    for kind in ("cast", "gif")
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--wine-run")
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    native = args.wine_run is None
    work = Path(args.work).resolve()
    shutil.rmtree(work, ignore_errors=True)
    (work / "sub").mkdir(parents=True)
    # A small picture in PPM-free form: a 24-bit bitmap written by hand.
    width, height = 16, 13
    row = bytes([0, 0, 0] * 8 + [255, 255, 255] * 8)
    pixels = row * height
    bmp = b"BM" + (54 + len(pixels)).to_bytes(4, "little") + b"\0\0\0\0" + (54).to_bytes(4, "little")
    bmp += (40).to_bytes(4, "little") + width.to_bytes(4, "little") + height.to_bytes(4, "little")
    bmp += (1).to_bytes(2, "little") + (24).to_bytes(2, "little") + bytes(24) + pixels
    for name in ("pic.bmp", "pic2.bmp", "sub/pic.bmp"):
        (work / name).write_bytes(bmp)
    (work / "pic.png").write_bytes(bmp)  # recognised by content; its result would be pic.png
    (work / "file.txt").write_text("not a folder\n")
    font = Path("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf")
    (work / "bad.ttf").write_bytes(font.read_bytes()[:2000] if font.exists() else b"\0\1\0\0garbage")

    def path(p):
        return gwtools.program_path(p, windows=not native)

    words = {"PIC": path(work / "pic.bmp"), "PIC2": path(work / "pic2.bmp"), "SUB/PIC": path(work / "sub" / "pic.bmp"),
             "PNGPIC": path(work / "pic.png"), "OUT": path(work / "out.txt"), "DIR": path(work / "out"),
             "FILE": path(work / "file.txt"), "WORK": path(work), "BADFONT": path(work / "bad.ttf"),
             "MISSING/out.txt": path(work / "missing" / "out.txt")}
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = "exitcode=86:" + env.get("ASAN_OPTIONS", "")
    env["UBSAN_OPTIONS"] = "exitcode=87:" + env.get("UBSAN_OPTIONS", "")
    before = sorted(p.relative_to(work) for p in work.rglob("*"))
    failed = 0
    cases = CASES + (NATIVE_CASES if native else WINDOWS_CASES)
    for name, arguments, code, expected in cases:
        command = [words.get(a, a) for a in arguments]
        prefix = [] if native else [args.wine_run]
        result = gwtools.run(prefix + [args.cli] + command, timeout=120, env=env)
        got, err = result.code, result.err.decode(errors="replace").strip()
        expected = words.get(expected, expected)
        lines = err.splitlines()
        after = sorted(p.relative_to(work) for p in work.rglob("*"))
        problems = []
        if got != code:
            problems.append("exit %s, expected %d" % (got, code))
        if len(lines) != 1 or not lines[0].startswith("glyphwright-cli ") or expected not in lines[0]:
            problems.append("message %r, expected one line with %r" % (err[:300], expected))
        if after != before:
            problems.append("wrote %s" % sorted(set(map(str, after)) - set(map(str, before))))
            for extra in set(after) - set(before):
                target = work / extra
                if target.is_dir():
                    shutil.rmtree(target, ignore_errors=True)
                elif target.exists():
                    target.unlink()
        failed += bool(problems)
        print("%-4s %-32s %s" % ("FAIL" if problems else "ok", name, "; ".join(problems) or lines[0]))
    print("%d passed, %d failed" % (len(cases) - failed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
