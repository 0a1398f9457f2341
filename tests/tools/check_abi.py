#!/usr/bin/env python3
"""The C library's interface against its recorded ABI (abigail-tools).

check_abi.py compare --library LIB --abi FILE
    abidiff of the built library against the recorded ABI, the types of the
    public header only: fails on an incompatible change (a changed structure,
    a changed or removed call); an added call is compatible and passes.
check_abi.py record --library LIB --abi FILE --headers DIR
    Writes the recorded ABI anew (after a change the version says).
check_abi.py self-test --headers DIR --work DIR
    Shows the comparison catching a change: two small libraries built from
    the header, one as it is and one from a copy with a structure and a
    signature changed, must be reported incompatible (and the first against
    itself not).
"""
import argparse
import re
import subprocess
import sys
from pathlib import Path

# abidiff's exit status bits (abidiff(1)).
ERROR, USAGE, CHANGE, INCOMPATIBLE = 1, 2, 4, 8


# What the handles hold is no part of the ABI: callers see them as opaque.
SUPPRESSIONS = Path(__file__).resolve().parents[2] / "lib" / "abi" / "opaque_handles.abignore"
# The exported calls and the types they reach, as the header declares them.
SCOPE = ["--exported-interfaces-only", "--suppressions", str(SUPPRESSIONS)]


def record(library, abi, headers):
    Path(abi).parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["abidw", *SCOPE, "--header-file", str(Path(headers) / "glyphwright.h"), "--drop-private-types",
                    "--no-show-locs", "--no-corpus-path", "--no-comp-dir-path", "--out-file", abi, library],
                   check=True)


def diff(abi, library):
    """abidiff's status and report."""
    ran = subprocess.run(["abidiff", *SCOPE, abi, library], capture_output=True, text=True)
    return ran.returncode, ran.stdout + ran.stderr


def incompatible(code, report):
    """abidiff sets INCOMPATIBLE only for what is surely so (a call removed);
    a changed structure or parameter is a CHANGE: any change but additions
    counts here."""
    if code & INCOMPATIBLE:
        return True
    if not code & CHANGE:
        return False
    summaries = re.findall(r"(\d+) Removed(?: \([^)]*\))?, (\d+) Changed", report)
    return any(int(removed) or int(changed) for removed, changed in summaries)


def compare(args):
    code, report = diff(args.abi, args.library)
    if code & (ERROR | USAGE):
        print(f"FAIL: abidiff could not compare (status {code}):\n{report}")
        return 1
    if incompatible(code, report):
        print(f"FAIL: the interface changed incompatibly against {args.abi}:\n{report}\n"
              "Raise the SONAME's major version, then record the ABI again (check_abi.py record).")
        return 1
    print("ok: compatible" + (" (calls added)" if code & CHANGE else ""))
    return 0


# A definition of each call the small libraries keep: enough for abidw to see
# the structures and signatures through them.
STUB = """#include "glyphwright.h"
gw_status gw_art_cells(const gw_art* art, gw_cell* cells, size_t capacity) { (void)art; (void)cells; (void)capacity; return GW_OK; }
gw_status gw_art_format(gw_art* art, gw_format format, gw_encoding encoding, gw_newline newline, int cell_scale,
                        const char* title, gw_bytes* out) {
  (void)art; (void)format; (void)encoding; (void)newline; (void)cell_scale; (void)title; (void)out; return GW_OK;
}
"""


def build(work, name, header_text, stub):
    folder = work / name
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "glyphwright.h").write_text(header_text)
    (folder / "stub.c").write_text(stub)
    library = folder / "libstub.so"
    subprocess.run(["cc", "-g", "-shared", "-fPIC", "-I", folder, "-o", library, folder / "stub.c"], check=True)
    return folder, library


def self_test(args):
    work = Path(args.work)
    header = (Path(args.headers) / "glyphwright.h").read_text()
    changes = [("  uint32_t character;  /* a Unicode code point */", "  uint16_t character;"),
               ("gw_cell* cells, size_t capacity);", "gw_cell* cells, int capacity);")]
    changed = header
    for old, new in changes:
        if old not in changed:
            print(f"FAIL: the header no longer has '{old}' to change")
            return 1
        changed = changed.replace(old, new)
    same_dir, same = build(work, "as_it_is", header, STUB)
    changed_dir, other = build(work, "changed", changed, STUB.replace("size_t capacity", "int capacity"))
    abi = work / "as_it_is.abi"
    record(same, abi, same_dir)
    code_same, report_same = diff(abi, same)
    code_changed, report = diff(abi, other)
    if code_same != 0:
        print(f"FAIL: the library against its own ABI: status {code_same}\n{report_same}")
        return 1
    if not incompatible(code_changed, report) or "uint32_t character" not in report or "'typedef size_t' changed" not in report:
        print(f"FAIL: the changed structure and signature were not reported (status {code_changed}):\n{report}")
        return 1
    print("ok: a changed structure and signature are reported incompatible")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    modes = parser.add_subparsers(dest="mode", required=True)
    for mode in ("compare", "record"):
        sub = modes.add_parser(mode)
        sub.add_argument("--library", required=True)
        sub.add_argument("--abi", required=True)
        sub.add_argument("--headers", required=mode == "record")
    test = modes.add_parser("self-test")
    test.add_argument("--headers", required=True)
    test.add_argument("--work", required=True)
    args = parser.parse_args()
    if args.mode == "record":
        record(args.library, args.abi, args.headers)
        return 0
    return compare(args) if args.mode == "compare" else self_test(args)


if __name__ == "__main__":
    sys.exit(main())
