#!/usr/bin/env python3
"""Small icon and cursor files for holding the two builds' icon readers to
each other: one image and several, 1, 4, 8, 16, 24 and 32 bits, AND masks,
alpha, PNG images, and damaged directories.

    make_icons.py FOLDER      writes them and lists them, one a line

As a module, write_icons(folder) returns (name, path, must_load) for each;
a damaged file may load or be refused, as long as both builds agree.
"""
import struct
import sys
import zlib
from pathlib import Path

BLACK_WHITE = [(0, 0, 0), (255, 255, 255)]
# 16 colors in (red, green, blue).
SIXTEEN = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255),
           (0, 255, 255), (255, 255, 255)]
GREYS = [(i, 255 - i, (i * 7) % 256) for i in range(256)]


def row_bytes(width, bits):
    return (width * bits + 31) // 32 * 4


def pack_row(values, bits, width):
    """One bottom-up DIB row of `bits` a value (1, 4, 8) or of bytes (16, 24, 32), padded to 4 bytes."""
    if bits >= 16:
        data = b"".join(values)
    else:
        per_byte = 8 // bits
        data = bytearray()
        for i in range(0, width, per_byte):
            byte = 0
            for j in range(per_byte):
                value = values[i + j] if i + j < width else 0
                byte |= value << (8 - bits * (j + 1))
            data.append(byte)
        data = bytes(data)
    return data + b"\0" * (row_bytes(width, bits) - len(data))


def bitmap_image(width, height, bits, pixel, mask=lambda x, y: 0, palette=None, with_mask=True,
                 header_size=40, declared_height=None, colors_used=None):
    """A bitmap image of an icon: header, color table, color bits (pixel(x, y) is an index for
    1 to 8 bits, else (red, green, blue[, alpha])), and the AND mask (mask(x, y) is 0 or 1)."""
    rows = []
    for y in reversed(range(height)):
        values = []
        for x in range(width):
            v = pixel(x, y)
            if bits == 16:
                r, g, b = v[:3]
                values.append(struct.pack("<H", (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)))
            elif bits == 24:
                values.append(bytes((v[2], v[1], v[0])))
            elif bits == 32:
                values.append(bytes((v[2], v[1], v[0], v[3] if len(v) > 3 else 0)))
            else:
                values.append(v)
        rows.append(pack_row(values, bits, width))
    masks = [pack_row([mask(x, y) for x in range(width)], 1, width) for y in reversed(range(height))]
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in (palette or []))
    used = len(palette or []) if colors_used is None else colors_used
    header = struct.pack("<IiiHHIIiiII", header_size, width, height * 2 if declared_height is None else declared_height,
                         1, bits, 0, 0, 0, 0, used, 0)
    header += b"\0" * (header_size - len(header))
    return header + table + b"".join(rows) + (b"".join(masks) if with_mask else b"")


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_image(width, height, color_type, pixel, palette=None, transparent=None, bit_depth=8):
    """A PNG of 8 bits a sample: pixel(x, y) gives the samples of the color type."""
    raw = b""
    for y in range(height):
        raw += b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width))
    chunks = png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, bit_depth, color_type, 0, 0, 0))
    if palette:
        chunks += png_chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if transparent is not None:
        chunks += png_chunk(b"tRNS", transparent)
    return b"\x89PNG\r\n\x1a\n" + chunks + png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b"")


def icon_file(images, kind=1, sizes=None, declared=None, count=None, offsets=None):
    """An icon (kind 1) or cursor (kind 2) file of (width, height, bits, data) images; sizes,
    declared and offsets override a directory entry's sides, byte count and offset."""
    start = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, kind, len(images) if count is None else count)
    at = start
    for i, (width, height, bits, data) in enumerate(images):
        w, h = sizes[i] if sizes and sizes[i] else (width, height)
        planes, depth = (1, bits) if kind == 1 else (width // 2, height // 2)  # a cursor's hot spot
        offset = offsets[i] if offsets and offsets[i] is not None else at
        size = declared[i] if declared and declared[i] is not None else len(data)
        directory += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, planes, depth, size, offset)
        at += len(data)
    return directory + b"".join(data for _, _, _, data in images)


def bmp_entry(width, height, bits, pixel, **options):
    return (width, height, bits, bitmap_image(width, height, bits, pixel, **options))


def png_entry(width, height, color_type, pixel, **options):
    return (width, height, 32, png_image(width, height, color_type, pixel, **options))


# Pixel patterns: stripes, checks and ramps, so that a wrong row, column or color shows.
def index_pattern(colors):
    return lambda x, y: (x * 3 + y * 5 + x * y) % colors


def rgb_pattern(x, y):
    return ((x * 37 + y * 11) % 256, (y * 53 + 40) % 256, (x * y * 7 + 90) % 256)


def rgba_pattern(x, y):
    alpha = (0, 255, 128, 37, 255, 200)[(x + 2 * y) % 6]
    return rgb_pattern(x, y) + (alpha,)


def checks(x, y):
    return (x // 2 + y // 2) % 2


def ring(x, y):
    return 1 if min(x, y) < 2 else 0  # the mask set along two edges


def white_and_black(x, y):
    return (255, 255, 255) if (x + y) % 3 == 0 else (0, 0, 0) if (x + y) % 3 == 1 else rgb_pattern(x, y)


def icons():
    """(name, bytes, must_load)."""
    one = [
        ("1bit-16.ico", icon_file([bmp_entry(16, 16, 1, checks, mask=ring, palette=BLACK_WHITE)]), True),
        ("1bit-colors-16.ico", icon_file([bmp_entry(16, 16, 1, checks, mask=ring,
                                                    palette=[(0, 0, 255), (255, 255, 0)])]), True),
        ("1bit-odd-13x7.ico", icon_file([bmp_entry(13, 7, 1, checks, palette=BLACK_WHITE)]), True),
        ("4bit-16.ico", icon_file([bmp_entry(16, 16, 4, index_pattern(16), mask=ring, palette=SIXTEEN)]), True),
        ("4bit-odd-15x9.ico", icon_file([bmp_entry(15, 9, 4, index_pattern(16), palette=SIXTEEN)]), True),
        ("8bit-32.ico", icon_file([bmp_entry(32, 32, 8, index_pattern(256), mask=checks, palette=GREYS)]), True),
        ("16bit-16.ico", icon_file([bmp_entry(16, 16, 16, rgb_pattern, mask=ring)]), True),
        ("24bit-32.ico", icon_file([bmp_entry(32, 32, 24, rgb_pattern)]), True),
        # White where the mask is set comes out black, as the Windows build draws it.
        ("24bit-and-mask.ico", icon_file([bmp_entry(24, 24, 24, white_and_black, mask=checks)]), True),
        ("32bit-alpha-16.ico", icon_file([bmp_entry(16, 16, 32, rgba_pattern, mask=ring)]), True),
        ("32bit-no-alpha-mask.ico", icon_file([bmp_entry(16, 16, 32, white_and_black, mask=checks)]), True),
        ("256x256-8bit.ico", icon_file([bmp_entry(256, 256, 8, index_pattern(256), mask=checks, palette=GREYS)]), True),
        ("png-rgba-16.ico", icon_file([png_entry(16, 16, 6, rgba_pattern)]), True),
        ("png-rgb-16.ico", icon_file([png_entry(16, 16, 2, rgb_pattern)]), True),
        ("png-rgb-12x6.ico", icon_file([png_entry(12, 6, 2, rgb_pattern)]), True),
        ("png-palette-alpha-20.ico", icon_file([png_entry(20, 20, 3, index_pattern(4),
                                                          palette=[(255, 0, 0), (0, 0, 0), (255, 255, 255), (0, 90, 200)],
                                                          transparent=bytes((255, 0, 128)))]), True),
        ("png-grey-alpha-12.ico", icon_file([png_entry(12, 12, 4, lambda x, y: ((x * 20) % 256, (y * 40) % 256))]), True),
        ("cursor-32.cur", icon_file([bmp_entry(32, 32, 1, checks, mask=ring, palette=BLACK_WHITE)], kind=2), True),
    ]
    several = [
        # The first image's size decides; of that size the depth nearest 32 bits.
        ("sizes-16-first.ico", icon_file([bmp_entry(16, 16, 8, index_pattern(256), palette=GREYS),
                                          bmp_entry(32, 32, 32, rgba_pattern),
                                          bmp_entry(16, 16, 32, rgba_pattern, mask=ring),
                                          bmp_entry(48, 48, 24, rgb_pattern)]), True),
        ("sizes-48-first.ico", icon_file([bmp_entry(48, 48, 4, index_pattern(16), palette=SIXTEEN),
                                          bmp_entry(16, 16, 32, rgba_pattern),
                                          bmp_entry(48, 48, 24, rgb_pattern),
                                          bmp_entry(48, 48, 8, index_pattern(256), palette=GREYS)]), True),
        ("depths-tie.ico", icon_file([bmp_entry(16, 16, 24, rgb_pattern),
                                      bmp_entry(16, 16, 24, white_and_black, mask=checks)]), True),
        ("png-and-bitmaps.ico", icon_file([png_entry(24, 24, 6, rgba_pattern),
                                           bmp_entry(24, 24, 8, index_pattern(256), palette=GREYS),
                                           bmp_entry(16, 16, 32, rgba_pattern)]), True),
        ("bitmap-then-png.ico", icon_file([bmp_entry(16, 16, 24, rgb_pattern),
                                           png_entry(16, 16, 6, rgba_pattern)]), True),
        # The directory's sides, not the image's, choose; the image's are drawn.
        ("directory-says-16.ico", icon_file([bmp_entry(16, 16, 8, index_pattern(256), palette=GREYS),
                                             bmp_entry(32, 32, 32, rgba_pattern)], sizes=[None, (16, 16)]), True),
    ]
    good = bmp_entry(16, 16, 24, rgb_pattern)
    better = bmp_entry(16, 16, 32, rgba_pattern)
    damaged = [
        ("no-images.ico", icon_file([good], count=0)),
        ("directory-cut.ico", icon_file([good], count=40)[:6 + 16 * 3]),
        ("offset-past-end.ico", icon_file([good], offsets=[100000])),
        ("declared-past-end.ico", icon_file([good], declared=[100000])),
        ("declared-wraps.ico", icon_file([good], declared=[0xFFFFFFF0])),
        # The walk ends at an image whose header is not in the file: the better one after it is never seen.
        ("walk-ends-early.ico", icon_file([good, better, better], offsets=[None, 100000, None])),
        # Cut short, and the directory's byte count with it: without its color bits, without its mask.
        ("color-bits-cut.ico", icon_file([good], declared=[40 + 300])[:6 + 16 + 40 + 300]),
        ("mask-cut.ico", icon_file([good], declared=[40 + 16 * 48])[:6 + 16 + 40 + 16 * 48]),
        ("header-v4.ico", icon_file([bmp_entry(16, 16, 24, rgb_pattern, header_size=108)])),
        ("height-not-doubled.ico", icon_file([bmp_entry(16, 16, 24, rgb_pattern, declared_height=16)])),
        ("short-color-table.ico", icon_file([bmp_entry(16, 16, 4, index_pattern(16), palette=SIXTEEN[:3])])),
        ("png-16bit.ico", icon_file([(8, 8, 32, png_image(8, 8, 2, lambda x, y: (0, x * 30, 0, y * 30, 0, 99),
                                                          bit_depth=16))])),
        ("png-cut.ico", icon_file([png_entry(16, 16, 6, rgba_pattern)])[:80]),
    ]
    return one + several + [(name, data, False) for name, data in damaged]


def write_icons(folder):
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    made = []
    for name, data, must_load in icons():
        (folder / name).write_bytes(data)
        made.append((name, folder / name, must_load))
    return made


if __name__ == "__main__":
    if len(sys.argv) != 2:
        raise SystemExit("usage: make_icons.py FOLDER")
    for name, path, must_load in write_icons(sys.argv[1]):
        print("%s\t%s" % (path, "loads" if must_load else "damaged"))
