#!/usr/bin/env python3
"""Loads the sample pictures that ship with the libpng and libjpeg-turbo sources
through `glyphwright-cli pixels` under Wine and compares every pixel with an
independent decode by Debian's tools:

  PNG   pngtopam: alpha dropped (not blended), no gamma; 16-bit samples keep
        their high byte, 1/2/4-bit grey widens by bit replication.
  JPEG  djpeg -dct int (the accurate integer DCT); CMYK shown as inverted ink.
  BMP   bmptopnm (the system bitmap loader reads these).

A picture the reference decodes must load and match exactly. A picture the
reference refuses (the broken samples) may load or be refused, but the
program must neither crash nor hang. A few cases have fixed expectations
(12-bit JPEG refused, cut-off files load with their first rows right).

    compare_decodes.py --cli build/win64/glyphwright-cli.exe --wine-run scripts/wine-run.sh
                       --work DIR [--sources build/deps/src]

Exit status 0 when every case passes, 1 otherwise, 77 (skipped) when the
library sources are not unpacked.
"""
import argparse
import os
import shutil
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
import gwtools  # noqa: E402

SKIPPED = 77
PAIRS_PER_RUN = 40  # keeps the Windows command line well below its limit


def tool_decode(command):
    result = gwtools.run(command, timeout=120)
    if result.code != 0 or not result.out:
        return None
    try:
        return gwtools.read_pnm(result.out)
    except (ValueError, IndexError, KeyError):
        return None


def reference(path):
    suffix = path.suffix.lower()
    if suffix == ".png":
        return tool_decode(["pngtopam", str(path)])
    if suffix == ".bmp":
        return tool_decode(["bmptopnm", str(path)])
    return tool_decode(["djpeg", "-dct", "int", "-ppm", str(path)])


class Case:
    def __init__(self, name, path, expect="reference", rows=None, reference_of=None):
        self.name = name
        self.path = Path(path)
        self.expect = expect        # "reference", "refused", "any"
        self.rows = rows            # compare only this share of the rows (cut files)
        self.reference_of = Path(reference_of) if reference_of else self.path
        self.outcome = ""
        self.passed = False


def derived(work, name, command, source=None):
    """A variant made by a Debian tool from a sample: the file, or None."""
    out = work / name
    with open(out, "wb") as f:
        result = subprocess.run(command, stdout=f, stderr=subprocess.DEVNULL)
    return out if result.returncode == 0 and out.stat().st_size > 0 else None


def truncated(work, name, source, share):
    data = Path(source).read_bytes()
    out = work / name
    out.write_bytes(data[: int(len(data) * share)])
    return out


def collect(sources, work):
    png = sources / "libpng" / "contrib"
    jpeg = sources / "libjpeg-turbo" / "testimages"
    cases = []
    for folder in (png / "pngsuite", png / "pngsuite" / "interlaced", png / "testpngs"):
        for f in sorted(folder.glob("*.png")):
            cases.append(Case(f.relative_to(png).as_posix(), f))
    for f in sorted((png / "testpngs" / "crashers").glob("*.png")):
        cases.append(Case(f.relative_to(png).as_posix(), f, expect="any"))
    for f in sorted(jpeg.glob("*.jpg")):
        cases.append(Case("testimages/" + f.name, f, expect="refused" if "12" in f.name else "reference"))
    for f in sorted(jpeg.glob("*.bmp")):
        cases.append(Case("testimages/" + f.name, f))

    orig = jpeg / "testorig.jpg"
    variants = [
        ("progressive.jpg", ["jpegtran", "-progressive", str(orig)]),
        ("greyscale.jpg", ["jpegtran", "-grayscale", str(orig)]),
        ("restart-every-row.jpg", ["jpegtran", "-restart", "1", str(orig)]),
        ("arithmetic-progressive.jpg", ["jpegtran", "-arithmetic", "-progressive", str(orig)]),
        ("greyscale-progressive.jpg", ["cjpeg", "-grayscale", "-progressive", str(jpeg / "testorig.ppm")]),
    ]
    for name, command in variants:
        made = derived(work, name, command)
        if made:
            cases.append(Case("made/" + name, made))
    magick = shutil.which("convert", path="/usr/bin")
    if magick:
        made = derived(work, "cmyk.jpg", [magick, str(jpeg / "testorig.ppm"), "-colorspace", "CMYK", "jpg:-"])
        if made:
            cases.append(Case("made/cmyk.jpg", made))
    # Named for another format: recognised by content all the same.
    for name, source in (("png-named.jpg", png / "pngsuite" / "basn2c08.png"), ("jpeg-named.png", orig),
                         ("png-named.bmp", png / "pngsuite" / "basn3p08.png")):
        shutil.copyfile(source, work / name)
        case = Case("made/" + name, work / name, reference_of=source)
        cases.append(case)
    # Cut-off files load with the rows before the cut right.
    cases.append(Case("made/testorig-cut.jpg", truncated(work, "testorig-cut.jpg", orig, 0.6),
                      expect="reference", rows=0.3, reference_of=orig))
    big_png = derived(work, "nightshot.png", ["sh", "-c", "bmptopnm \"$0\" | pnmtopng -compression 1",
                                              str(jpeg / "nightshot_iso_100.bmp")])
    if big_png:
        cases.append(Case("made/nightshot-cut.png", truncated(work, "nightshot-cut.png", big_png, 0.6),
                          expect="reference", rows=0.3, reference_of=big_png))
    text = work / "text.png"
    text.write_text("not a picture\n")
    cases.append(Case("made/text.png", text, expect="refused"))
    empty = work / "empty.jpg"
    empty.write_bytes(b"")
    cases.append(Case("made/empty.jpg", empty, expect="refused"))
    return cases


def run_cli(wine_run, cli, cases, work):
    """Loads every case; returns False when the program crashed or hung."""
    healthy = True
    for start in range(0, len(cases), PAIRS_PER_RUN):
        batch = cases[start: start + PAIRS_PER_RUN]
        args = []
        for i, case in enumerate(batch):
            case.output = work / ("out-%d.ppm" % (start + i))
            if case.output.exists():
                case.output.unlink()
            args += [gwtools.windows_path(case.path), gwtools.windows_path(case.output)]
        code = gwtools.run([wine_run, cli, "pixels"] + args).code
        if code not in (0, 1):
            healthy = False
            for case in batch:
                case.outcome = "program ended with %s" % code
    return healthy


def judge(case):
    loaded = case.output.exists()
    got = gwtools.read_pnm(case.output.read_bytes()) if loaded else None
    if case.outcome:  # crashed or hung
        return False
    if case.expect == "refused":
        case.outcome = "refused" if not loaded else "loaded, but should be refused"
        return not loaded
    if case.expect == "any":
        # No reference decode: the broken samples take Debian's tools seconds each.
        case.outcome = "loaded %dx%d" % got[:2] if loaded else "refused"
        return True
    ref = reference(case.reference_of)
    if ref is None:
        case.outcome = ("loaded %dx%d" % got[:2] if loaded else "refused") + " (reference refuses it)"
        return False
    if not loaded:
        case.outcome = "refused, reference decodes %dx%d" % ref[:2]
        return False
    if got[:2] != ref[:2]:
        case.outcome = "size %dx%d, reference %dx%d" % (got[:2] + ref[:2])
        return False
    width, height = ref[:2]
    rows = height if case.rows is None else int(height * case.rows)
    length = rows * width * 3
    if got[2][:length] != ref[2][:length]:
        first = next(i for i in range(length) if got[2][i] != ref[2][i]) // 3
        case.outcome = "differs first at %d,%d" % (first % width, first // width)
        return False
    case.outcome = "%dx%d identical" % (width, height) + ("" if case.rows is None else " in the first %d rows" % rows)
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True, help="glyphwright-cli.exe")
    parser.add_argument("--wine-run", required=True, help="scripts/wine-run.sh")
    parser.add_argument("--sources", default=os.environ.get("GW_DEPS_SRC"), help="the unpacked library sources")
    parser.add_argument("--work", required=True, help="a folder for made files and outputs")
    args = parser.parse_args()

    sources = Path(args.sources) if args.sources else None
    needed = [sources / "libpng" / "contrib" / "pngsuite", sources / "libjpeg-turbo" / "testimages"] if sources else []
    if not needed or not all(p.is_dir() for p in needed):
        print("compare_decodes: library sources not found (%s); run cmake/build-deps.sh first - skipped" % sources)
        return SKIPPED
    for tool in ("pngtopam", "bmptopnm", "pnmtopng", "djpeg", "jpegtran", "cjpeg"):
        if not shutil.which(tool):
            print("compare_decodes: %s is missing (netpbm, libjpeg-turbo-progs) - skipped" % tool)
            return SKIPPED

    work = Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    cases = collect(sources, work)
    run_cli(args.wine_run, args.cli, cases, work)
    passed = failed = 0
    for case in cases:
        case.passed = judge(case)
        passed += case.passed
        failed += not case.passed
        print("%-4s %-48s %s" % ("ok" if case.passed else "FAIL", case.name, case.outcome))
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
