#!/usr/bin/env python3
"""Many pictures in one call of `glyphwright-cli convert --output-dir`: 500
pictures of mixed formats (PNG, JPEG, bitmap, icon) and sizes with a few bad
ones among them. Every good picture must come out exactly as when it is
converted alone, every bad one must be named on standard error, nothing may
be overwritten or left half-written, and the exit code must be 1; the same
with the default number of jobs, --jobs 1 and --jobs 2, and for --format png.

    run_batch.py --cli build/native/glyphwright-cli --work DIR [--count 500]

Exit status 0 when every check passes, 1 otherwise, 77 (skipped) without
ImageMagick.
"""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys
from pathlib import Path

SKIPPED = 77


def digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def make_sources(folder, magick):
    """A few dozen distinct pictures; the batch repeats them under other names."""
    sources = []
    sizes = [(1, 1), (7, 12), (8, 13), (40, 26), (100, 100), (257, 131), (31, 400), (640, 48)]
    kinds = [("png", "PNG24:"), ("jpg", "JPEG:"), ("bmp", "BMP3:"), ("ico", "ICO:")]
    for i, (w, h) in enumerate(sizes):
        for ext, prefix in kinds:
            if ext == "ico" and (w > 256 or h > 256):
                continue
            out = folder / ("src-%d-%dx%d.%s" % (i, w, h, ext))
            pattern = "plasma:fractal" if (i + len(ext)) % 2 else "gradient:black-white"
            subprocess.run([magick, "-seed", str(i), "-size", "%dx%d" % (w, h), pattern, prefix + str(out)],
                           check=True, stderr=subprocess.DEVNULL)
            sources.append(out)
    bad = []
    (folder / "bad-text.png").write_text("not a picture\n")
    (folder / "bad-empty.jpg").write_bytes(b"")
    png = sources[0].read_bytes()
    (folder / "bad-cut.png").write_bytes(png[:20])
    (folder / "bad-bm.bmp").write_bytes(b"BM rubbish")
    bad = [folder / n for n in ("bad-text.png", "bad-empty.jpg", "bad-cut.png", "bad-bm.bmp")]
    return sources, bad


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--count", type=int, default=500)
    args = parser.parse_args()
    magick = shutil.which("convert", path="/usr/bin")
    if not magick:
        print("run_batch: ImageMagick's convert is missing - skipped")
        return SKIPPED
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = "exitcode=86:" + env.get("ASAN_OPTIONS", "")
    work = Path(args.work).resolve()
    shutil.rmtree(work, ignore_errors=True)
    made, pictures, alone = work / "made", work / "pictures", work / "alone"
    for folder in (made, pictures, alone):
        folder.mkdir(parents=True)
    sources, bad = make_sources(made, magick)

    # The batch: every source and bad file under several names, in a mixed order.
    batch, origin = [], {}
    for i in range(args.count):
        source = bad[i // 120 % len(bad)] if i % 120 == 60 else sources[i * 7 % len(sources)]
        name = pictures / ("p%03d%s" % (i, source.suffix))
        shutil.copyfile(source, name)
        batch.append(name)
        origin[name] = source
    bad_names = sorted(str(p) for p in batch if origin[p] in bad)
    before = {p: digest(p) for p in batch}

    failed = 0

    def check(what, ok, detail=""):
        nonlocal failed
        failed += not ok
        print("%-4s %s%s" % ("ok" if ok else "FAIL", what, (": " + detail) if detail else ""), flush=True)

    for fmt in ("text", "png"):
        ext = "txt" if fmt == "text" else "png"
        # Each distinct picture alone: the expected bytes.
        expected = {}
        for source in sources:
            out = alone / ("%s.%s" % (source.name, ext))
            result = subprocess.run([args.cli, "convert", "--format", fmt, "--columns", "20", "--output", str(out),
                                     str(source)], capture_output=True, env=env)
            if result.returncode != 0:
                check("%s alone" % source.name, False, result.stderr.decode(errors="replace").strip())
            expected[source] = out.read_bytes() if out.exists() else None
        for jobs in ([], ["--jobs", "1"], ["--jobs", "2"]):
            label = "%s, %d pictures, %s" % (fmt, len(batch), " ".join(jobs) or "default jobs")
            out_dir = work / ("out-%s-%s" % (fmt, "-".join(jobs) or "default"))
            result = subprocess.run([args.cli, "convert", "--format", fmt, "--columns", "20", "--quiet",
                                     "--output-dir", str(out_dir)] + jobs + [str(p) for p in batch],
                                    capture_output=True, env=env, timeout=1800)
            err = result.stderr.decode(errors="replace")
            check(label + ": exit code 1", result.returncode == 1, "got %s" % result.returncode)
            named = sorted(line.split("'")[1] for line in err.splitlines() if "cannot load the picture" in line)
            check(label + ": every bad picture named once", named == bad_names,
                  "named %d, expected %d" % (len(named), len(bad_names)))
            others = [line for line in err.splitlines() if "cannot load the picture" not in line]
            check(label + ": no other message", not others, "; ".join(others[:3]))
            wrong = [p.name for p in batch if origin[p] in sources and
                     (out_dir / (p.stem + "." + ext)).read_bytes() != expected[origin[p]]]
            check(label + ": every good picture as when alone", not wrong, "differ: %s" % wrong[:5])
            extra = sorted(f.name for f in out_dir.iterdir()) if out_dir.exists() else []
            wanted = sorted(p.stem + "." + ext for p in batch if origin[p] in sources)
            check(label + ": exactly one file per good picture, none for the bad", extra == wanted,
                  "%d files, expected %d" % (len(extra), len(wanted)))
    check("the pictures are untouched", all(digest(p) == h for p, h in before.items()))
    print("batch: %d checks failed" % failed)
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
