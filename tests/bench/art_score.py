#!/usr/bin/python3
"""How much text art looks like its picture, scored the same way for any program.

    art_score.py --masks MASKS --picture PICTURE --art ART [--default-background white|black]
                 [--png ART.png] [--picture-png PICTURE.png]

MASKS is what `glyphwright-cli masks` prints (then, for characters beyond
code page 1252, what `glyphwright-cli masks --symbols SET` prints); ART is the art as UTF-8 text with
ANSI SGR color escapes (16 colors, 256 colors, truecolor, resets), as a
terminal would get it. The art is drawn with the glyph masks into 8 x 13 pixels
a cell, ink in the cell's foreground color and the rest in its background; the
picture is reduced by exact area average to the same pixels. Printed, on one
line:

    columns=C rows=R ssim1=S ssim2=S de2000=D

ssim1 and ssim2: SSIM of the luma (BT.601 weights on the sRGB values, as the
measure is usually taken) after a Gaussian blur of sigma 1 and 2 pixels of both
pictures; 1 is the same picture. de2000: the mean CIEDE2000 color difference
between each cell of the art and the same cell of the picture, both averaged in
linear light, which is how the eye mixes a cell's ink and paper at a distance;
CIEDE2000 rather than CIE76, which counts differences of strongly colored cells
several times over against greys.

A cell whose background is not set gets the default background, white unless
--default-background black, and a foreground not set the other one: the
program's plain art is dark ink on light paper, and a program that sets both
colors of every cell is not touched by the choice.

Python with Debian's python3-numpy and python3-pil rather than a program linked
to the engine: the score must not share code with what it scores, and numpy
does the filtering and the color arithmetic exactly in a few lines each.
Exit status 0, 1 with one line on standard error when the art cannot be read.
"""
import argparse
import re
import sys

import numpy as np
from PIL import Image

CELL_WIDTH = 8
CELL_HEIGHT = 13
REPLACEMENT = "\ufffd"


class ArtError(Exception):
    """The art or the masks cannot be drawn; the message says where and why."""


# --- The terminal's colors ---------------------------------------------------
# xterm's default palette: the 16 base colors (which terminals set each their
# own way), the 6 x 6 x 6 cube and the 24 greys (which they all share).
BASE_COLORS = [
    (0, 0, 0), (205, 0, 0), (0, 205, 0), (205, 205, 0), (0, 0, 238), (205, 0, 205), (0, 205, 205), (229, 229, 229),
    (127, 127, 127), (255, 0, 0), (0, 255, 0), (255, 255, 0), (92, 92, 255), (255, 0, 255), (0, 255, 255),
    (255, 255, 255),
]
CUBE_LEVELS = (0, 95, 135, 175, 215, 255)


def palette_color(index):
    if index < 16:
        return BASE_COLORS[index]
    if index < 232:
        index -= 16
        return (CUBE_LEVELS[index // 36], CUBE_LEVELS[index // 6 % 6], CUBE_LEVELS[index % 6])
    grey = 8 + 10 * (index - 232)
    return (grey, grey, grey)


# --- The art: characters and SGR escapes --------------------------------------
CSI = re.compile(r"\x1b\[([0-9;:?]*)([@-~])")


def _extended_color(params, i, where):
    """(color, next index) of the 5;n or 2;r;g;b that follows a 38 or 48 at params[i]."""
    if i + 1 < len(params) and params[i + 1] == 5 and i + 2 < len(params) and 0 <= params[i + 2] <= 255:
        return palette_color(params[i + 2]), i + 3
    if i + 1 < len(params) and params[i + 1] == 2 and i + 4 < len(params) and all(
            0 <= v <= 255 for v in params[i + 2:i + 5]):
        return tuple(params[i + 2:i + 5]), i + 5
    raise ArtError("%s: %d must be followed by 5;N or 2;R;G;B with values 0 to 255" % (where, params[i]))


def apply_sgr(text, state, where):
    """The (foreground, background, reverse) after the SGR parameters `text`; None is the default color."""
    if ":" in text:
        raise ArtError("%s: SGR '%s' with ':' separators is not read" % (where, text))
    params = [int(p) if p else 0 for p in text.split(";")]
    fg, bg, reverse = state
    i = 0
    while i < len(params):
        p = params[i]
        if p == 0:
            fg, bg, reverse = None, None, False
        elif p in (7, 27):  # reverse video: a solid cell is a space in the foreground color
            reverse = p == 7
        elif p == 39:
            fg = None
        elif p == 49:
            bg = None
        elif 30 <= p <= 37 or 90 <= p <= 97:
            fg = palette_color(p - 30 if p < 90 else p - 90 + 8)
        elif 40 <= p <= 47 or 100 <= p <= 107:
            bg = palette_color(p - 40 if p < 100 else p - 100 + 8)
        elif p in (38, 48):
            color, i = _extended_color(params, i, where)
            if p == 38:
                fg = color
            else:
                bg = color
            continue
        else:
            raise ArtError("%s: SGR parameter %d is not a color this score reads" % (where, p))
        i += 1
    return fg, bg, reverse


def parse_art(text):
    """Rows of cells, each (character, foreground, background, reverse); colors are RGB tuples or None."""
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    state = (None, None, False)
    rows = []
    for number, line in enumerate(lines, 1):
        line = line[:-1] if line.endswith("\r") else line
        cells = []
        position = 0
        while position < len(line):
            where = "line %d, column %d" % (number, len(cells) + 1)
            if line[position] == "\x1b":
                match = CSI.match(line, position)
                if not match:
                    raise ArtError("%s: an escape that is not a control sequence" % where)
                params, final = match.groups()
                if final == "m":
                    state = apply_sgr(params, state, where)
                elif not (params.startswith("?") and final in "hl"):
                    # Private modes (cursor shown or hidden) do not move anything; other sequences would.
                    raise ArtError("%s: control sequence '%s%s' is not read" % (where, params, final))
                position = match.end()
                continue
            if ord(line[position]) < 32 or line[position] == "\x7f":
                raise ArtError("%s: control character U+%04X" % (where, ord(line[position])))
            cells.append((line[position],) + state)
            position += 1
        rows.append(cells)
    if not rows or not rows[0]:
        raise ArtError("the art is empty")
    for number, cells in enumerate(rows, 1):
        if len(cells) != len(rows[0]):
            raise ArtError("line %d has %d cells, line 1 has %d" % (number, len(cells), len(rows[0])))
    return rows


# --- The glyph masks -----------------------------------------------------------
def _code_page_1252(code):
    """The character code `code` is written as in UTF-8 art (U+FFFD where none is printable)."""
    if code < 32 or code == 127:
        return REPLACEMENT
    try:
        return bytes([code]).decode("cp1252")
    except UnicodeDecodeError:  # 0x81, 0x8D, 0x8F, 0x90, 0x9D
        return REPLACEMENT


def read_masks(text):
    """{character: 13 x 8 bool array} from the 255 lines of `glyphwright-cli masks`, and from any
    lines of `glyphwright-cli masks --symbols SET` after them ("U+XXXX" and the 104 digits)."""
    lines = text.splitlines()
    codes = [line for line in lines if not line.startswith("U+")]
    named = [line.split(" ") for line in lines if line.startswith("U+")]
    digits = codes + [fields[-1] for fields in named]
    if len(codes) != 255 or any(len(line) != CELL_WIDTH * CELL_HEIGHT or set(line) - {"0", "1"} for line in digits):
        raise ArtError("the masks are not 255 lines of %d '0' or '1' (then lines of U+XXXX and as many)"
                       % (CELL_WIDTH * CELL_HEIGHT))
    if any(len(fields) != 2 for fields in named):
        raise ArtError("a line of U+XXXX masks is not a character and its digits")

    def mask_of(line):
        return np.array([c == "1" for c in line]).reshape(CELL_HEIGHT, CELL_WIDTH)

    masks = {}
    replaced = []
    for code, line in enumerate(codes, 1):
        character = _code_page_1252(code)
        if character == REPLACEMENT:
            replaced.append(mask_of(line))
        else:
            masks[character] = mask_of(line)
    # U+FFFD stands for every code without a printable character: drawable only when they all look alike.
    if all(np.array_equal(mask, replaced[0]) for mask in replaced):
        masks[REPLACEMENT] = replaced[0]
    for name, line in named:
        masks[chr(int(name[2:], 16))] = mask_of(line)
    return masks


# --- Drawing, reducing, comparing ----------------------------------------------
def draw_art(rows, masks, default_background):
    """The art as a (rows * 13, columns * 8, 3) float array of sRGB values 0..255."""
    default_foreground = tuple(255 - v for v in default_background)
    height, width = len(rows), len(rows[0])
    ink = np.zeros((height, width, CELL_HEIGHT, CELL_WIDTH), dtype=bool)
    fg = np.empty((height, width, 3))
    bg = np.empty((height, width, 3))
    for r, cells in enumerate(rows):
        for c, (character, foreground, background, reverse) in enumerate(cells):
            mask = masks.get(character)
            if mask is None:
                if character == REPLACEMENT:
                    raise ArtError("line %d, column %d: U+FFFD stands for several codes whose glyphs differ; "
                                   "convert with --charset printable or ascii" % (r + 1, c + 1))
                raise ArtError("line %d, column %d: U+%04X is not in the glyph table" % (r + 1, c + 1, ord(character)))
            ink[r, c] = mask
            fg[r, c] = default_foreground if foreground is None else foreground
            bg[r, c] = default_background if background is None else background
            if reverse:
                fg[r, c], bg[r, c] = bg[r, c].copy(), fg[r, c].copy()
    pixels = np.where(ink[..., None], fg[:, :, None, None, :], bg[:, :, None, None, :])
    return pixels.transpose(0, 2, 1, 3, 4).reshape(height * CELL_HEIGHT, width * CELL_WIDTH, 3)


def _reduce_axis(values, size, axis):
    """`values` averaged along `axis` into `size` equal spans, each source pixel weighted by its overlap."""
    values = np.moveaxis(values, axis, 0)
    count = values.shape[0]
    edges = np.arange(size + 1) * count / size  # exact where a span ends on a whole pixel
    whole = np.floor(edges).astype(int)
    part = (edges - whole).reshape((-1,) + (1,) * (values.ndim - 1))
    # The whole pixels from each span's first to the next span's first, none when both start in one pixel;
    # then the part of the next span's first pixel that is in this span, less the part before this one.
    sums = np.add.reduceat(values, whole[:-1], axis=0, dtype=np.float64)
    sums[whole[1:] == whole[:-1]] = 0
    sums += part[1:] * values[np.minimum(whole[1:], count - 1)] - part[:-1] * values[whole[:-1]]
    return np.moveaxis(sums * (size / count), 0, axis)


def area_reduce(pixels, height, width):
    """`pixels` (h, w, ...) reduced by exact area average to (height, width, ...)."""
    return _reduce_axis(_reduce_axis(pixels, height, 0), width, 1)


def luma(pixels):
    return pixels @ np.array([0.299, 0.587, 0.114])


def _gaussian(sigma, radius):
    x = np.arange(-radius, radius + 1)
    kernel = np.exp(-x * x / (2.0 * sigma * sigma))
    return kernel / kernel.sum()


def _filter_valid(values, kernel):
    """Separable filtering keeping only the positions the whole kernel covers."""
    n = len(kernel)
    rows = sum(k * values[i:values.shape[0] - n + 1 + i] for i, k in enumerate(kernel))
    return sum(k * rows[:, i:rows.shape[1] - n + 1 + i] for i, k in enumerate(kernel))


def blur(values, sigma):
    """Gaussian blur, reaching 4 sigma, mirrored at the edges."""
    radius = int(np.ceil(4 * sigma))
    return _filter_valid(np.pad(values, radius, mode="symmetric"), _gaussian(sigma, radius))


def ssim(a, b):
    """Mean SSIM with the usual window and constants: 11 x 11 Gaussian of sigma 1.5,
    K1 0.01, K2 0.03, range 255, over the positions the window fits in."""
    window = _gaussian(1.5, 5)
    c1, c2 = (0.01 * 255) ** 2, (0.03 * 255) ** 2
    mean_a, mean_b = _filter_valid(a, window), _filter_valid(b, window)
    var_a = _filter_valid(a * a, window) - mean_a * mean_a
    var_b = _filter_valid(b * b, window) - mean_b * mean_b
    covariance = _filter_valid(a * b, window) - mean_a * mean_b
    index = ((2 * mean_a * mean_b + c1) * (2 * covariance + c2)) / (
        (mean_a * mean_a + mean_b * mean_b + c1) * (var_a + var_b + c2))
    return float(index.mean())


def to_linear(pixels):
    """sRGB values 0..255 to linear light 0..1."""
    v = pixels / 255.0
    return np.where(v <= 0.04045, v / 12.92, ((v + 0.055) / 1.055) ** 2.4)


def linear_to_lab(linear):
    """CIELAB (D65) of linear-light sRGB."""
    xyz = linear @ np.array([[0.4124564, 0.2126729, 0.0193339],
                             [0.3575761, 0.7151522, 0.1191920],
                             [0.1804375, 0.0721750, 0.9503041]])
    t = xyz / np.array([0.95047, 1.0, 1.08883])
    f = np.where(t > (6 / 29) ** 3, np.cbrt(t), t / (3 * (6 / 29) ** 2) + 4 / 29)
    return np.stack([116 * f[..., 1] - 16, 500 * (f[..., 0] - f[..., 1]), 200 * (f[..., 1] - f[..., 2])], axis=-1)


def ciede2000(lab1, lab2):
    """CIEDE2000 difference (kL = kC = kH = 1) of arrays of CIELAB colors."""
    l1, a1, b1 = np.moveaxis(np.asarray(lab1, dtype=np.float64), -1, 0)
    l2, a2, b2 = np.moveaxis(np.asarray(lab2, dtype=np.float64), -1, 0)
    c_mean = (np.hypot(a1, b1) + np.hypot(a2, b2)) / 2
    g = 0.5 * (1 - np.sqrt(c_mean ** 7 / (c_mean ** 7 + 25.0 ** 7)))
    a1p, a2p = (1 + g) * a1, (1 + g) * a2
    c1p, c2p = np.hypot(a1p, b1), np.hypot(a2p, b2)
    h1p = np.degrees(np.arctan2(b1, a1p)) % 360
    h2p = np.degrees(np.arctan2(b2, a2p)) % 360
    chroma_zero = c1p * c2p == 0
    dh = h2p - h1p
    dh = np.where(dh > 180, dh - 360, np.where(dh < -180, dh + 360, dh))
    dh = np.where(chroma_zero, 0, dh)
    d_l, d_c = l2 - l1, c2p - c1p
    d_h = 2 * np.sqrt(c1p * c2p) * np.sin(np.radians(dh / 2))
    l_mean, cp_mean = (l1 + l2) / 2, (c1p + c2p) / 2
    h_sum = h1p + h2p
    h_mean = np.where(np.abs(h1p - h2p) <= 180, h_sum / 2, np.where(h_sum < 360, (h_sum + 360) / 2, (h_sum - 360) / 2))
    h_mean = np.where(chroma_zero, h_sum, h_mean)
    t = (1 - 0.17 * np.cos(np.radians(h_mean - 30)) + 0.24 * np.cos(np.radians(2 * h_mean))
         + 0.32 * np.cos(np.radians(3 * h_mean + 6)) - 0.20 * np.cos(np.radians(4 * h_mean - 63)))
    s_l = 1 + 0.015 * (l_mean - 50) ** 2 / np.sqrt(20 + (l_mean - 50) ** 2)
    s_c = 1 + 0.045 * cp_mean
    s_h = 1 + 0.015 * cp_mean * t
    r_t = (-2 * np.sqrt(cp_mean ** 7 / (cp_mean ** 7 + 25.0 ** 7))
           * np.sin(np.radians(60 * np.exp(-(((h_mean - 275) / 25) ** 2)))))
    return np.sqrt((d_l / s_l) ** 2 + (d_c / s_c) ** 2 + (d_h / s_h) ** 2 + r_t * (d_c / s_c) * (d_h / s_h))


def score(picture, art):
    """{ssim1, ssim2, de2000} of the art (drawn) against the picture (h, w, 3 bytes of sRGB)."""
    height, width = art.shape[:2]
    reduced = area_reduce(picture, height, width)
    art_luma, picture_luma = luma(art), luma(reduced)
    result = {"ssim%d" % sigma: ssim(blur(art_luma, sigma), blur(picture_luma, sigma)) for sigma in (1, 2)}
    cells = (height // CELL_HEIGHT, width // CELL_WIDTH)
    art_cells = area_reduce(to_linear(art), *cells)
    # A table of the 256 values, in single precision: the full picture in linear light is large.
    linear = to_linear(np.arange(256.0)).astype(np.float32)
    picture_cells = area_reduce(linear[np.asarray(picture, dtype=np.uint8)], *cells)
    result["de2000"] = float(ciede2000(linear_to_lab(art_cells), linear_to_lab(picture_cells)).mean())
    return result


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--masks", required=True, help="the output of `glyphwright-cli masks`")
    parser.add_argument("--picture", required=True)
    parser.add_argument("--art", required=True, help="UTF-8 text art with SGR color escapes")
    parser.add_argument("--default-background", choices=("white", "black"), default="white")
    parser.add_argument("--png", help="write the drawn art to this PNG file")
    parser.add_argument("--picture-png", help="write the picture reduced to the art's pixels to this PNG file")
    args = parser.parse_args(argv)
    try:
        with open(args.masks, encoding="ascii") as f:
            masks = read_masks(f.read())
        with open(args.art, encoding="utf-8") as f:
            rows = parse_art(f.read())
        background = (255, 255, 255) if args.default_background == "white" else (0, 0, 0)
        art = draw_art(rows, masks, background)
    except (ArtError, UnicodeDecodeError) as error:
        print("art_score: %s: %s" % (args.art, error), file=sys.stderr)
        return 1
    with Image.open(args.picture) as image:
        picture = np.asarray(image.convert("RGB"))
    result = score(picture, art)
    if args.png:
        Image.fromarray(art.astype(np.uint8)).save(args.png)
    if args.picture_png:
        reduced = area_reduce(picture, *art.shape[:2])
        Image.fromarray(np.clip(np.rint(reduced), 0, 255).astype(np.uint8)).save(args.picture_png)
    print("columns=%d rows=%d ssim1=%.4f ssim2=%.4f de2000=%.2f" % (
        len(rows[0]), len(rows), result["ssim1"], result["ssim2"], result["de2000"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
