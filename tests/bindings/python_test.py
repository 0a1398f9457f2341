"""The Python module glyphwright against the console program, its errors,
its progress callback and its reading of NumPy arrays in place.

    GW_CLI=build/native-release/glyphwright-cli PYTHONPATH=<the installed wheel> \
        python3 -m pytest tests/bindings/python_test.py

Every picture is drawn here with PIL; the console program converts its file
with the same options and the bytes must be the same.
"""
import os
import subprocess
import sys
import threading
import tracemalloc
from pathlib import Path

import numpy
import pytest
from PIL import Image, ImageDraw

import glyphwright

CLI = os.environ.get("GW_CLI", "glyphwright-cli")


def draw_picture(width, height, alpha=False):
    """Gradients, rings and bars in colour: every kind of cell, light, dark, split."""
    mode = "RGBA" if alpha else "RGB"
    image = Image.new(mode, (width, height), (255, 255, 255, 0) if alpha else "white")
    pixels = numpy.zeros((height, width, len(mode)), numpy.uint8)
    y, x = numpy.mgrid[0:height, 0:width]
    pixels[..., 0] = (x * 255 // max(width - 1, 1)).astype(numpy.uint8)
    pixels[..., 1] = (y * 255 // max(height - 1, 1)).astype(numpy.uint8)
    pixels[..., 2] = ((x + y) * 7 % 256).astype(numpy.uint8)
    if alpha:
        pixels[..., 3] = (x * 255 // max(width - 1, 1)).astype(numpy.uint8)  # transparent on the left
    image = Image.fromarray(pixels, mode)
    draw = ImageDraw.Draw(image)
    for i in range(0, min(width, height) // 2, 9):
        draw.ellipse((i, i, width - 1 - i, height - 1 - i), outline=(0, 0, 0, 255), width=3)
    draw.rectangle((width // 3, 0, width // 3 + 5, height - 1), fill=(20, 40, 200, 255))
    return image


@pytest.fixture(scope="module")
def pictures(tmp_path_factory):
    folder = tmp_path_factory.mktemp("pictures")
    made = {"shapes.png": draw_picture(173, 121), "alpha.png": draw_picture(64, 40, alpha=True)}
    for name, image in made.items():
        image.save(folder / name)
    # Pixels with transparency are shown over white; the PNG decoder takes a
    # file's colours as they are, so the console program is given them so.
    Image.fromarray(on_white(numpy.asarray(made["alpha.png"]))).save(folder / "alpha-on-white.png")
    # A JPEG the console program decodes at a reduced size for a small grid.
    draw_picture(640, 480).save(folder / "photo.jpg", quality=90)
    return folder


def on_white(rgba):
    """RGBA over white, rounded to nearest as the library composes it."""
    colour, alpha = rgba[..., :3].astype(numpy.uint32), rgba[..., 3:].astype(numpy.uint32)
    return ((colour * alpha + 255 * (255 - alpha) + 127) // 255).astype(numpy.uint8)


def cli_bytes(picture, arguments, tmp_path):
    out = tmp_path / ("out" + Path(picture).suffix)
    subprocess.run([CLI, "convert", *arguments, "--output", str(out), str(picture)], check=True,
                   stderr=subprocess.PIPE)
    return out.read_bytes()


def strided_view(array):
    """The same pixels in a buffer whose rows are 7 pixels longer: packed rows, a longer stride."""
    height, width, channels = array.shape
    wider = numpy.zeros((height, width + 7, channels), numpy.uint8)
    wider[:, :width] = array
    return wider[:, :width]


# How the module is given the picture the console program reads from its file.
INPUTS = {
    "path": lambda path: str(path),
    "pathlike": lambda path: Path(path),
    "bytes": lambda path: path.read_bytes(),
    "pil": lambda path: Image.open(path),
    "numpy": lambda path: numpy.asarray(Image.open(path)),
    "numpy-strided": lambda path: strided_view(numpy.asarray(Image.open(path))),
    "numpy-fortran": lambda path: numpy.asfortranarray(numpy.asarray(Image.open(path))),
}

# name, file, input, options, console program's arguments, what of the art to compare
CASES = [
    ("text", "shapes.png", "path", {}, [], "text"),
    ("pathlike", "shapes.png", "pathlike", {"columns": 30}, ["--columns", "30"], "text"),
    ("jpeg reduced", "photo.jpg", "path", {"columns": 40}, ["--columns", "40"], "text"),
    ("jpeg bytes box auto", "photo.jpg", "bytes", {"columns": 50, "rows": 12, "threshold": "auto"},
     ["--size", "50x12", "--threshold", "auto"], "text"),
    ("pil invert", "shapes.png", "pil", {"invert": True, "threshold": 200}, ["--invert", "--threshold", "200"], "text"),
    ("pil rgba over white", "alpha.png", "pil", {}, [], "text"),
    ("numpy rgba", "alpha.png", "numpy", {"columns": 7}, ["--columns", "7"], "text"),
    ("numpy strided", "shapes.png", "numpy-strided", {"rows": 5}, ["--rows", "5"], "text"),
    ("numpy copied", "shapes.png", "numpy-fortran", {}, [], "text"),
    ("truecolor", "shapes.png", "numpy", {"color": "truecolor"}, ["--color", "truecolor"], "ansi"),
    ("256 fg", "shapes.png", "pil", {"color": "256", "color_cells": "fg"},
     ["--color", "256", "--color-cells", "fg"], "ansi"),
    ("16", "photo.jpg", "bytes", {"color": "16", "columns": 33}, ["--color", "16", "--columns", "33"], "ansi"),
    ("html", "shapes.png", "path", {}, ["--format", "html"], "html"),
    ("html colour", "shapes.png", "numpy", {"color": "truecolor"}, ["--format", "html", "--color", "truecolor"],
     "html"),
    ("png scaled", "shapes.png", "pil", {"columns": 12}, ["--format", "png", "--cell-scale", "2", "--columns", "12"],
     "png2"),
    ("png colour", "alpha.png", "path", {"color": "256"}, ["--format", "png", "--color", "256"], "png"),
    ("cp1252 crlf", "shapes.png", "path", {}, ["--encoding", "cp1252", "--newline", "crlf"], "cp1252"),
    ("blocks and braille", "shapes.png", "numpy", {"symbols": "blocks+braille+ascii"},
     ["--symbols", "blocks+braille+ascii"], "text"),
    ("chars", "shapes.png", "path", {"chars": "@#=-. "}, ["--chars", "@#=-. "], "text"),
    ("charset ascii", "photo.jpg", "path", {"charset": "ascii", "columns": 64}, ["--charset", "ascii", "--columns", "64"],
     "text"),
]


def art_bytes(art, what, title):
    return {
        "text": lambda: art.text.encode("utf-8"),
        "ansi": lambda: art.ansi().encode("utf-8"),
        "html": lambda: art.html(title=title).encode("utf-8"),
        "png": lambda: art.png(),
        "png2": lambda: art.png(cell_scale=2),
        "cp1252": lambda: art.encode("cp1252", "crlf"),
    }[what]()


@pytest.mark.parametrize("name,file,given,options,arguments,what", CASES, ids=[case[0] for case in CASES])
def test_same_bytes_as_the_console_program(pictures, tmp_path, name, file, given, options, arguments, what):
    path = pictures / file
    art = glyphwright.convert(INPUTS[given](path), **options)
    # Pixels with transparency against the file the console program reads the same colours from.
    shown = pictures / "alpha-on-white.png" if file == "alpha.png" and given in ("pil", "numpy") else path
    assert art_bytes(art, what, path.name) == cli_bytes(shown, arguments, tmp_path)


def test_cells_hold_the_text_and_the_colours(pictures):
    plain = glyphwright.convert(pictures / "shapes.png", columns=20)
    assert plain.cells.shape == (plain.rows, plain.columns)
    lines = plain.text.split("\n")[:-1]
    assert lines == ["".join(map(chr, row)) for row in plain.cells["character"]]
    assert (plain.cells["foreground"] == 0xFF000000).all() and (plain.cells["background"] == 0xFF000000).all()

    colour = glyphwright.convert(pictures / "shapes.png", columns=20, color="truecolor")
    assert colour.color == "truecolor" and colour.threshold == -1
    assert (colour.cells["foreground"] <= 0xFFFFFF).all()
    # The blue bar a third of the way across is in the cells' colours.
    assert any((c & 0xFF) > 0xA0 and (c >> 16) < 0x40 for c in colour.cells["background"][:, 20 // 3])


def test_pixels_in_packed_rows_are_read_where_they_lie():
    """A large picture: converting its array costs no copy of it, unless its pixels are not packed in rows."""
    pixels = numpy.asarray(draw_picture(2000, 1500))
    packed = strided_view(pixels)
    scattered = numpy.asfortranarray(pixels)

    def traced_peak(array):
        tracemalloc.start()
        try:
            glyphwright.convert(array, columns=40)
            return tracemalloc.get_traced_memory()[1]
        finally:
            tracemalloc.stop()

    assert traced_peak(packed) < pixels.nbytes // 10
    assert traced_peak(scattered) >= pixels.nbytes


def test_progress_counts_up_to_its_total_and_can_cancel(pictures):
    told = []
    glyphwright.convert(pictures / "shapes.png", progress=lambda done, total: told.append((done, total)))
    assert told and told[-1][0] == told[-1][1] > 0
    assert [done for done, _ in told] == sorted(done for done, _ in told)

    with pytest.raises(glyphwright.Error) as raised:
        glyphwright.convert(pictures / "shapes.png", progress=lambda done, total: False)
    assert raised.value.status == "cancelled"

    class Stop(Exception):
        pass

    def fail(done, total):
        raise Stop()

    with pytest.raises(Stop):
        glyphwright.convert(pictures / "shapes.png", progress=fail)


def damaged_header(path):
    """The PNG file with a width of 0 in its header."""
    data = bytearray(path.read_bytes())
    data[16:20] = bytes(4)
    return bytes(data)


# What is given, and the status and the words the error must carry.
ERRORS = [
    ("no file", lambda p: p / "missing.png", {}, "file", "missing.png"),
    ("damaged header", lambda p: damaged_header(p / "shapes.png"), {}, "picture", ""),
    ("not a picture", lambda p: b"just some text, no picture", {}, "picture", ""),
    ("zero height", lambda p: numpy.zeros((0, 5, 3), numpy.uint8), {}, "size", ""),
    ("float pixels", lambda p: numpy.zeros((4, 5, 3), numpy.float32), {}, "argument", "uint8"),
    ("two channels", lambda p: numpy.zeros((4, 5, 2), numpy.uint8), {}, "argument", "3 or 4"),
    ("unknown class", lambda p: p / "shapes.png", {"symbols": "ascii+nonsense"}, "symbols", "nonsense"),
    ("threshold too high", lambda p: p / "shapes.png", {"threshold": 734}, "argument", "734"),
    ("too many columns", lambda p: p / "shapes.png", {"columns": 40000}, "argument", "40000"),
    ("unknown colour", lambda p: p / "shapes.png", {"color": "rainbow"}, "argument", "rainbow"),
    ("symbols and chars", lambda p: p / "shapes.png", {"symbols": "ascii", "chars": "ab"}, "argument", "exclude"),
    ("no such face", lambda p: p / "shapes.png", {"font": "/nonexistent/no-face.ttf"}, "face", "no-face.ttf"),
]


@pytest.mark.parametrize("name,given,options,status,words", ERRORS, ids=[case[0] for case in ERRORS])
def test_errors_carry_the_library_status_and_message(pictures, name, given, options, status, words):
    with pytest.raises(glyphwright.Error) as raised:
        glyphwright.convert(given(pictures), **options)
    assert raised.value.status == status
    assert words in str(raised.value) and str(raised.value).strip()


def test_what_is_no_picture_is_a_type_error():
    with pytest.raises(TypeError):
        glyphwright.convert(42)


def test_threads_convert_at_once_with_one_glyph_set(pictures):
    pixels = numpy.asarray(Image.open(pictures / "shapes.png"))
    expected = [glyphwright.convert(pixels, columns=c, symbols="ascii+blocks").text for c in range(10, 18)]
    results = [None] * len(expected)

    def run(i):
        results[i] = glyphwright.convert(pixels, columns=10 + i, symbols="ascii+blocks").text

    threads = [threading.Thread(target=run, args=(i,)) for i in range(len(expected))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == expected


def documented_example(language):
    """The first ```<language> block of docs/library.md."""
    text = (Path(__file__).resolve().parents[2] / "docs" / "library.md").read_text(encoding="utf-8")
    start = text.index(f"```{language}\n") + len(language) + 4
    return text[start:text.index("```", start)]


def test_the_documented_example_runs_as_written(pictures, tmp_path):
    (tmp_path / "photo.jpg").write_bytes((pictures / "photo.jpg").read_bytes())
    example = tmp_path / "example.py"
    example.write_text(documented_example("python"))
    # The module this test imports, wherever it was installed.
    environment = dict(os.environ, PYTHONPATH=str(Path(glyphwright.__file__).resolve().parents[1]))
    shown = subprocess.run([sys.executable, str(example)], cwd=tmp_path, env=environment, check=True,
                           capture_output=True).stdout
    photo = tmp_path / "photo.jpg"
    assert shown == cli_bytes(photo, ["--columns", "60"], tmp_path)
    assert (tmp_path / "photo.html").read_bytes() == cli_bytes(
        photo, ["--columns", "60", "--color", "truecolor", "--format", "html"], tmp_path)
