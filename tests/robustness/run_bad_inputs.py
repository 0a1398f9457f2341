#!/usr/bin/env python3
"""Feeds every case of make_bad_inputs.py to `glyphwright-cli convert` and
`glyphwright-cli pixels` (the Windows build under Wine, or the native build,
typically under AddressSanitizer) and checks what each gives:

  a picture that must load   exit code 0, no message, the text's length and
                             the PPM's size follow from the picture's size;
  a picture that must fail   exit code 1 and the one-line message
                             "glyphwright-cli <command>: cannot load the picture '<path>'";
  every case                 no crash (no other exit code, no "Unhandled"
                             report from Wine, no sanitizer report) and no
                             hang (a generous timeout ends it and fails the
                             case).

Times are measured and printed, never asserted.

    run_bad_inputs.py --cli CLI.exe --hold HOLD.exe --wine-run scripts/wine-run.sh
                      --work DIR [--report FILE]
    run_bad_inputs.py --cli build/native/glyphwright-cli --work DIR [--report FILE]

Natively a file held open by another program can still be read (POSIX has no
sharing modes): that case is left out.

Exit status 0 when every case passes, 1 otherwise, 77 (skipped) when the
inputs cannot be made here.
"""
import argparse
import os
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tools"))
import gwtools  # noqa: E402
import make_bad_inputs  # noqa: E402

TIMEOUT = 600  # seconds per run: a hang guard, far above the real times (20 s at most)


NATIVE = False  # set from the command line: no Wine, plain paths


def program_path(path):
    return gwtools.program_path(path, windows=not NATIVE)


def converted_text_length(width, height):
    # One byte per cell plus CR LF per row of cells; cells start at 0, 8, ...
    # while <= width and at 0, 13, ... while <= height.
    return (height // 13 + 1) * (width // 8 + 1 + 2)


def run(command, timeout):
    """gwtools.run with the output as text."""
    ran = gwtools.run(command, timeout)
    return ran._replace(out=ran.out.decode(errors="replace"), err=ran.err.decode(errors="replace"))


def ppm_header(path):
    """(width, height, header length) of a binary PPM written by the cli."""
    with open(path, "rb") as f:
        _, width, height, _, header = gwtools.pnm_header(f.read(64))
    return width, height, header


class Case:
    def __init__(self, row, inputs):
        self.name, self.file, self.expect, self.setup, self.what = row
        self.path = program_path(inputs / self.file)
        self.size = None
        if self.expect.startswith("loads "):
            self.size = tuple(int(v) for v in self.expect.split()[1].split("x"))
        self.results = {}  # command -> (passed, summary)

    def command(self, args, hold):
        if NATIVE:
            return [args.cli] + self.cli_args
        if self.setup == "held-open":
            return [args.wine_run, hold, self.path, program_path(args.cli)] + self.cli_args
        return [args.wine_run, args.cli] + self.cli_args


def health_problem(result):
    """Why a run counts as a crash or a hang, or None."""
    if result.code == "timeout":
        return "hung (killed after the timeout)"
    if result.code not in (0, 1):
        return "ended with exit code %s" % result.code
    if "Unhandled" in result.err or "wine: " in result.err:
        return "crashed: " + result.err.strip().splitlines()[0]
    if "Sanitizer" in result.err or "runtime error:" in result.err:
        return "sanitizer report: " + next(l for l in result.err.splitlines() if "Sanitizer" in l or "runtime error" in l)
    return None


def judge_failure(case, command, result):
    expected = "glyphwright-cli %s: cannot load the picture '%s'" % (command, case.path)
    if result.code != 1:
        return False, "exit %s, expected 1 (the picture must not load)" % result.code
    if result.err.strip() != expected:
        return False, "message %r, expected %r" % (result.err.strip(), expected)
    return True, "exit 1, \"cannot load the picture\""


def judge_convert(case, result, output):
    if case.size is None:
        return judge_failure(case, "convert", result)
    if result.code != 0:
        return False, "exit %s: %s" % (result.code, result.err.strip())
    text = output.read_bytes() if output.exists() else b""
    width, height = case.size
    expected = converted_text_length(width, height)
    if len(text) != expected:
        return False, "%d bytes of text, expected %d" % (len(text), expected)
    lines = text.split(b"\r\n")
    if lines[-1] != b"" or any(len(line) != width // 8 + 1 or 0 in line for line in lines[:-1]):
        return False, "text is not %d lines of %d codes each ending in CR LF" % (height // 13 + 1, width // 8 + 1)
    return True, "exit 0, %d x %d characters" % (width // 8 + 1, height // 13 + 1)


def judge_pixels(case, result, output):
    if case.size is None:
        if output.exists():
            return False, "wrote %s although the picture must not load" % output.name
        return judge_failure(case, "pixels", result)
    if result.code != 0:
        return False, "exit %s: %s" % (result.code, result.err.strip())
    width, height = case.size
    if result.out.strip() != "%s: %d x %d" % (case.path, width, height):
        return False, "printed %r" % result.out.strip()
    got_w, got_h, header = ppm_header(output)
    if (got_w, got_h) != case.size or output.stat().st_size != header + 3 * width * height:
        return False, "PPM of %dx%d and %d bytes" % (got_w, got_h, output.stat().st_size)
    return True, "exit 0, %d x %d pixels" % (width, height)


def run_case(case, args, work):
    for command in ("convert", "pixels"):
        output = work / ("%s.%s" % (case.file.replace("/", "_"), "txt" if command == "convert" else "ppm"))
        if output.exists():
            output.unlink()
        if command == "convert":
            # The native build writes UTF-8 and LF unless asked for the Windows build's bytes.
            same_bytes = ["--encoding", "cp1252", "--newline", "crlf"] if NATIVE else []
            case.cli_args = ["convert"] + same_bytes + ["--output", program_path(output), case.path]
        else:
            case.cli_args = ["pixels", case.path, program_path(output)]
        result = run(case.command(args, args.hold), TIMEOUT)
        problem = health_problem(result)
        if problem:
            passed, summary = False, problem
        elif command == "convert":
            passed, summary = judge_convert(case, result, output)
        else:
            passed, summary = judge_pixels(case, result, output)
        if output.exists() and output.stat().st_size > 1 << 24:
            output.unlink()  # the largest picture's is 400 MB
        case.results[command] = (passed, summary, result.seconds)


def report_table(cases):
    lines = ["| input | expected | `convert` | `pixels` |", "| --- | --- | --- | --- |"]
    for case in cases:
        cells = []
        for command in ("convert", "pixels"):
            passed, summary, seconds = case.results[command]
            cells.append("%s%s (%.1f s)" % ("" if passed else "**FAILED** ", summary, seconds))
        lines.append("| %s | %s | %s | %s |" % (case.name, case.expect, cells[0], cells[1]))
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True, help="glyphwright-cli.exe")
    parser.add_argument("--hold", help="gw_hold_file_open.exe (Windows build)")
    parser.add_argument("--wine-run", help="scripts/wine-run.sh (Windows build; without it the cli is native)")
    parser.add_argument("--work", required=True, help="folder for the inputs and the outputs")
    parser.add_argument("--sources", default=None, help="the unpacked library sources")
    parser.add_argument("--report", help="also write the results as a Markdown table here")
    args = parser.parse_args()
    global NATIVE
    NATIVE = args.wine_run is None
    if NATIVE:
        # A sanitizer's report must not pass for the cli's own exit code 1.
        os.environ["ASAN_OPTIONS"] = "exitcode=86:" + os.environ.get("ASAN_OPTIONS", "")
        os.environ["UBSAN_OPTIONS"] = "exitcode=87:print_stacktrace=1:" + os.environ.get("UBSAN_OPTIONS", "")
    elif args.hold is None:
        parser.error("--hold is needed with --wine-run")

    work = Path(args.work)
    inputs = work / "inputs"
    made = make_bad_inputs.make_into(inputs, args.sources)
    if made != 0:
        return made
    rows = (inputs / "inputs.tsv").read_text().splitlines()[1:]
    cases = [Case(row.split("\t"), inputs) for row in rows]
    if NATIVE:
        cases = [case for case in cases if case.setup != "held-open"]
    outputs = work / "outputs"
    outputs.mkdir(exist_ok=True)

    failed = 0
    for case in cases:
        run_case(case, args, outputs)
        ok = all(passed for passed, _, _ in case.results.values())
        failed += not ok
        print("%-4s %-32s %-18s convert: %-40s %5.1f s | pixels: %-40s %5.1f s" % (
            "ok" if ok else "FAIL", case.name, case.expect,
            case.results["convert"][1], case.results["convert"][2],
            case.results["pixels"][1], case.results["pixels"][2]), flush=True)
    if args.report:
        Path(args.report).write_text(report_table(cases))
    print("%d passed, %d failed" % (len(cases) - failed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
