#!/usr/bin/env python3
"""Runs end-to-end scenarios of the driver (tests/e2e) that need the pictures
of make_bad_inputs.py: makes them, then runs

    gw_e2e_driver --app=... --cli=... --out=WORK/out --gtest_filter=FILTER

under Wine with GW_BAD_INPUTS naming their folder (as a Windows path).

Wine run by root keeps the read-only attribute as Unix permissions, which root
does not obey, so no Windows program can make a file that the application
fails to write. Where chattr works, a file made immutable here stands in for
it (GW_READ_ONLY_FILE); it is made writable again afterwards, whatever happens.

    run_app_scenarios.py --driver EXE --app EXE --cli EXE --wine-run SCRIPT
                         --work DIR --filter FILTER [--sources DIR]

Exit status: the driver's; 77 (skipped) when the inputs cannot be made here.
"""
import argparse
import os
import shutil
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tools"))
from gwtools import windows_path  # noqa: E402
import make_bad_inputs  # noqa: E402


def make_immutable(path):
    """True when `path` now refuses every write, root's included."""
    if not shutil.which("chattr"):
        return False
    return subprocess.run(["chattr", "+i", str(path)], capture_output=True).returncode == 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--driver", "--app", "--cli", "--wine-run", "--work", "--filter"):
        parser.add_argument(option, required=True)
    parser.add_argument("--sources", default=None, help="the unpacked library sources")
    args = parser.parse_args()

    work = Path(args.work)
    inputs = work / "inputs"
    made = make_bad_inputs.make_into(inputs, args.sources)
    if made != 0:
        return made

    env = dict(os.environ, GW_BAD_INPUTS=windows_path(inputs))
    read_only = work / "read-only" / "read-only.txt"
    read_only.parent.mkdir(parents=True, exist_ok=True)
    if read_only.exists():  # left immutable by a run that was killed
        subprocess.run(["chattr", "-i", str(read_only)], capture_output=True)
    read_only.write_bytes(b"an earlier text\r\n")
    immutable = make_immutable(read_only)
    if immutable:
        env["GW_READ_ONLY_FILE"] = windows_path(read_only)
    try:
        return subprocess.run([args.wine_run, args.driver, "--app=" + args.app, "--cli=" + args.cli,
                               "--out=" + str(work / "out"), "--gtest_filter=" + args.filter], env=env).returncode
    finally:
        if immutable:
            subprocess.run(["chattr", "-i", str(read_only)], capture_output=True)


if __name__ == "__main__":
    sys.exit(main())
