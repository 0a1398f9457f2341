"""Builds the glyphwright module over libglyphwright.

Where the library is found, in this order:
  - GLYPHWRIGHT_LIBRARY_DIR (holding libglyphwright.so) and
    GLYPHWRIGHT_INCLUDE_DIR (holding glyphwright.h), when set;
  - the tree's own build: ../../lib/glyphwright.h and the first of
    build/native-release, build/native holding the library;
  - pkg-config glyphwright (an installed libglyphwright-dev).
A library from a build folder goes into the wheel beside the module, found
through $ORIGIN, so the wheel installs anywhere; an installed one is linked
where it is (the Debian package depends on libglyphwright1 instead).
"""
import os
import re
import shutil
import subprocess
from pathlib import Path

from pybind11.setup_helpers import Pybind11Extension, build_ext
from setuptools import setup

HERE = Path(__file__).resolve().parent
REPO = HERE.parents[1]


def project_version():
    text = (REPO / "CMakeLists.txt").read_text()
    return re.search(r"^project\(Glyphwright VERSION ([0-9.]+)", text, re.M).group(1)


def find_library():
    """(include dir, library dir, whether to carry the library in the wheel)"""
    library_dir = os.environ.get("GLYPHWRIGHT_LIBRARY_DIR")
    if library_dir:
        include_dir = os.environ.get("GLYPHWRIGHT_INCLUDE_DIR", str(REPO / "lib"))
        return include_dir, library_dir, os.environ.get("GLYPHWRIGHT_CARRY_LIBRARY", "1") == "1"
    for build in ("native-release", "native"):
        folder = REPO / "build" / build
        if (folder / "libglyphwright.so").exists():
            return str(REPO / "lib"), str(folder), True
    try:
        flags = subprocess.run(["pkg-config", "--cflags-only-I", "--libs-only-L", "glyphwright"], check=True,
                               capture_output=True, text=True).stdout.split()
    except (OSError, subprocess.CalledProcessError):
        raise SystemExit("libglyphwright not found: build it (scripts/build-package.sh), install "
                         "libglyphwright-dev, or set GLYPHWRIGHT_LIBRARY_DIR")
    include = [f[2:] for f in flags if f.startswith("-I")]
    libs = [f[2:] for f in flags if f.startswith("-L")]
    return (include[0] if include else "/usr/include"), (libs[0] if libs else None), False


INCLUDE_DIR, LIBRARY_DIR, CARRY = find_library()


class BuildWithLibrary(build_ext):
    """Copies the library the module links next to it when it is carried.
    Always links anew: whether the library is carried changes the module's
    run path, which setuptools' date check cannot see."""

    def finalize_options(self):
        super().finalize_options()
        self.force = True

    def run(self):
        super().run()
        target = Path(self.build_lib) / "glyphwright"
        for stale in target.glob("libglyphwright.so.*"):  # from an earlier build that carried it
            stale.unlink()
        if not CARRY:
            return
        # The name the module asks for (the SONAME) and the file it stands for.
        for path in sorted(Path(LIBRARY_DIR).glob("libglyphwright.so.*")):
            if re.fullmatch(r"libglyphwright\.so\.[0-9]+", path.name):
                shutil.copyfile(path.resolve(), target / path.name)


extension = Pybind11Extension(
    "glyphwright._native",
    ["src/glyphwright_module.cpp"],
    include_dirs=[INCLUDE_DIR],
    library_dirs=[LIBRARY_DIR] if LIBRARY_DIR else [],
    libraries=["glyphwright"],
    runtime_library_dirs=["$ORIGIN"] if CARRY else [],
    extra_compile_args=["-Wall", "-Wextra"],
    cxx_std=20,
)

setup(
    name="glyphwright",
    version=project_version(),
    description="Pictures into text art by matching glyph shapes",
    license="MIT",
    packages=["glyphwright"],
    python_requires=">=3.9",
    install_requires=["numpy"],
    ext_modules=[extension],
    cmdclass={"build_ext": BuildWithLibrary},
    zip_safe=False,
)
