#!/usr/bin/env python3
"""The shell commands README.md and docs/*.md show, and how each is checked.

  doc_commands.py list                    every command and what checks it
  doc_commands.py check                   fails when a command is covered by no
                                          row of the table below, or names a
                                          script that is not there
  doc_commands.py run KIND --work DIR     runs the commands of that kind as
                                          written, one bash each, in DIR
  doc_commands.py script KIND             prints them as one bash script that
                                          stops at the first that fails (for
                                          a root without python3)

Kinds that run: `package` (build the Debian package, install it, install into
~/.local), `example` (the console program's examples, `glyphwright-cli` from
PATH, in DIR with photo.jpg, photo.png and a second JPEG). The other kinds say
which stage of scripts/test.sh runs the command (or its parts) and where, or
that it runs by hand and when it last did. A command is a line of a ```sh
block (a line ending in a backslash continues); comments are kept, as bash
ignores them.
"""
import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
from dataclasses import dataclass
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
DOCS = ["README.md"] + sorted(f"docs/{p.name}" for p in (REPO / "docs").glob("*.md"))


@dataclass
class Rule:
    pattern: str   # a regular expression the command must match from its start
    kind: str      # package, example, stage, by-hand
    how: str       # for stage: "<file>: <text it holds>"; for by-hand: when and how


RULES = [
    # The README's two commands: CI's .ci/run calls the second on a fresh machine.
    Rule(r"scripts/test\.sh$", "stage", ".ci/run: exec bash scripts/test.sh"),
    Rule(r"scripts/run\.sh \[picture files\.\.\.\]", "stage", "scripts/test.sh: run_desktop_check.sh"),
    Rule(r"scripts/setup\.sh --native && scripts/build-package\.sh", "package", ""),
    Rule(r"apt install \./build/native-release/glyphwright-cli_\*_amd64\.deb", "package", ""),
    Rule(r"cmake --install build/native-release --prefix ~/\.local", "package", ""),
    Rule(r"scripts/build-package\.sh\s", "package", ""),
    Rule(r"(cat photo\.png \| )?glyphwright-cli ", "example", ""),
    # The C library's packages and its example, built with pkg-config and with CMake.
    Rule(r"apt install \./build/native-release/libglyphwright1_\*_amd64\.deb \./build/native-release/libglyphwright-dev_",
         "package", ""),
    Rule(r"cc -o build/convert_picture lib/examples/convert_picture\.c \$\(pkg-config --cflags --libs glyphwright\)",
         "package", ""),
    Rule(r"cmake -S lib/examples -B build/example && cmake --build build/example$", "package", ""),
    Rule(r"build/(example/)?convert_picture docs/images/rose-and-art\.png ", "package", ""),
    Rule(r"python3 tests/tools/check_abi\.py record ", "by-hand",
         "after an incompatible change of the interface; the native stage's library_abi compares against the record"),
    Rule(r"scripts/setup\.sh$", "stage", "scripts/test.sh: scripts/setup.sh\""),
    # Building by hand: the stages configure the same source folders with the
    # same toolchain files (gw_configure adds the generator and build type).
    Rule(r"cmake -S \. -B build/native && cmake --build build/native -j2", "stage",
         "scripts/common.sh: cmake -S \"$GW_REPO\" -B"),
    Rule(r"ctest --test-dir build/native$", "stage", "scripts/test.sh: ctest --test-dir \"$dir\""),
    Rule(r"cmake -S \. -B build/win(64|32) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-(x86_64|i686)-w64-mingw32\.cmake",
         "stage", "scripts/common.sh: cmake/toolchain-$triple.cmake"),
    Rule(r"cmake --build build/win(64|32) -j2", "stage", "scripts/test.sh: gw_build \"$dir\""),
    Rule(r"scripts/wine-prefix\.sh && ctest --test-dir build/win64", "stage",
         "scripts/test.sh: \"$GW_REPO/scripts/wine-prefix.sh\""),
    Rule(r"scripts/wine-prefix\.sh && scripts/wine-run\.sh build/win64/glyphwright\.exe", "stage",
         "scripts/run.sh: scripts/wine-run.sh\" \"$dir/glyphwright.exe\""),
    Rule(r"\(cd build/win32 && cpack -B release\)", "stage", "scripts/test.sh: cpack -B \"$dir/release\""),
    Rule(r"ctest --test-dir build/(native|win64) (-R robustness_cli|-L robustness)", "stage",
         "tests/robustness/CMakeLists.txt: LABELS robustness"),
    Rule(r"ctest --test-dir build/win64 -R e2e", "stage", "tests/e2e/CMakeLists.txt: e2e"),
    Rule(r"scripts/wine-run\.sh build/win64/tests/e2e/gw_e2e_driver\.exe", "stage",
         "tests/e2e/CMakeLists.txt: COMMAND gw_e2e_driver --app="),
    Rule(r"GLYPHWRIGHT_LIBRARY_DIR=build/native-release/lib python3 -m pip wheel --no-build-isolation --no-deps", "stage",
         "scripts/test.sh: -m pip wheel -q --no-build-isolation --no-deps"),
    Rule(r"scripts/build-python-package\.sh\s", "stage", "scripts/test.sh: scripts/build-python-package.sh\""),
    Rule(r"scripts/build-js\.sh$", "stage", "scripts/test.sh: scripts/build-js.sh\" \"$native\""),
    Rule(r"scripts/build-web\.sh\s", "stage", "scripts/test.sh: scripts/build-web.sh\" \"$native\""),
    Rule(r"node tests/web/page_test\.mjs --page build/web/glyphwright\.html", "stage",
         "scripts/test.sh: tests/web/page_test.mjs\" --page \"$GW_BUILD/web/glyphwright.html\""),
    Rule(r"CC=clang CXX=clang\+\+ cmake -S \. -B build/fuzz", "stage", "scripts/test.sh: CC=clang CXX=clang++ gw_configure"),
    Rule(r"cmake --build build/fuzz -j2 --target fuzz_targets", "stage", "scripts/test.sh: fuzz_targets"),
    Rule(r"tests/fuzz/fuzz\.sh --runs 2000", "stage", "scripts/test.sh: tests/fuzz/fuzz.sh"),
    Rule(r"tests/fuzz/fuzz\.sh --time 900 jpeg", "by-hand",
         "fifteen minutes a target; the same script as the fuzz stage with --time instead of --runs"),
    Rule(r"GW_LONG_SESSION_ROUNDS=200 ctest --test-dir build/win64 -L long_session", "by-hand",
         "37 minutes; the win64 and i686 stages run the same test with fewer rounds"),
    Rule(r"(GW_BENCH_SECTIONS=\"6 7\" )?tests/bench/run_bench\.sh", "by-hand",
         "the benchmark, about 10 minutes; its figures and their date are in docs/performance.md"),
    Rule(r"GW_MONO_FACE=\"[^\"]+\" GW_WINEPREFIX=\S+ scripts/wine-prefix\.sh$", "by-hand",
         "another face's prefix for the masks alone; the compare stage prepares the default one the same way"),
    Rule(r"GW_WINEPREFIX=\S+ python3 tests/tools/compare_builds\.py --masks-only", "by-hand",
         "another face's glyph tables; the compare and i686 stages run the same script with the default face"),
    Rule(r"scripts/i686/setup-i686\.sh && scripts/i686/prefix-i686\.sh && scripts/i686/server-i686\.sh start",
         "stage", "scripts/test.sh: setup-i686.sh"),
    Rule(r"scripts/i686/run-i686\.sh build/win32/", "stage", "scripts/test.sh: run-i686.sh"),
    Rule(r"scripts/i686/server-i686\.sh stop", "stage", "scripts/test.sh: server-i686.sh\" stop"),
]


def commands():
    """(file, line number, command) for every command of every ```sh block."""
    found = []
    for name in DOCS:
        in_block, pending, start = False, "", 0
        for number, line in enumerate((REPO / name).read_text(encoding="utf-8").splitlines(), 1):
            if line.startswith("```"):
                in_block = line.strip() == "```sh" and not in_block
                continue
            if not in_block or (not line.strip() and not pending):
                continue
            if not pending:
                start = number
            if line.rstrip().endswith("\\"):
                pending += line.rstrip()[:-1] + " "
                continue
            command = (pending + line).strip()
            pending = ""
            if command.startswith("#"):
                continue  # a comment line of its own: the block's headings
            found.append((name, start, command))
    return found


def rule_of(command):
    for rule in RULES:
        if re.match(rule.pattern, command):
            return rule
    return None


def stage_evidence_missing(rule, command):
    """The stage rule's file no longer holds its text (the stage changed)."""
    match = re.match(rule.pattern, command)
    file_name, text = rule.how.split(": ", 1)
    for index, group in enumerate(match.groups(), 1):
        text = text.replace(f"${index}", group or "")
    path = REPO / file_name
    return not path.is_file() or text not in path.read_text(encoding="utf-8")


def named_scripts(command):
    """The repository's scripts a command calls, as written."""
    return [word for word in re.findall(r"(?:^|[\s(&|;])((?:scripts|tests)/[\w./-]+\.sh)", command)]


def check():
    problems = []
    for name, line, command in commands():
        rule = rule_of(command)
        where = f"{name}:{line}: {command}"
        if rule is None:
            problems.append(f"{where}\n    no row of tests/tools/doc_commands.py says how this is checked")
            continue
        if rule.kind == "stage" and stage_evidence_missing(rule, command):
            problems.append(f"{where}\n    the stage no longer holds what the table says: {rule.how}")
        for script in named_scripts(command):
            if not os.access(REPO / script, os.X_OK):
                problems.append(f"{where}\n    {script} is missing or not executable")
    for problem in problems:
        print(problem, file=sys.stderr)
    print(f"{len(commands())} commands in {len(DOCS)} files, {len(problems)} problems")
    return 1 if problems else 0


def list_commands():
    for name, line, command in commands():
        rule = rule_of(command)
        kind, how = (rule.kind, rule.how) if rule else ("NOT CHECKED", "")
        print(f"{name}:{line}: [{kind}] {command}" + (f"\n    {how}" if how else ""))
    return 0


def prepare_examples(work):
    """photo.jpg, photo.png and another JPEG for the examples' *.jpg."""
    sources = REPO / "build" / "deps" / "src" / "libjpeg-turbo" / "testimages"
    shutil.copy(sources / "testorig.jpg", work / "photo.jpg")
    shutil.copy(sources / "testimgint.jpg", work / "second.jpg")
    shutil.copy(REPO / "docs" / "images" / "rose-and-art.png", work / "photo.png")


def run(kind, work):
    work.mkdir(parents=True, exist_ok=True)
    if kind == "example":
        prepare_examples(work)
    chosen = [(name, line, command) for name, line, command in commands()
              if (rule := rule_of(command)) is not None and rule.kind == kind]
    if not chosen:
        print(f"no command of kind {kind}", file=sys.stderr)
        return 1
    failed = 0
    log = work / f"{kind}.log"
    # The package commands run in the repository, as its README says; ~/.local
    # is the work folder's, so nothing lands in the caller's home.
    cwd, env = (REPO, dict(os.environ, HOME=str(work / "home"))) if kind == "package" else (work, None)
    with log.open("w", encoding="utf-8") as out:
        for name, line, command in chosen:
            out.write(f"$ {command}\n")
            out.flush()
            result = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", command], cwd=cwd, env=env,
                                    stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
            status = "ok" if result.returncode == 0 else f"FAILED with exit code {result.returncode}"
            print(f"{name}:{line}: {status}: {command}")
            failed += result.returncode != 0
    if failed:
        print(f"{failed} of {len(chosen)} commands failed; their output is in {log}", file=sys.stderr)
    return 1 if failed else 0


def script(kind):
    print("set -e -o pipefail")
    for name, line, command in commands():
        rule = rule_of(command)
        if rule is not None and rule.kind == kind:
            print(f"echo {shlex.quote(f'$ {command}  ({name}:{line})')}")
            print(command)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("action", choices=["list", "check", "run", "script"])
    parser.add_argument("kind", nargs="?", choices=["package", "example"])
    parser.add_argument("--work", type=Path)
    args = parser.parse_args()
    if args.action == "list":
        return list_commands()
    if args.action == "check":
        return check()
    if args.action == "script":
        if not args.kind:
            parser.error("script needs a kind")
        return script(args.kind)
    if not args.kind or not args.work:
        parser.error("run needs a kind and --work")
    return run(args.kind, args.work.resolve())


if __name__ == "__main__":
    sys.exit(main())
