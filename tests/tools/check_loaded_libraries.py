#!/usr/bin/env python3
"""Which libraries the native glyphwright-cli loads, read from the dynamic
linker's own account (LD_DEBUG=libs on standard error): with the default face
its glyph table is built in, so neither fontconfig nor FreeType may be loaded;
a face chosen with --font loads them (which also shows the account is read).

    check_loaded_libraries.py --cli build/native/glyphwright-cli --picture PNG --font-file TTF --work DIR

Exit status 0 when every case holds, 1 otherwise.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

LIBRARY = re.compile(r"\b(lib[a-z0-9_+-]+)\.so")
FONT_LIBRARIES = {"libfontconfig", "libfreetype"}


def loaded_libraries(command, work):
    """The libraries the linker looked for or loaded while `command` ran."""
    env = dict(os.environ, LD_DEBUG="libs", HOME=str(work), XDG_CACHE_HOME=str(work / "cache"))
    result = subprocess.run(command, capture_output=True, env=env, timeout=300)
    if result.returncode != 0:
        raise SystemExit("%s failed (%d): %s" % (" ".join(command), result.returncode,
                                                 result.stderr.decode(errors="replace")[-2000:]))
    return set(LIBRARY.findall(result.stderr.decode(errors="replace")))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--picture", required=True)
    parser.add_argument("--font-file", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    work = Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    # (what, arguments, libraries that must be loaded, libraries that must not)
    cases = [
        ("convert a PNG, default face", ["convert", "--columns", "2", args.picture], {"libpng16"}, FONT_LIBRARIES),
        ("masks, default face", ["masks"], set(), FONT_LIBRARIES),
        ("masks --font FILE", ["masks", "--font", args.font_file], {"libfreetype"}, set()),
        ("masks --font NAME", ["masks", "--font", "DejaVu Sans Mono"], FONT_LIBRARIES, set()),
    ]
    failed = 0
    for what, arguments, required, forbidden in cases:
        seen = loaded_libraries([args.cli] + arguments, work)
        wrong = sorted((required - seen) | (forbidden & seen))
        if wrong:
            failed += 1
            print("FAIL %s: %s" % (what, ", ".join(
                ("%s not loaded" if name in required else "%s loaded") % name for name in wrong)))
        else:
            print("ok   %s" % what)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
