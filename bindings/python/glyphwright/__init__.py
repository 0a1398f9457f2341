"""Pictures into text art by matching glyph shapes, over the Glyphwright C library.

    import glyphwright
    art = glyphwright.convert("photo.jpg", columns=80)
    print(art.text)

``convert`` takes a path, the bytes of a picture file, a PIL image or a NumPy
array of height x width x 3 (RGB) or 4 (RGBA) bytes; an array whose pixels lie
in rows of packed bytes (any row stride) is read where it lies, without a copy.
Every failure of the library is a ``glyphwright.Error`` carrying its message.
"""
import os
import threading

import numpy

from . import _native

__all__ = ["Art", "Error", "convert", "version"]

# A call the library refused or could not carry out; `status` names the cause
# ("size", "picture", "cancelled", ...), the message says it in words.
Error = _native.Error
version = _native.version

_COLOR_MODES = {"none": 0, "16": 1, "256": 2, "truecolor": 3}
_COLOR_NAMES = {v: k for k, v in _COLOR_MODES.items()}
_COLOR_CELLS = {"fg": 0, "fgbg": 1}
_FORMATS = {"text": 0, "ansi": 1, "html": 2, "png": 3}
_ENCODINGS = {"utf-8": 0, "cp1252": 1}
_NEWLINES = {"lf": 0, "crlf": 1}
# The console program's --charset names, as symbol classes.
_CHARSETS = {"all": "all", "printable": "cp1252", "ascii": "ascii"}


def _error(message, status="argument"):
    error = Error(message)
    error.status = status
    return error


def _choice(name, value, choices):
    key = str(value).lower()
    if key not in choices:
        raise _error(f"{name} must be one of {', '.join(choices)}, not {value!r}")
    return choices[key]


# Glyph sets are kept by what they were made from: building one costs more than
# converting a small picture. The library lets several conversions read one set.
_glyph_sets = {}
_glyph_sets_lock = threading.Lock()


def _glyphs(font, symbols, chars, charset):
    if sum(x is not None for x in (symbols, chars, charset)) > 1:
        raise _error("symbols, chars and charset exclude each other")
    if charset is not None:
        symbols = _choice("charset", charset, _CHARSETS)
    key = (font, symbols, chars)
    with _glyph_sets_lock:
        glyphs = _glyph_sets.get(key)
        if glyphs is None:
            glyphs = _native.Glyphs()
            if font is not None:
                glyphs.set_face(os.fsdecode(font))
            if chars is not None:
                glyphs.set_characters(chars)
            elif symbols is not None:
                glyphs.set_symbols(symbols)
            _glyph_sets[key] = glyphs
    return glyphs


# Options too: conversions only read them.
_option_sets = {}


def _options(*key):
    options = _option_sets.get(key)
    if options is None:
        columns, rows, shrink_only, threshold, invert, color, color_cells = key
        options = _native.Options()
        options.set_size(int(columns or 0), int(rows or 0), bool(shrink_only))
        if threshold is not None:
            options.set_threshold(_native.THRESHOLD_AUTO if threshold == "auto" else int(threshold))
        options.set_invert(bool(invert))
        options.set_color(_choice("color", color, _COLOR_MODES), _choice("color_cells", color_cells, _COLOR_CELLS))
        with _glyph_sets_lock:
            _option_sets[key] = options
    return options


def _is_pil_image(picture):
    return any(kind.__module__.startswith("PIL.") and kind.__name__ == "Image" for kind in type(picture).__mro__)


def _pil_pixels(image):
    """A PIL image as an RGB or RGBA array (its transparency kept)."""
    if image.mode not in ("RGB", "RGBA"):
        transparent = "A" in image.getbands() or "transparency" in image.info
        image = image.convert("RGBA" if transparent else "RGB")
    return numpy.asarray(image)


def _packed_rows(array):
    """The array itself when its rows hold packed pixels (any positive row
    stride), else a packed copy."""
    if array.dtype != numpy.uint8 or array.ndim != 3 or array.shape[2] not in (3, 4):
        raise _error(f"a NumPy array of height x width x 3 or 4 bytes (uint8) is needed, "
                     f"not {array.dtype} of shape {array.shape}")
    channels = array.shape[2]
    row, pixel, component = array.strides
    if component == 1 and pixel == channels and row >= array.shape[1] * channels:
        return array
    return numpy.ascontiguousarray(array)


class Art:
    """The cells of a converted picture and their formats.

    ``text`` is the characters as a string, one line per row; ``cells`` a NumPy
    array of rows x columns records (``character``, ``foreground``,
    ``background``: a code point, and colors as 0xRRGGBB or palette indexes, or
    0xFF000000 for the terminal's own color).
    """

    def __init__(self, native):
        self._native = native
        self._lock = threading.Lock()  # the library's art object is used by one thread at a time
        self.columns, self.rows = native.size()
        self._details = None
        self._text = None

    def _detail(self, name):
        if self._details is None:
            with self._lock:
                self._details = self._native.details()
        return self._details[name]

    width = property(lambda self: self._detail("width"), doc="The picture's width as converted")
    height = property(lambda self: self._detail("height"), doc="The picture's height as converted")
    threshold = property(lambda self: self._detail("threshold"), doc="The threshold used; -1 for two colors a cell")
    color = property(lambda self: _COLOR_NAMES[self._detail("color_mode")], doc="none, 16, 256 or truecolor")

    def _format(self, format, encoding="utf-8", newline="lf", cell_scale=1, title=None):
        with self._lock:
            return self._native.format(_FORMATS[format], _choice("encoding", encoding, _ENCODINGS),
                                       _choice("newline", newline, _NEWLINES), int(cell_scale), title)

    @property
    def text(self):
        if self._text is None:
            self._text = self._format("text").decode("utf-8")
        return self._text

    def encode(self, encoding="utf-8", newline="lf", colors=False):
        """The text (with color escapes when `colors` and the art has colors) as bytes in an encoding."""
        return self._format("ansi" if colors else "text", encoding, newline)

    def ansi(self):
        """The text with SGR color escapes (the plain text when the art has no colors)."""
        return self._format("ansi").decode("utf-8")

    def html(self, title=None):
        """A page holding the text, colored spans when the art has colors."""
        return self._format("html", title=title).decode("utf-8")

    def png(self, cell_scale=1):
        """The glyph masks of the cells as a PNG picture, each pixel cell_scale x cell_scale."""
        return self._format("png", cell_scale=cell_scale)

    @property
    def cells(self):
        with self._lock:
            return self._native.cells()

    def __str__(self):
        return self.text

    def __repr__(self):
        return f"<glyphwright.Art {self.columns} x {self.rows}, color {self.color}>"


def convert(picture, *, columns=0, rows=0, shrink_only=False, threshold=None, invert=False, color="none",
            color_cells="fgbg", symbols=None, chars=None, charset=None, font=None, progress=None):
    """Converts a picture into art.

    picture: a path (str or os.PathLike), the bytes of a picture file, a PIL
    image, or a NumPy array of height x width x 3 or 4 uint8 (RGB, RGBA over
    white). columns, rows: the text's size (0 for a side not asked; both: the
    largest that fits the box); shrink_only: keep a picture that fits already.
    threshold: 0 to 733 or "auto" (default 366); invert: light ink on a dark
    ground. color: "none", "16", "256" or "truecolor"; color_cells: "fgbg"
    (two colors a cell) or "fg". symbols: classes such as "ascii+blocks";
    chars: the characters to use; charset: "all", "printable" or "ascii" (one
    of the three). font: a font file or name instead of the built-in face.
    progress: called with (done, total) as the conversion goes; a false
    answer (not None) stops it with an Error whose status is 'cancelled'.
    """
    glyphs = _glyphs(font, symbols, chars, charset)
    options = _options(columns, rows, shrink_only, threshold, invert, color, color_cells)
    native = _native.Art()
    if isinstance(picture, (str, os.PathLike)):
        loaded = _native.Picture()
        loaded.load_file(os.fsencode(picture))
        native.convert_picture(glyphs, options, loaded, progress)
    elif isinstance(picture, (bytes, bytearray, memoryview)):
        loaded = _native.Picture()
        loaded.load_memory(picture)
        native.convert_picture(glyphs, options, loaded, progress)
    else:
        if _is_pil_image(picture):
            array = _pil_pixels(picture)
        elif isinstance(picture, numpy.ndarray) or hasattr(picture, "__array_interface__"):
            array = numpy.asarray(picture)
        else:
            raise TypeError(f"a path, bytes, a PIL image or a NumPy array is needed, not {type(picture).__name__}")
        array = _packed_rows(array)
        height, width, channels = array.shape
        native.convert_pixels(glyphs, options, array, width, height, array.strides[0], channels, progress)
    return Art(native)
