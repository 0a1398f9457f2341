#!/usr/bin/env python3
"""Holds two builds of glyphwright-cli to the same bytes: `masks`, `pixels` of
every picture and `convert` of every picture (or of a selection), and
`convert` of one photo at the threshold's ends and middle.

    compare_builds.py --build native build/native/glyphwright-cli
                      --build x86_64 build/win64/glyphwright-cli.exe scripts/wine-run.sh
                      --sources build/deps/src --work DIR [--convert selection]
    compare_builds.py --masks-only [--font FACE] --build ... --build ...

Each --build names a build, its program and, for a Windows build, the script
that runs it under Wine (scripts/wine-run.sh for wine64,
scripts/i686/run-i686.sh for the i686 build under emulation); without one it
runs natively. A native build writes UTF-8 and LF unless asked, so it is
given `--encoding cp1252 --newline crlf`, the Windows build's defaults.

The pictures: the library samples and their variants that compare_decodes.py
collects, and pictures made here with ImageMagick from them (JPEG of every
kind, PNG of every color type, bitmaps of 1 to 32 bits, an icon, an odd size,
a larger photo), the icons of make_icons.py (one image and several, every
depth, AND masks, alpha, PNG images, damaged directories) and the installer
icons of Debian's nsis-common. Both builds run in WORK with the same relative names, so
they also print the same. They must give the same exit codes, standard
output and files; a picture both refuse counts as the same unless it is one
that must load. --convert selection converts only a few pictures that take
the engine's paths that matter (for the slow emulated build).

--masks-only compares the glyph tables alone and draws the cells that differ;
--font FACE gives a native build that face (a Windows build takes its
prefix's: GW_MONO_FACE when the prefix was made).

Every color mode (--color 16, 256 and truecolor, --color-cells fg and fgbg)
is compared too over the converted pictures, one call of each build a mode,
and truecolor also as HTML and PNG.

Exit status 0 when all agree, 1 otherwise, 77 (skipped) without the sources.
"""
import argparse
import re
import shutil
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
import compare_decodes  # noqa: E402
import gwtools  # noqa: E402
import make_icons  # noqa: E402

PAIRS_PER_RUN = 40  # keeps the Windows command line well below its limit
# The color conversions compared: (label, options, result extension).
COLOR_RUNS = [("%s-%s" % (mode, cells), ["--color", mode, "--color-cells", cells], "txt")
              for mode in ("16", "256", "truecolor") for cells in ("fgbg", "fg")]
COLOR_RUNS += [("truecolor-html", ["--color", "truecolor", "--format", "html"], "html"),
               ("truecolor-png", ["--color", "truecolor", "--format", "png"], "png"),
               ("256-resized", ["--color", "256", "--columns", "23"], "txt")]
# name -> why the builds may differ there.
EXCEPTIONS = {}

# (name, source, ImageMagick options; the name's "FORMAT:" prefix chooses the
# writer). Formats and layouts that take other paths through the decoders
# and the system loaders than the samples do.
ORIG = "libjpeg-turbo/testimages/testorig.jpg"
PNGSUITE = "libpng/contrib/pngsuite/"
MADE = [
    ("orig-progressive.jpg", ORIG, ["-strip", "-interlace", "Plane", "-quality", "90"]),
    ("orig-gray.jpg", ORIG, ["-strip", "-colorspace", "Gray", "-quality", "85"]),
    ("orig-444.jpg", ORIG, ["-strip", "-sampling-factor", "1x1", "-quality", "95"]),
    ("orig-large.jpg", ORIG, ["-strip", "-resize", "300%", "-quality", "90"]),
    ("PNG24:orig.png", ORIG, ["-strip"]),
    ("PNG8:orig-palette.png", ORIG, ["-strip", "-colors", "64"]),
    ("orig-gray16.png", ORIG, ["-strip", "-colorspace", "Gray", "-depth", "16"]),
    ("PNG32:orig-alpha.png", ORIG, ["-strip", "-alpha", "set", "-channel", "A", "-fx", "0.25+0.75*i/w", "+channel"]),
    ("orig-odd.png", ORIG, ["-strip", "-crop", "101x37+60+50", "+repage"]),
    ("BMP3:orig-24.bmp", ORIG, ["-strip"]),
    ("BMP3:orig-8.bmp", ORIG, ["-strip", "-colors", "200", "-type", "Palette"]),
    ("BMP3:orig-4.bmp", ORIG, ["-strip", "-colors", "16", "-type", "Palette"]),
    ("BMP3:orig-1.bmp", ORIG, ["-strip", "-monochrome"]),
    ("BMP:orig-32.bmp", ORIG, ["-strip", "-alpha", "set", "-define", "bmp:format=bmp4"]),
    ("ICO:orig-32x32.ico", ORIG, ["-strip", "-resize", "32x32!"]),
    ("BMP3:basn3p08.bmp", PNGSUITE + "basn3p08.png", ["-strip", "-type", "Palette"]),
    ("basn6a08.jpg", PNGSUITE + "basn6a08.png", ["-strip", "-background", "white", "-flatten", "-quality", "90"]),
]
# --convert selection: a whole photo, a larger one, cells cut off at the
# edges, a bi-level picture, one from the system bitmap loader, 16 bits with
# transparency. Text is a function of the pixels and the masks, and every
# picture's pixels are compared.
SELECTION = ["testimages/testorig.jpg", "made/orig-large.jpg", "made/orig-odd.png", "made/orig-1.bmp",
             "made/orig-24.bmp", "pngsuite/ibasn6a16.png"]
# The installer icons of Debian's nsis-common: several images each, of 4, 8
# and 32 bits, some stored as PNG.
NSIS_ICONS = Path("/usr/share/nsis/Contrib/Graphics/Icons")
THRESHOLD_PHOTO = "testimages/testorig.jpg"
THRESHOLDS = [0, 200, 733]
MASK_LINE = re.compile(rb"^[01]{104}$")


class Build:
    def __init__(self, described, font, timeout):
        if len(described) not in (2, 3):
            raise SystemExit("compare_builds: --build takes NAME PROGRAM [RUNNER], not %s" % " ".join(described))
        self.name = described[0]
        self.program = str(Path(described[1]).resolve())
        self.runner = [str(Path(described[2]).resolve())] if len(described) == 3 else []
        self.native = not self.runner
        self.font = ["--font", font] if font and self.native else []
        self.timeout = timeout
        self.seconds = 0.0

    def run(self, args, cwd=None):
        ran = gwtools.run(self.runner + [self.program] + args, timeout=self.timeout, cwd=cwd)
        self.seconds += ran.seconds
        return ran

    def convert_args(self):
        return ["--encoding", "cp1252", "--newline", "crlf"] if self.native else []


# Conversions of the rose photo with sets beyond code page 1252, plain and in colour, and with a list of one's own.
SYMBOL_CONVERSIONS = [
    ["--symbols", "ascii+blocks+braille", "--columns", "120"],
    ["--symbols", "all+box+geometric"],
    ["--symbols", "blocks", "--columns", "100", "--color", "truecolor", "--color-cells", "fgbg"],
    ["--symbols", "braille", "--columns", "100", "--color", "256", "--color-cells", "fg"],
    # Beyond the ANSI code page the Windows build's argv comes in.
    ["--chars", " .:\u2591\u2592\u2593\u2588\u2580\u2584\u258c\u2590\u25cf\u2573", "--columns", "100"],
]


def lf(data):
    return data.replace(b"\r\n", b"\n")


def compare_masks(builds):
    """Failure count (0 or 1); draws the cells of up to 8 codes that differ."""
    tables = []
    for build in builds:
        ran = build.run(["masks"] + build.font)
        lines = lf(ran.out).split(b"\n")[:-1]
        if ran.code != 0 or len(lines) != 255 or not all(MASK_LINE.match(line) for line in lines):
            print("FAIL masks: %s gave exit %s and %d lines, not 255 lines of 104 bits: %s" % (
                build.name, ran.code, len(lines), ran.err.decode(errors="replace").strip()[:300]))
            return 1
        tables.append(lines)
    codes = [i + 1 for i, (a, b) in enumerate(zip(*tables)) if a != b]
    failed = compare_symbol_masks(builds)
    if not codes:
        print("ok   masks: 255 codes identical")
        return failed
    print("FAIL masks: %d codes differ: %s" % (len(codes), codes[:40]))
    for code in codes[:8]:
        print("     code %d (0x%02X): %s | %s" % (code, code, builds[0].name, builds[1].name))
        cells = [t[code - 1].decode().replace("0", ".").replace("1", "#") for t in tables]
        for y in range(13):
            print("       %s | %s" % tuple(c[y * 8:y * 8 + 8] for c in cells))
    return 1


# Every class beyond code page 1252: block elements and braille drawn by rule,
# box drawing and geometric shapes from the face (GDI's Unicode text output
# on Windows, FreeType natively).
SYMBOL_CLASSES = "blocks+braille+box+geometric"


def compare_symbol_masks(builds):
    """Failure count (0 or 1) of `masks --symbols SYMBOL_CLASSES`; draws up to 8 that differ."""
    tables = []
    for build in builds:
        ran = build.run(["masks", "--symbols", SYMBOL_CLASSES] + build.font)
        lines = lf(ran.out).decode(errors="replace").split("\n")[:-1]
        if ran.code != 0 or not lines:
            print("FAIL masks --symbols %s: %s gave exit %s: %s" % (
                SYMBOL_CLASSES, build.name, ran.code, ran.err.decode(errors="replace").strip()[:300]))
            return 1
        tables.append(dict(line.split(" ") for line in lines))
    if tables[0] == tables[1]:
        print("ok   masks --symbols %s: %d characters identical" % (SYMBOL_CLASSES, len(tables[0])))
        return 0
    names = sorted(set(tables[0]) | set(tables[1]))
    differ = [n for n in names if tables[0].get(n) != tables[1].get(n)]
    print("FAIL masks --symbols %s: %d characters differ: %s" % (SYMBOL_CLASSES, len(differ), differ[:40]))
    for name in differ[:8]:
        print("     %s: %s | %s" % (name, builds[0].name, builds[1].name))
        cells = [t.get(name, "-" * 104).replace("0", ".").replace("1", "#") for t in tables]
        for y in range(13):
            print("       %s | %s" % tuple(c[y * 8:y * 8 + 8] for c in cells))
    return 1


def made_pictures(sources, folder):
    """The MADE pictures as cases that must load; stops when one cannot be made."""
    magick = shutil.which("convert", path="/usr/bin")
    if not magick:
        raise SystemExit("compare_builds: ImageMagick's convert is missing")
    cases = []
    for described, source, options in MADE:
        name = described.split(":")[-1]
        out = folder / name
        ran = gwtools.run([magick, sources / source] + options + [described.replace(name, str(out))], timeout=120)
        if ran.code != 0 or not out.is_file() or out.stat().st_size == 0:
            raise SystemExit("compare_builds: ImageMagick could not make %s: %s" % (name, ran.err.decode(errors="replace")))
        cases.append(compare_decodes.Case("made/" + name, out))
    return cases


def icon_pictures(folder):
    """The icons of make_icons.py (the damaged ones may load or not, alike in both
    builds) and nsis-common's, which must load."""
    cases = [compare_decodes.Case("icons/" + name, path, expect="reference" if must_load else "any")
             for name, path, must_load in make_icons.write_icons(folder)]
    nsis = sorted(NSIS_ICONS.glob("*.ico"))
    if not nsis:
        raise SystemExit("compare_builds: no icons in %s (Debian's nsis-common; scripts/setup.sh installs it)" % NSIS_ICONS)
    return cases + [compare_decodes.Case("nsis/" + f.name, f) for f in nsis]


def same_file(builds, name, must_exist):
    """(same, what) for one result file of both builds."""
    a, b = [build.folder / name for build in builds]
    if not a.exists() and not b.exists():
        return not must_exist, "both refuse" + (", but it must load" if must_exist else "")
    if a.exists() != b.exists():
        return False, "only %s gives it" % builds[0 if a.exists() else 1].name
    if a.read_bytes() == b.read_bytes():
        return True, "same %d bytes" % a.stat().st_size
    return False, "bytes differ"


def same_run(runs, what):
    """Failure text when the builds' runs ended differently, else None."""
    a, b = runs
    if "timeout" in (a.code, b.code) or a.code not in (0, 1) or b.code not in (0, 1):
        return "%s: exit %s and %s (a crash, a timeout or a usage error)" % (what, a.code, b.code)
    if a.code != b.code:
        return "%s: exit %s and %s" % (what, a.code, b.code)
    if lf(a.out) != lf(b.out):
        return "%s: standard output differs: %r | %r" % (what, a.out[:200], b.out[:200])
    return None


def compare_colors(builds, cases, work):
    """Each color run over the pictures, one call of each build; the number of runs that differ."""
    # Numbered copies: samples of one name in two folders would give one result name.
    (work / "color-pictures").mkdir()
    names = []
    for i, case in enumerate(cases):
        if (work / case.relative).exists():
            names.append("color-pictures/%d.pic" % i)
            shutil.copyfile(work / case.relative, work / names[-1])
    failed = 0
    for label, options, extension in COLOR_RUNS:
        for build in builds:
            text = build.convert_args() if extension == "txt" else []
            # Each build with its default jobs: one per processor.
            build.run(["convert"] + options + text + ["--output-dir", "%s-color-%s" % (build.name, label)] +
                      names, cwd=work)
        differ = []
        written = 0
        for name in names:
            stem = Path(name).stem + "." + extension
            a, b = [work / ("%s-color-%s" % (build.name, label)) / stem for build in builds]
            if a.exists() != b.exists() or (a.exists() and a.read_bytes() != b.read_bytes()):
                differ.append(name)
            written += a.exists()
        ok = not differ and written > 0
        failed += not ok
        print("%-4s color %-44s %d results%s" % ("ok" if ok else "FAIL", label, written,
                                                  ", differ: %s" % differ[:20] if differ else ""))
    return failed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", nargs="+", action="append", required=True, metavar="NAME PROGRAM [RUNNER]",
                        help="a build: its name, its program and the script that runs it under Wine (twice)")
    parser.add_argument("--sources", help="the unpacked library sources")
    parser.add_argument("--work", help="a folder for the pictures and the results")
    parser.add_argument("--convert", choices=("every", "selection"), default="every")
    parser.add_argument("--masks-only", action="store_true")
    parser.add_argument("--font", help="the glyph face of a native build (with --masks-only)")
    parser.add_argument("--timeout", type=float, default=600, help="seconds a run may take")
    args = parser.parse_args()
    if len(args.build) != 2 or args.build[0][0] == args.build[1][0]:
        parser.error("give --build twice, with two names")
    builds = [Build(described, args.font, args.timeout) for described in args.build]
    if args.masks_only:
        return compare_masks(builds)
    if args.font or not (args.sources and args.work):
        parser.error("--sources and --work are needed, --font only with --masks-only")
    sources = Path(args.sources).resolve()
    if not (sources / "libpng" / "contrib" / "pngsuite").is_dir():
        print("compare_builds: library sources not found in %s - skipped" % sources)
        return 77

    work = Path(args.work).resolve()
    shutil.rmtree(work, ignore_errors=True)
    (work / "made").mkdir(parents=True)
    cases = (compare_decodes.collect(sources, work / "made") + made_pictures(sources, work / "made") +
             icon_pictures(work / "icons"))
    # Every picture under its case name, so both builds are given (and print) the same relative path.
    for case in cases:
        case.relative = "pictures/" + case.name
        (work / case.relative).parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(case.path, work / case.relative)
    by_name = {case.name: case for case in cases}
    missing = [name for name in SELECTION + [THRESHOLD_PHOTO] if name not in by_name]
    if missing:
        raise SystemExit("compare_builds: no picture %s" % missing)
    converted = cases if args.convert == "every" else [by_name[name] for name in SELECTION]
    for build in builds:
        build.folder = work / build.name
        build.folder.mkdir()

    failed = compare_masks(builds)

    def fail(text):
        nonlocal failed
        failed += 1
        print("FAIL " + text)

    # pixels: all pictures, in batches (one Wine start each).
    for start in range(0, len(cases), PAIRS_PER_RUN):
        batch = list(enumerate(cases))[start:start + PAIRS_PER_RUN]
        runs = []
        for build in builds:
            pairs = []
            for i, case in batch:
                pairs += [case.relative, "%s/%d.ppm" % (build.name, i)]
            runs.append(build.run(["pixels"] + pairs, cwd=work))
        problem = same_run(runs, "pixels of pictures %d to %d" % (start + 1, start + len(batch)))
        if problem:
            fail(problem)
    # convert: one run per picture, and the threshold table.
    number = {id(case): i for i, case in enumerate(cases)}
    conversions = [(case, "%d" % number[id(case)], []) for case in converted]
    conversions += [(by_name[THRESHOLD_PHOTO], "t%d" % t, ["--threshold", str(t)]) for t in THRESHOLDS]
    # Symbols beyond code page 1252, in UTF-8 on both (each build's text options given).
    conversions += [(by_name[THRESHOLD_PHOTO], "s%d" % i, symbols + ["--encoding", "utf-8", "--newline", "crlf"])
                    for i, symbols in enumerate(SYMBOL_CONVERSIONS)]
    for case, out, options in conversions:
        own_text = options[:1] in (["--symbols"], ["--chars"])  # these give their text options themselves
        runs = [build.run(["convert"] + ([] if own_text else build.convert_args()) + options +
                          ["--output", "%s/%s.txt" % (build.name, out), case.relative], cwd=work)
                for build in builds]
        problem = same_run(runs, "convert %s %s" % (" ".join(options), case.name))
        if problem:
            fail(problem)

    converted_ids = {id(case) for case in converted}
    for i, case in enumerate(cases):
        must_load = case.expect == "reference"
        verdicts = [same_file(builds, "%d.ppm" % i, must_load)]
        if id(case) in converted_ids:
            verdicts.append(same_file(builds, "%d.txt" % i, must_load))
        ok = all(v[0] for v in verdicts)
        excused = not ok and case.name in EXCEPTIONS
        failed += not ok and not excused
        print("%-4s %-48s pixels: %-22s%s%s" % (
            "ok" if ok else ("note" if excused else "FAIL"), case.name, verdicts[0][1],
            " convert: " + verdicts[1][1] if len(verdicts) > 1 else "",
            " (%s)" % EXCEPTIONS[case.name] if excused else ""))
    for t in THRESHOLDS:
        ok, what = same_file(builds, "t%d.txt" % t, True)
        failed += not ok
        print("%-4s %-48s convert: %s" % ("ok" if ok else "FAIL", "--threshold %d %s" % (t, THRESHOLD_PHOTO), what))
    for i, symbols in enumerate(SYMBOL_CONVERSIONS):
        ok, what = same_file(builds, "s%d.txt" % i, True)
        failed += not ok
        print("%-4s %-48s convert: %s" % ("ok" if ok else "FAIL", " ".join(symbols), what))

    failed += compare_colors(builds, converted, work)

    print("%s and %s: masks, pixels of %d pictures, %d conversions; %d failed (results in %s)" % (
        builds[0].name, builds[1].name, len(cases), len(conversions), failed, work))
    print("time in each build: %s" % ", ".join("%s %.0f s" % (b.name, b.seconds) for b in builds))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
