#!/usr/bin/env python3
"""Holds the native glyphwright-cli to the Windows build's bytes: `masks`, and
`pixels` and `convert` of every sample picture the decoder comparison uses
(the libpng and libjpeg-turbo samples and their variants, see
compare_decodes.py) plus bitmaps of every bit depth and an icon made here.
The Windows build runs under Wine in the project's prefix.

    compare_builds.py --native build/native/glyphwright-cli
                      --windows build/win64/glyphwright-cli.exe --wine-run scripts/wine-run.sh
                      --sources build/deps/src --work DIR

Every colour mode (--color 16, 256 and truecolor, --color-cells fg and fgbg)
is compared too, each over all the pictures in one call of each build, and
truecolor also as HTML and PNG.

A picture both builds refuse counts as the same. Exceptions, each with its
reason, are listed in EXCEPTIONS; anything else that differs fails.
Exit status 0 when all agree, 1 otherwise, 77 (skipped) without the sources.
"""
import argparse
import shutil
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
import compare_decodes  # noqa: E402

PAIRS_PER_RUN = 40
# The colour conversions compared: (label, options, result extension).
COLOR_RUNS = [("%s-%s" % (mode, cells), ["--color", mode, "--color-cells", cells], "txt")
              for mode in ("16", "256", "truecolor") for cells in ("fgbg", "fg")]
COLOR_RUNS += [("truecolor-html", ["--color", "truecolor", "--format", "html"], "html"),
               ("truecolor-png", ["--color", "truecolor", "--format", "png"], "png"),
               ("256-resized", ["--color", "256", "--columns", "23"], "txt")]
# name -> why the builds may differ there.
EXCEPTIONS = {}


def windows_path(path):
    return "Z:" + str(Path(path).resolve())


def run(command, timeout=600):
    try:
        result = subprocess.run(command, capture_output=True, timeout=timeout)
        return result.returncode, result.stdout, result.stderr
    except subprocess.TimeoutExpired:
        return "timeout", b"", b""


def made_pictures(work):
    """Bitmaps of every bit depth, an icon and an odd size, made with ImageMagick."""
    magick = shutil.which("convert", path="/usr/bin")
    if not magick:
        return []
    source = work / "source.png"
    if run([magick, "-size", "61x47", "plasma:red-blue", "-seed", "7", str(source)])[0] != 0:
        return []
    made = []
    for name, args in (("bmp1.bmp", ["-monochrome", "BMP3:"]), ("bmp4.bmp", ["-colors", "16", "-type", "Palette", "BMP3:"]),
                       ("bmp8.bmp", ["-colors", "200", "-type", "Palette", "BMP3:"]), ("bmp24.bmp", ["-type", "TrueColor", "BMP3:"]),
                       ("bmp32.bmp", ["-type", "TrueColorAlpha", "BMP:"]), ("icon32.ico", ["-resize", "32x32!", "ICO:"])):
        out = work / name
        fmt = args[-1]
        if run([magick, str(source)] + args[:-1] + [fmt + str(out)])[0] == 0 and out.exists():
            made.append(compare_decodes.Case("made/" + name, out))
    return made


def compare_colors(args, cases, work):
    """Each colour run over every picture, one call of each build; the number of runs that differ."""
    pictures = work / "color-pictures"
    pictures.mkdir()
    names = []
    for i, case in enumerate(cases):
        if case.path.exists():
            shutil.copyfile(case.path, pictures / ("%d.pic" % i))
            names.append(pictures / ("%d.pic" % i))
    failed = 0
    for label, options, extension in COLOR_RUNS:
        native, windows = work / ("color-native-" + label), work / ("color-windows-" + label)
        text = ["--encoding", "cp1252", "--newline", "crlf"] if extension == "txt" else []
        # One job: the Windows build loses a picture now and then with several (its picture sources race).
        run([args.native, "convert", "--jobs", "1"] + options + text + ["--output-dir", str(native)] + [str(n) for n in names])
        run([args.wine_run, args.windows, "convert", "--jobs", "1"] + options + ["--output-dir", windows_path(windows)] +
            [windows_path(n) for n in names])
        differ = []
        written = 0
        for name in names:
            a, b = native / (name.stem + "." + extension), windows / (name.stem + "." + extension)
            if a.exists() != b.exists() or (a.exists() and a.read_bytes() != b.read_bytes()):
                differ.append(name.stem)
            written += a.exists()
        ok = not differ and written > 0
        failed += not ok
        print("%-4s color %-44s %d results%s" % ("ok" if ok else "FAIL", label, written,
                                                  ", differ: %s" % differ[:20] if differ else ""))
    return failed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--native", required=True)
    parser.add_argument("--windows", required=True)
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--sources", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    sources = Path(args.sources)
    if not (sources / "libpng" / "contrib" / "pngsuite").is_dir():
        print("compare_builds: library sources not found - skipped")
        return 77
    work = Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    (work / "made").mkdir(parents=True)
    cases = compare_decodes.collect(sources, work / "made") + made_pictures(work / "made")

    failed = 0
    native_masks = run([args.native, "masks"])
    windows_masks = run([args.wine_run, args.windows, "masks"])
    masks_same = native_masks[0] == 0 and native_masks[1] == windows_masks[1].replace(b"\r\n", b"\n")
    if not masks_same:
        failed += 1
        print("FAIL masks: the native table differs from the Windows build's")
        codes = [i + 1 for i, (a, b) in enumerate(zip(native_masks[1].split(b"\n"), windows_masks[1].split(b"\n"))) if a != b]
        print("     codes that differ: %s" % codes[:40])
    else:
        print("ok   masks: 255 codes identical")

    # pixels: the Windows build in batches (one Wine start each), the native one per picture.
    out = {"native": work / "native", "windows": work / "windows"}
    for folder in out.values():
        folder.mkdir()
    for start in range(0, len(cases), PAIRS_PER_RUN):
        batch = list(enumerate(cases))[start:start + PAIRS_PER_RUN]
        pairs = []
        for i, case in batch:
            pairs += [windows_path(case.path), windows_path(out["windows"] / ("%d.ppm" % i))]
        run([args.wine_run, args.windows, "pixels"] + pairs)
    for i, case in enumerate(cases):
        run([args.native, "pixels", str(case.path), str(out["native"] / ("%d.ppm" % i))])
        # The native build writes UTF-8 and LF unless asked for the Windows build's bytes.
        run([args.native, "convert", "--encoding", "cp1252", "--newline", "crlf",
             "--output", str(out["native"] / ("%d.txt" % i)), str(case.path)])
        run([args.wine_run, args.windows, "convert", "--output", windows_path(out["windows"] / ("%d.txt" % i)),
             windows_path(case.path)])

    for i, case in enumerate(cases):
        verdicts = []
        for kind in ("ppm", "txt"):
            a, b = out["native"] / ("%d.%s" % (i, kind)), out["windows"] / ("%d.%s" % (i, kind))
            if not a.exists() and not b.exists():
                verdicts.append((True, "both refuse"))
            elif a.exists() != b.exists():
                verdicts.append((False, "only the %s build loads it" % ("native" if a.exists() else "Windows")))
            elif a.read_bytes() == b.read_bytes():
                verdicts.append((True, "same %d bytes" % a.stat().st_size))
            else:
                verdicts.append((False, "bytes differ"))
        ok = all(v[0] for v in verdicts)
        excused = not ok and case.name in EXCEPTIONS
        failed += not ok and not excused
        print("%-4s %-48s pixels: %-22s convert: %s%s" % (
            "ok" if ok else ("note" if excused else "FAIL"), case.name, verdicts[0][1], verdicts[1][1],
            " (%s)" % EXCEPTIONS[case.name] if excused else ""))
    failed += compare_colors(args, cases, work)
    total = len(cases) + 1 + len(COLOR_RUNS)
    print("%d passed, %d failed" % (total - failed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
