#!/usr/bin/env python3
"""Makes the bad, odd and extreme pictures that the robustness tests feed to
glyphwright-cli and to the application, and a manifest that says what each
must give.

    make_bad_inputs.py --out DIR [--sources DIR]

Everything is made here from the Python standard library, cjpeg/djpeg
(libjpeg-turbo-progs) and ImageMagick's convert, starting from the sample
pictures of the unpacked libjpeg-turbo sources; nothing is kept in the
repository. DIR/inputs.tsv lists one row per case, tab-separated:

    name  file  expect  setup  what

  file    relative to DIR ("-" never exists: the missing-file row)
  expect  "loads WxH" or "fails"
  setup   "-" or "held-open" (the file is held open without sharing while it
          is loaded)

Exit status 0 when every file was made, 1 otherwise, 77 when a tool or the
library sources are missing.
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import zlib
from pathlib import Path

SKIPPED = 77
HERE = Path(__file__).resolve().parent
REPO = HERE.parent.parent

# The slots keep sizes in signed 16 bits: 32767 is the largest side that loads.
MAX_SIDE = 32767


# --- PNG -----------------------------------------------------------------------
def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_file(width, height, rows, bit_depth=8, colour_type=2, ihdr=None):
    """A PNG from an iterable of raw rows (filter byte included). `ihdr`
    replaces the header's data when a test needs bad values with a right CRC."""
    header = ihdr or struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    packer = zlib.compressobj(9)
    idat = b"".join(packer.compress(row) for row in rows) + packer.flush()
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", idat) +
            png_chunk(b"IEND", b""))


def rgb_rows(width, height, pixel):
    """Rows of an RGB picture whose pixel (x, y) is pixel(x, y) -> (r, g, b)."""
    for y in range(height):
        yield b"\x00" + bytes(c for x in range(width) for c in pixel(x, y))


def stripes(x, y):
    # Dark and light columns, so a conversion has ink to match.
    return (20, 20, 20) if (x // 4 + y // 13) % 2 else (235, 235, 235)


def noise_rows(width, height, seed=7):
    """Rows that compress badly, so a cut lands in the middle of the image data."""
    state = seed
    for _ in range(height):
        row = bytearray(1 + width * 3)
        for i in range(1, len(row)):
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            row[i] = state >> 16 & 0xFF
        yield bytes(row)


def long_rows(width, height):
    """Rows of a wide picture: one row made once and repeated."""
    row = b"\x00" + bytes(c for x in range(width) for c in stripes(x, 0))
    for _ in range(height):
        yield row


def declared_png(width, height):
    """A valid header declaring width x height, followed by one row of data only."""
    first_row = zlib.compress(b"\x00" * (1 + 3 * width), 9)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            png_chunk(b"IDAT", first_row) + png_chunk(b"IEND", b""))


# --- BMP and ICO ---------------------------------------------------------------
def bmp_file(width, height, pixel):
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in reversed(range(height)):  # bottom-up
        row = bytes(c for x in range(width) for c in reversed(pixel(x, y)))
        rows.append(row + b"\x00" * (stride - len(row)))
    data = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(data), 0, 0, 14 + len(info)) + info + data


def ico_file(side, pixel):
    """One 32-bit image with an all-opaque AND mask."""
    xor = b"".join(bytes(c for x in range(side) for c in (*reversed(pixel(x, y)), 255))
                   for y in reversed(range(side)))
    mask_stride = ((side + 31) // 32) * 4
    mask = b"\x00" * (mask_stride * side)
    info = struct.pack("<IiiHHIIiiII", 40, side, side * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + xor + mask
    entry = struct.pack("<BBBBHHII", side % 256, side % 256, 0, 0, 1, 32, len(image), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + entry + image


def ico_of_png(png):
    """An icon file whose one image is stored as PNG (as icons of 256 pixels are)."""
    entry = struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(png), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + entry + png


# --- JPEG ----------------------------------------------------------------------
def run_tool(command, stdin_bytes=None):
    result = subprocess.run(command, input=stdin_bytes, capture_output=True)
    if result.returncode != 0:
        raise RuntimeError("%s failed: %s" % (command[0], result.stderr.decode(errors="replace").strip()))
    return result.stdout


def ppm_header(width, height):
    return b"P6\n%d %d\n255\n" % (width, height)


def ppm(width, height, pixel):
    return (ppm_header(width, height) +
            b"".join(bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height)))


def jpeg_of(width, height, pixel):
    return run_tool(["cjpeg", "-quality", "90"], ppm(width, height, pixel))


def jpeg_segments(data):
    """(marker, offset, length) of each segment up to the start of scan."""
    pos, found = 2, []
    while pos + 4 <= len(data) and data[pos] == 0xFF:
        marker, length = data[pos + 1], struct.unpack(">H", data[pos + 2:pos + 4])[0]
        found.append((marker, pos, length))
        if marker == 0xDA:
            break
        pos += 2 + length
    return found


def with_frame_size(data, width, height):
    """The same JPEG with the size in its start-of-frame changed."""
    for marker, pos, _ in jpeg_segments(data):
        if marker in (0xC0, 0xC1, 0xC2):
            return data[:pos + 5] + struct.pack(">HH", height, width) + data[pos + 9:]
    raise RuntimeError("no start of frame")


def read_ppm(data):
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    return int(fields[1]), int(fields[2]), data[pos + 1:]


def scaled_jpeg(source, width, height, out):
    """`source` (a JPEG) scaled to width x height by nearest neighbour, streamed
    row by row into cjpeg: the picture is never whole in memory. Made once:
    an existing `out` is kept (a cut-off one never gets the name)."""
    if out.exists():
        return
    part = out.with_suffix(".part")
    src_w, src_h, raster = read_ppm(run_tool(["djpeg", "-ppm", str(source)]))
    columns = [x * src_w // width for x in range(width)]
    scaled_rows = {}
    with open(part, "wb") as sink:
        encoder = subprocess.Popen(["cjpeg", "-quality", "85"], stdin=subprocess.PIPE, stdout=sink)
        encoder.stdin.write(ppm_header(width, height))
        for y in range(height):
            sy = y * src_h // height
            row = scaled_rows.get(sy)
            if row is None:
                line = raster[sy * src_w * 3:(sy + 1) * src_w * 3]
                row = bytes(line[3 * c + k] for c in columns for k in range(3))
                scaled_rows[sy] = row
            encoder.stdin.write(row)
        encoder.stdin.close()
        if encoder.wait() != 0:
            raise RuntimeError("cjpeg failed on the scaled picture")
    part.rename(out)


# --- The cases -----------------------------------------------------------------
class Maker:
    def __init__(self, out, sources):
        self.out = out
        self.jpeg_samples = sources / "libjpeg-turbo" / "testimages"
        self.rows = []

    def add(self, name, file, expect, what, setup="-"):
        self.rows.append((name, file, expect, setup, what))

    def write(self, file, data):
        (self.out / file).write_bytes(data)
        return file

    def make_all(self):
        orig = self.jpeg_samples / "testorig.jpg"
        orig_bytes = orig.read_bytes()
        good_png = png_file(40, 26, rgb_rows(40, 26, stripes))

        # Files that cannot be opened or are not pictures.
        self.add("empty file", self.write("empty.png", b""), "fails", "0 bytes")
        (self.out / "a-folder.png").mkdir(exist_ok=True)
        self.add("a directory", "a-folder.png", "fails", "a folder named like a picture")
        self.add("missing file", "missing.png", "fails", "no such file")
        self.add("held open without sharing", self.write("held-open.png", good_png), "fails",
                 "a good 40x26 PNG that another process holds open with share mode 0", setup="held-open")
        self.add("text named .png", self.write("text.png", b"This is not a picture.\r\n" * 8), "fails",
                 "plain text")
        self.add("\"BM\" then rubbish", self.write("rubbish.bmp", b"BM" + bytes(range(256)) * 2), "fails",
                 "starts like a bitmap file; the system loader refuses it")

        # Named for another format: recognised by content.
        self.add("PNG named .jpg", self.write("png-named.jpg", good_png), "loads 40x26", "a good PNG")
        self.add("JPEG named .png", self.write("jpeg-named.png", orig_bytes), "loads 227x149", "testorig.jpg")

        # Cut and damaged files.
        noisy = png_file(256, 192, noise_rows(256, 192))
        self.add("PNG cut in its image data", self.write("cut-data.png", noisy[:len(noisy) * 6 // 10]),
                 "loads 256x192", "60% of a 256x192 PNG: the rows before the cut load")
        self.add("PNG cut in its header", self.write("cut-header.png", good_png[:20]), "fails",
                 "20 bytes: signature and part of IHDR")
        self.add("JPEG cut in its scan data", self.write("cut-data.jpg", orig_bytes[:len(orig_bytes) * 6 // 10]),
                 "loads 227x149", "60% of testorig.jpg: libjpeg completes the rest")
        sos = next(pos for marker, pos, _ in jpeg_segments(orig_bytes) if marker == 0xDA)
        self.add("JPEG cut before its scan", self.write("cut-header.jpg", orig_bytes[:sos]), "fails",
                 "testorig.jpg up to its start of scan: tables but no image")
        bad_crc = bytearray(good_png)
        bad_crc[29] ^= 0xFF  # last byte of the IHDR's CRC
        self.add("IHDR with a bad CRC", self.write("ihdr-bad-crc.png", bytes(bad_crc)), "fails",
                 "good PNG, one CRC byte flipped")
        self.add("IHDR with bit depth 3", self.write(
            "ihdr-bit-depth-3.png",
            png_file(40, 26, rgb_rows(40, 26, stripes), ihdr=struct.pack(">IIBBBBB", 40, 26, 3, 2, 0, 0, 0))),
            "fails", "RGB at 3 bits per sample, CRC right")
        self.add("IHDR with width 0", self.write(
            "ihdr-width-0.png", png_file(0, 26, [b"\x00"] * 26)), "fails", "width 0, CRC right")
        self.add("JPEG of only FF D8", self.write("only-soi.jpg", b"\xff\xd8"), "fails", "two bytes")

        # Unusual JPEG kinds.
        cmyk = run_tool(["convert", str(orig), "-colorspace", "CMYK", "jpg:-"])
        self.add("CMYK JPEG", self.write("cmyk.jpg", cmyk), "loads 227x149",
                 "testorig.jpg turned CMYK by ImageMagick")
        shutil.copyfile(self.jpeg_samples / "testorig12.jpg", self.out / "12-bit.jpg")
        self.add("12-bit JPEG", "12-bit.jpg", "fails", "testorig12.jpg: 12 bits per sample")

        # Sizes at the edges.
        self.add("1 x 1 PNG", self.write("1x1.png", png_file(1, 1, rgb_rows(1, 1, stripes))), "loads 1x1", "")
        self.add("1 x 1 JPEG", self.write("1x1.jpg", jpeg_of(1, 1, stripes)), "loads 1x1", "")
        self.add("1 x 1 BMP", self.write("1x1.bmp", bmp_file(1, 1, stripes)), "loads 1x1", "")
        self.add("8 x 1 PNG", self.write("8x1.png", png_file(8, 1, rgb_rows(8, 1, stripes))), "loads 8x1",
                 "exactly one cell wide")
        for width, height, kinds in ((MAX_SIDE, 1, ("png", "jpg")), (MAX_SIDE + 1, 1, ("png", "jpg", "bmp")),
                                     (40000, 10, ("png", "jpg"))):
            expect = "loads %dx%d" % (width, height) if width <= MAX_SIDE else "fails"
            for kind in kinds:
                file = "%dx%d.%s" % (width, height, kind)
                if kind == "png":
                    data = png_file(width, height, long_rows(width, height))
                elif kind == "jpg":
                    data = jpeg_of(width, height, stripes)
                else:
                    data = bmp_file(width, height, stripes)
                self.add("%d x %d %s" % (width, height, kind.upper().replace("JPG", "JPEG")),
                         self.write(file, data), expect,
                         "the largest side that loads" if width == MAX_SIDE else "one side beyond 32767")

        # Tiny files that declare gigantic sizes: refused before anything big is allocated.
        for side, what in ((100000, "valid IHDR, one row of data"), (30000, "sides that fit, 2.7 GB of pixels")):
            data = declared_png(side, side)
            self.add("PNG declaring %d x %d" % (side, side), self.write("declares-%dx%d.png" % (side, side), data),
                     "fails", "%d bytes, %s" % (len(data), what))
        info = struct.pack("<IiiHHIIiiII", 40, 20000, 15000, 1, 24, 0, 0, 2835, 2835, 0, 0)
        self.add("BMP declaring 20000 x 15000",
                 self.write("declares-20000x15000.bmp", b"BM" + struct.pack("<IHHI", 54 + 64, 0, 0, 54) + info +
                            bytes(64)), "fails", "118 bytes: a bitmap header and no pixels")
        self.add("ICO holding a PNG declaring 100000 x 100000",
                 self.write("declares-100000x100000.ico", ico_of_png(declared_png(100000, 100000))), "fails",
                 "an icon directory whose one image is the tiny PNG above")
        self.add("JPEG declaring 30000 x 30000",
                 self.write("declares-30000x30000.jpg", with_frame_size(jpeg_of(16, 16, stripes), 30000, 30000)),
                 "fails", "a 16x16 JPEG whose frame header says 30000x30000")

        # Good pictures of every kind: the long session loads them between the bad ones.
        self.add("BMP 64 x 48", self.write("good-64x48.bmp", bmp_file(64, 48, stripes)), "loads 64x48", "")
        self.add("ICO 32 x 32", self.write("good-32x32.ico", ico_file(32, stripes)), "loads 32x32", "")
        self.add("PNG 300 x 200", self.write("good-300x200.png", png_file(300, 200, rgb_rows(300, 200, stripes))),
                 "loads 300x200", "")
        self.add("JPEG 227 x 149", self.write("good-227x149.jpg", orig_bytes), "loads 227x149", "testorig.jpg")

        scaled_jpeg(orig, 2000, 1500, self.out / "photo-2000x1500.jpg")
        self.add("JPEG 2000 x 1500", "photo-2000x1500.jpg", "loads 2000x1500", "testorig.jpg scaled up")

        # Real photographs: one beyond the largest picture the program takes
        # (2^27 pixels: a 32-bit process must hold it twice), refused from its
        # header; one of exactly that size, which loads. Made once (seconds).
        big = "photo-20000x15000.jpg"
        scaled_jpeg(orig, 20000, 15000, self.out / big)
        self.add("20000 x 15000 JPEG", big, "fails", "testorig.jpg scaled up: 300 megapixels, beyond 2^27 pixels")
        limit = "photo-16384x8192.jpg"
        scaled_jpeg(orig, 16384, 8192, self.out / limit)
        self.add("16384 x 8192 JPEG", limit, "loads 16384x8192",
                 "testorig.jpg scaled up: exactly 2^27 pixels, the largest picture that loads")

    def write_manifest(self):
        lines = ["\t".join(("name", "file", "expect", "setup", "what"))]
        lines += ["\t".join(row) for row in self.rows]
        (self.out / "inputs.tsv").write_text("\n".join(lines) + "\n")


def make_into(out, sources=None):
    """Makes the inputs into `out` as main() does; its exit code."""
    return main(["--out", str(out)] + (["--sources", sources] if sources else []))


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="folder for the made files and inputs.tsv")
    parser.add_argument("--sources", default=os.environ.get("GW_DEPS_SRC", str(REPO / "build" / "deps" / "src")),
                        help="the unpacked library sources (cmake/build-deps.sh)")
    args = parser.parse_args(argv)

    sources = Path(args.sources)
    if not (sources / "libjpeg-turbo" / "testimages" / "testorig.jpg").is_file():
        print("make_bad_inputs: library sources not found in %s - skipped" % sources)
        return SKIPPED
    for tool in ("cjpeg", "djpeg", "convert"):
        if not shutil.which(tool):
            print("make_bad_inputs: %s is missing (libjpeg-turbo-progs, imagemagick) - skipped" % tool)
            return SKIPPED
    out = Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    maker = Maker(out, sources)
    try:
        maker.make_all()
    except (OSError, RuntimeError) as error:
        print("make_bad_inputs: %s" % error)
        return 1
    maker.write_manifest()
    print("make_bad_inputs: %d cases in %s" % (len(maker.rows), out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
