#!/usr/bin/env python3
"""Fails when a file includes a header of a folder above its own.

The folders are layers: app, cli, web and lib at the top side by side; below them
output, then engine, then imaging; ui serves app. A file may include headers
of its own folder and of the folders below it. The engine's two commands of
the window reach ui through their glue files only. The libraries are linked
in the same order, but a header-only include would still build: this check
catches it.

Usage: check_layers.py [ROOT]   (ROOT: the source tree, by default this
script's tree). Prints each wrong include and exits 1, else exits 0.
check_layers.py --self-test: the check against a small tree of its own.
"""
import pathlib
import re
import sys

# The folders each folder may include from, besides its own.
BELOW = {
    "imaging": set(),
    "engine": {"imaging"},
    "output": {"engine", "imaging"},
    "ui": {"imaging"},
    "app": {"ui", "output", "engine", "imaging"},
    "cli": {"output", "engine", "imaging"},
    "web": {"output", "engine", "imaging"},
    "lib": {"output", "engine", "imaging"},
}

# Files allowed one more folder: the engine's glue to the window's controls.
GLUE = {
    "engine/create_ascii_win.cpp": {"ui"},
    "engine/preview_refresh_win.cpp": {"ui"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([a-z_]+)/[^"]+"', re.MULTILINE)
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".c", ".cc"}


def wrong_includes(root: pathlib.Path):
    for folder, allowed in BELOW.items():
        for path in sorted((root / folder).glob("**/*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            relative = path.relative_to(root).as_posix()
            permitted = allowed | {folder} | GLUE.get(relative, set())
            text = path.read_text(encoding="utf-8", errors="replace")
            for match in INCLUDE.finditer(text):
                target = match.group(1)
                if target in BELOW and target not in permitted:
                    line = text.count("\n", 0, match.start()) + 1
                    yield f"{relative}:{line}: {match.group(0).strip()}: {target}/ is not below {folder}/"


def self_test() -> int:
    """A tree with one include of each kind: only the wrong ones are found."""
    import tempfile
    files = {
        "imaging/a.h": '#include "imaging/b.h"\n',
        "engine/a.cpp": '#include "imaging/a.h"\n#include "engine/b.h"\n',
        "engine/b.h": '#pragma once\n  #  include "cli/options.h"\n',
        "engine/create_ascii_win.cpp": '#include "ui/window_layer.h"\n',
        "engine/preview_win.cpp": '#include "ui/window_layer.h"\n',
        "output/a.cpp": '#include "engine/a.h"\n#include <png.h>\n',
        "cli/a.cpp": '#include "output/a.h"\n#include "app/command_line.h"\n',
        "app/a.cpp": '#include "ui/a.h"\n#include "output/a.h"\n',
        "ui/a.cpp": '#include "engine/a.h"\n',
    }
    expected = {"engine/b.h:2", "engine/preview_win.cpp:1", "cli/a.cpp:2", "ui/a.cpp:1"}
    with tempfile.TemporaryDirectory() as work:
        root = pathlib.Path(work)
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        found = {message.split(": ")[0] for message in wrong_includes(root)}
    if found != expected:
        print(f"self-test: found {sorted(found)}, expected {sorted(expected)}")
        return 1
    return 0


def main() -> int:
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2]
    found = list(wrong_includes(root))
    for message in found:
        print(message)
    if found:
        print(f"{len(found)} include(s) against the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
