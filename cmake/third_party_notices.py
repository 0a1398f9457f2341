#!/usr/bin/env python3
"""Writes the third-party notices of the Windows programs: the licences of
what they link statically, taken from the very sources and packages that
were linked, so the notices always match the release. With --page, those of
the browser page instead: the libraries its WebAssembly program holds and
the face it embeds. The Windows archives carry the page, so their notices
end with the face's.

    third_party_notices.py --out FILE --deps-include DIR --sources DIR
                           --zlib-header FILE --compiler-version VERSION
    third_party_notices.py --page --out FILE --deps-include DIR --sources DIR --zlib-header FILE
"""
import argparse
import re
import subprocess
import sys
from pathlib import Path

GCC_COPYRIGHT = Path("/usr/share/doc/gcc-mingw-w64-base/copyright")
MINGW_COPYRIGHT = Path("/usr/share/doc/mingw-w64-common/copyright")
DEJAVU_COPYRIGHT = Path("/usr/share/doc/fonts-dejavu-core/copyright")
EMSCRIPTEN_COPYRIGHT = Path("/usr/share/doc/emscripten/copyright")


def define(header, name):
    match = re.search(r"#define\s+" + name + r"\s+\"?([^\"\s]+)", header.read_text(errors="replace"))
    if not match:
        sys.exit(f"third_party_notices: no {name} in {header}")
    return match.group(1)


def between(text, start, end, source):
    """The lines from the one starting with `start` to the one containing `end`."""
    begin = text.find(start)
    stop = text.find(end, begin)
    if begin < 0 or stop < 0:
        sys.exit(f"third_party_notices: '{start}' ... '{end}' not found in {source}")
    return text[begin:text.index("\n", stop)].rstrip()


def dep5_licence(path, name):
    """The text of licence `name` in a Debian machine-readable copyright file:
    the first 'License: name' with text under it, unindented, ' .' as blank."""
    lines = path.read_text(errors="replace").splitlines()
    for i, line in enumerate(lines):
        if line.strip() != f"License: {name}":
            continue
        body = []
        for following in lines[i + 1:]:
            if not following.startswith((" ", "\t")):
                break
            body.append("" if following.strip() == "." else following[1:])
        if body:
            return "\n".join(body).rstrip()
    sys.exit(f"third_party_notices: no text of licence {name} in {path}")


def package_version(package):
    result = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True, text=True)
    return result.stdout.strip() if result.returncode == 0 and result.stdout.strip() else "unknown"


def section(title, *parts):
    rule = "=" * 78
    return f"{rule}\n{title}\n{rule}\n\n" + "\n\n".join(p.strip("\n") for p in parts) + "\n"


def face_section():
    return section(f"DejaVu Sans Mono (fonts-dejavu-core {package_version('fonts-dejavu-core')}), "
                   "embedded in glyphwright.html",
                   "Fonts are (c) Bitstream (see below). DejaVu changes are in public domain.",
                   dep5_licence(DEJAVU_COPYRIGHT, "bitstream-vera"))


def jpeg_section(include, sources):
    jpeg_version = define(include / "jconfig.h", "LIBJPEG_TURBO_VERSION")
    ijg_readme = sources / "libjpeg-turbo" / "README.ijg"
    return section(f"libjpeg-turbo {jpeg_version}",
                   "This software is based in part on the work of the Independent JPEG Group.",
                   (sources / "libjpeg-turbo" / "LICENSE.md").read_text(errors="replace"),
                   "The IJG License (from README.ijg):\n\n"
                   + between(ijg_readme.read_text(errors="replace"), "LEGAL ISSUES\n=",
                             "assumed by the product vendor.", ijg_readme))


def page_notices(png_version, zlib_section, include, sources):
    sections = [
        section(f"libpng {png_version}", (sources / "libpng" / "LICENSE").read_text(errors="replace")),
        jpeg_section(include, sources),
        zlib_section,
        section(f"Emscripten {package_version('emscripten')}: the C and C++ runtime of the WebAssembly program",
                "The program is built with Emscripten, whose runtime (musl libc, libc++, libc++abi, "
                "compiler-rt and its JavaScript support) is under the MIT and University of Illinois/NCSA "
                "licences and the Apache License 2.0 with LLVM Exceptions; the exception waives the "
                "attribution requirements for compiled forms. Emscripten's own notice:",
                dep5_licence(EMSCRIPTEN_COPYRIGHT, "Expat")),
        face_section(),
    ]
    return ("Glyphwright's browser page holds the following third-party software.\n"
            "Their licences ask that these notices go with every copy.\n\n" + "\n".join(sections))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--deps-include", required=True, help="include folder of the built libpng and libjpeg")
    parser.add_argument("--sources", required=True, help="the unpacked libpng and libjpeg-turbo sources")
    parser.add_argument("--zlib-header", required=True)
    parser.add_argument("--compiler-version")
    parser.add_argument("--page", action="store_true", help="the browser page's notices")
    args = parser.parse_args()

    include, sources = Path(args.deps_include), Path(args.sources)
    png_version = define(include / "png.h", "PNG_LIBPNG_VER_STRING")
    if args.page:
        zlib_header = Path(args.zlib_header)
        zlib_version = define(zlib_header, "ZLIB_VERSION")
        zlib_section = section(f"zlib {zlib_version}",
                               between(zlib_header.read_text(errors="replace"), f"  version {zlib_version}",
                                       "madler@alumni.caltech.edu", zlib_header))
        Path(args.out).write_text(page_notices(png_version, zlib_section, include, sources), encoding="utf-8")
        return 0
    if not args.compiler_version:
        sys.exit("third_party_notices: --compiler-version is needed")
    zlib_header = Path(args.zlib_header)
    zlib_version = define(zlib_header, "ZLIB_VERSION")

    sections = [
        section(f"libpng {png_version}", (sources / "libpng" / "LICENSE").read_text(errors="replace")),
        jpeg_section(include, sources),
        section(f"zlib {zlib_version}",
                between(zlib_header.read_text(errors="replace"), f"  version {zlib_version}",
                        "madler@alumni.caltech.edu", zlib_header)),
        section(f"GCC runtime libraries: libgcc and libstdc++ (GCC {args.compiler_version})",
                "These are covered by the GNU General Public License version 3 with the GCC "
                "Runtime Library Exception, which permits distributing programs that combine "
                "them with independent modules under terms of one's choice:",
                between(GCC_COPYRIGHT.read_text(errors="replace"), "GCC RUNTIME LIBRARY EXCEPTION",
                        "requirements of the license of GCC.", GCC_COPYRIGHT)),
        section(f"mingw-w64 runtime {package_version('mingw-w64-common')}: start-up code and C runtime support",
                "Copyright (c) 2009-2016 the mingw-w64 project",
                dep5_licence(MINGW_COPYRIGHT, "ZPL-2.1"),
                "Its floating-point conversions (gdtoa): Copyright (c) 1997-2001 Lucent Technologies",
                dep5_licence(MINGW_COPYRIGHT, "Lucent")),
        section(f"winpthreads (mingw-w64 {package_version('mingw-w64-common')})",
                "Copyright (c) 2011-2016 mingw-w64 project",
                dep5_licence(MINGW_COPYRIGHT, "expat"),
                "Its pthread.h: Copyright (c) 2010 Lockless Inc.",
                dep5_licence(MINGW_COPYRIGHT, "BSD-3-clause-Lockless")),
        face_section(),
    ]
    intro = ("Glyphwright's Windows programs contain the following libraries, linked\n"
             "statically, and its browser page glyphwright.html the face at the end\n"
             "(the page lists its own notices too). Their licences ask that these\n"
             "notices go with every copy.\n\n")
    text = intro + "\n".join(sections)
    # Read on Windows: CR LF line ends.
    Path(args.out).write_bytes(text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
