#!/usr/bin/env python3
"""The C library against the console program, and what the library exports.

check_library.py same-bytes --example PROGRAM --cli PROGRAM --work DIR
    The C example (lib/examples/convert_picture.c) and `glyphwright-cli
    convert` give the same bytes for a table of pictures and options: each
    format, color mode and cell kind, sizes, the ink rule, symbol sets,
    encodings, and pictures read by each of the native loaders (PNG and JPEG
    by the project's decoders, GIF by the image library).
check_library.py doc-example --library LIBRARY --work DIR
    The C of docs/library.md, built against the library and run on a photo:
    it must write text art.
check_library.py exports --library LIBRARY
    `nm -D` shows only gw_ symbols defined (and the version node).
"""
import argparse
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
from gwtools import run  # noqa: E402

REPO = Path(__file__).resolve().parents[2]
FORMATS = REPO / "tests" / "data" / "formats"

# (name, picture, the example's options, the console program's options)
CASES = [
    ("text, full size", "photo.png", [], []),
    ("a small picture", "picture.png", [], []),
    ("columns", "picture.png", ["columns=40"], ["--columns", "40"]),
    ("box of columns and rows", "photo.jpg", ["columns=60", "rows=20"], ["--size", "60x20"]),
    ("rows, JPEG reduced while decoded", "photo.jpg", ["rows=9"], ["--rows", "9"]),
    ("automatic threshold, inverted", "photo.jpg", ["threshold=auto", "invert=1", "columns=50"],
     ["--threshold", "auto", "--invert", "--columns", "50"]),
    ("threshold", "photo.png", ["threshold=200", "columns=50"], ["--threshold", "200", "--columns", "50"]),
    ("the image library's GIF, ascii+blocks", "picture.gif", ["symbols=ascii+blocks"], ["--symbols", "ascii+blocks"]),
    ("characters listed", "photo.jpg", ["chars=@#+. ", "columns=30"], ["--chars", "@#+. ", "--columns", "30"]),
    ("cp1252 with CR LF", "photo.jpg", ["encoding=cp1252", "newline=crlf", "columns=30"],
     ["--encoding", "cp1252", "--newline", "crlf", "--columns", "30"]),
    ("braille in UTF-8", "photo.jpg", ["symbols=braille", "columns=30"], ["--symbols", "braille", "--columns", "30"]),
    ("truecolor, two colors a cell", "photo.jpg", ["color=truecolor", "format=ansi", "symbols=blocks", "columns=40"],
     ["--color", "truecolor", "--symbols", "blocks", "--columns", "40"]),
    ("256 colors, foreground", "photo.jpg", ["color=256", "cells=fg", "format=ansi", "columns=40"],
     ["--color", "256", "--color-cells", "fg", "--columns", "40"]),
    ("16 colors in HTML", "picture.png", ["color=16", "format=html"], ["--color", "16", "--format", "html"]),
    ("HTML, inverted", "photo.jpg", ["format=html", "invert=1", "columns=30"],
     ["--format", "html", "--invert", "--columns", "30"]),
    ("PNG at cell scale 2", "picture.png", ["format=png", "scale=2"], ["--format", "png", "--cell-scale", "2"]),
    ("PNG in truecolor", "photo.jpg", ["format=png", "color=truecolor", "columns=20"],
     ["--format", "png", "--color", "truecolor", "--columns", "20"]),
]


def make_pictures(work):
    pictures = {name: FORMATS / name for name in ("picture.png", "picture.gif")}
    for name, size in (("photo.jpg", "640x360"), ("photo.png", "320x200")):
        made = run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", f"testsrc2=size={size}", "-frames:v", "1",
                    work / name])
        if made.code != 0:
            sys.exit(f"ffmpeg could not make {name}: {made.err.decode(errors='replace')}")
        pictures[name] = work / name
    return pictures


def same_bytes(args):
    work = Path(args.work)
    work.mkdir(parents=True, exist_ok=True)
    pictures = make_pictures(work)
    # The library is found beside the example in the build; --color alone asks for color.
    env = {"PATH": "/usr/bin:/bin", "LD_LIBRARY_PATH": str(Path(args.example).resolve().parent)}
    failures = 0
    for name, picture, example_options, cli_options in CASES:
        path = pictures[picture]
        example = run([args.example, path, *example_options], env=env)
        cli = run([args.cli, "convert", path, *cli_options], env=env)
        if example.code != 0 or cli.code != 0:
            print(f"FAIL {name}: exit codes {example.code} and {cli.code}: "
                  f"{example.err.decode(errors='replace')}{cli.err.decode(errors='replace')}")
            failures += 1
        elif example.out != cli.out or not example.out:
            print(f"FAIL {name}: {len(example.out)} bytes from the library, {len(cli.out)} from the console program")
            failures += 1
        else:
            print(f"ok   {name}: {len(example.out)} bytes")
    return 1 if failures else 0


def doc_example(args):
    work = Path(args.work)
    work.mkdir(parents=True, exist_ok=True)
    text = (REPO / "docs" / "library.md").read_text(encoding="utf-8")
    block = text.split("```c\n", 1)[1].split("```", 1)[0]
    (work / "doc_example.c").write_text("#include <stdio.h>\n#include <glyphwright.h>\nint main(void) {\n"
                                        + block + "return 0;\n}\n")
    library = Path(args.library).resolve()
    # A library built with the sanitizers needs them in the program too.
    symbols = subprocess.run(["nm", "-D", "--undefined-only", library], capture_output=True, text=True).stdout
    sanitizers = ["-fsanitize=address,undefined"] if "__asan_init" in symbols else []
    built = run(["cc", "-std=c99", "-Wall", "-Werror", *sanitizers, "-I", REPO / "lib", "-o", work / "doc_example",
                 work / "doc_example.c", library])
    if built.code != 0:
        print(f"FAIL: the example of docs/library.md does not build:\n{built.err.decode(errors='replace')}")
        return 1
    make_pictures(work)
    ran = run([work / "doc_example"], cwd=work, env={"LD_LIBRARY_PATH": str(library.parent)})
    rows = ran.out.decode("utf-8", errors="replace").splitlines()
    if ran.code != 0 or len(rows) < 10 or any(len(row) != 80 for row in rows):
        print(f"FAIL: exit code {ran.code}, {len(rows)} rows: {ran.err.decode(errors='replace')}")
        return 1
    print(f"ok: {len(rows)} rows of 80 characters")
    return 0


def exports(args):
    listed = subprocess.run(["nm", "-D", "--defined-only", args.library], capture_output=True, text=True, check=True)
    names = [line.split()[-1] for line in listed.stdout.splitlines() if line.strip()]
    foreign = [n for n in names if not n.startswith("gw_") and n != "GLYPHWRIGHT_1"]
    calls = [n for n in names if n.startswith("gw_")]
    if foreign or not calls:
        print(f"FAIL: {len(calls)} gw_ symbols; others exported: {foreign[:20]}")
        return 1
    print(f"ok: {len(calls)} symbols, all gw_")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    modes = parser.add_subparsers(dest="mode", required=True)
    same = modes.add_parser("same-bytes")
    same.add_argument("--example", required=True)
    same.add_argument("--cli", required=True)
    same.add_argument("--work", required=True)
    documented = modes.add_parser("doc-example")
    documented.add_argument("--library", required=True)
    documented.add_argument("--work", required=True)
    exported = modes.add_parser("exports")
    exported.add_argument("--library", required=True)
    args = parser.parse_args()
    return {"same-bytes": same_bytes, "doc-example": doc_example, "exports": exports}[args.mode](args)


if __name__ == "__main__":
    sys.exit(main())
