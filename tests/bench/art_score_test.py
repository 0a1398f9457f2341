#!/usr/bin/python3
"""Tests of art_score.py: the escapes it reads, the pictures it draws and the figures it gives.

Exit status 77 (skipped) without Debian's python3-numpy and python3-pil.
"""
import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
try:
    import numpy as np
    from PIL import Image
except ImportError as missing:
    print("art_score_test: %s - skipped (python3-numpy and python3-pil)" % missing)
    sys.exit(77)
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import art_score  # noqa: E402

ESC = "\x1b["
WHITE, BLACK = (255, 255, 255), (0, 0, 0)


def masks_text(ink_of):
    """The 255 lines of `glyphwright-cli masks` with ink_of(character) -> 13 x 8 bools, else empty."""
    lines = []
    for code in range(1, 256):
        mask = ink_of(bytes([code]).decode("cp1252", errors="replace"))
        lines.append("".join("1" if v else "0" for v in np.asarray(mask, dtype=bool).ravel()))
    return "\n".join(lines) + "\n"


def small_table(character):
    """'#' all ink, 'L' the left half, anything else no ink."""
    mask = np.zeros((13, 8), dtype=bool)
    if character == "#":
        mask[:] = True
    elif character == "L":
        mask[:, :4] = True
    return mask


class EscapesTest(unittest.TestCase):
    def test_colors_of_each_form(self):
        cases = [  # (art, cells as (character, foreground, background, reverse))
            ("a", [("a", None, None, False)]),
            (ESC + "31ma", [("a", (205, 0, 0), None, False)]),
            (ESC + "97;44ma", [("a", WHITE, (0, 0, 238), False)]),
            (ESC + "100ma", [("a", None, (127, 127, 127), False)]),
            (ESC + "38;5;196ma", [("a", (255, 0, 0), None, False)]),  # the cube's red corner
            (ESC + "38;5;9ma", [("a", (255, 0, 0), None, False)]),  # a base color by number
            (ESC + "48;5;16ma", [("a", None, BLACK, False)]),
            (ESC + "48;5;110ma", [("a", None, (135, 175, 215), False)]),
            (ESC + "38;5;244ma", [("a", (128, 128, 128), None, False)]),  # the grey ramp
            (ESC + "38;2;1;2;3;48;2;4;5;6ma", [("a", (1, 2, 3), (4, 5, 6), False)]),
            (ESC + "38;5;1;48;2;7;8;9ma", [("a", (205, 0, 0), (7, 8, 9), False)]),
            (ESC + "7m" + ESC + "38;2;1;2;3m ", [(" ", (1, 2, 3), None, True)]),
        ]
        for art, cells in cases:
            with self.subTest(art=repr(art)):
                self.assertEqual(art_score.parse_art(art), [cells])

    def test_resets_and_runs(self):
        red, blue = (205, 0, 0), (0, 0, 238)
        art = (ESC + "?25l" + ESC + "31;44mab" + ESC + "39mc" + ESC + "49md" + ESC + "31;44;7me" + ESC + "27mf"
               + ESC + "0mg" + ESC + "32;42mh" + ESC + "mi" + ESC + "?25h\n")
        self.assertEqual(art_score.parse_art(art), [[
            ("a", red, blue, False), ("b", red, blue, False),  # one escape for a run
            ("c", None, blue, False), ("d", None, None, False),
            ("e", red, blue, True), ("f", red, blue, False),
            ("g", None, None, False), ("h", (0, 205, 0), (0, 205, 0), False), ("i", None, None, False)]])
        # The state carries over a line end (LF or CR LF) until a reset.
        self.assertEqual(art_score.parse_art(ESC + "31mj\r\nk\n" + ESC + "0ml"),
                         [[("j", red, None, False)], [("k", red, None, False)], [("l", None, None, False)]])

    def test_what_cannot_be_read(self):
        cases = [
            (ESC + "1ma", "SGR parameter 1"),
            (ESC + "38;5ma", "5;N or 2;R;G;B"),
            (ESC + "38;2;1;2;300ma", "5;N or 2;R;G;B"),
            (ESC + "38:2:1:2:3ma", "':' separators"),
            (ESC + "2Ca", "'2C' is not read"),
            ("\x1bPa", "not a control sequence"),
            ("a\tb", "U\\+0009"),
            ("ab\nc", "line 2 has 1 cells, line 1 has 2"),
            ("", "empty"),
        ]
        for art, message in cases:
            with self.subTest(art=repr(art)):
                with self.assertRaisesRegex(art_score.ArtError, message):
                    art_score.parse_art(art)


class DrawingTest(unittest.TestCase):
    def setUp(self):
        self.masks = art_score.read_masks(masks_text(small_table))

    def test_two_cells_of_known_colors(self):
        # A solid cell by reverse video, and a half-ink cell with the default background (white).
        art = ESC + "7;38;2;10;20;30m " + ESC + "0;38;2;200;0;0mL" + ESC + "0m\n"
        pixels = art_score.draw_art(art_score.parse_art(art), self.masks, WHITE)
        self.assertEqual(pixels.shape, (13, 16, 3))
        self.assertTrue((pixels[:, :8] == (10, 20, 30)).all())
        self.assertTrue((pixels[:, 8:12] == (200, 0, 0)).all())
        self.assertTrue((pixels[:, 12:] == WHITE).all())
        # Without colors: default ink on the default background, black on white or white on black.
        for background, ink in ((WHITE, BLACK), (BLACK, WHITE)):
            pixels = art_score.draw_art(art_score.parse_art("#L"), self.masks, background)
            self.assertTrue((pixels[:, :12] == ink).all() and (pixels[:, 12:] == background).all())

    def test_characters_outside_the_table(self):
        cases = [
            ("\u2588", "U\\+2588 is not in the glyph table"),
            ("\ufffd", "U\\+FFFD stands for several codes"),
        ]
        # Code 1 given ink of its own: the codes U+FFFD stands for no longer look alike.
        masks = art_score.read_masks(masks_text(lambda c: np.ones((13, 8)) if c == "\x01" else small_table(c)))
        for art, message in cases:
            with self.subTest(art=repr(art)):
                with self.assertRaisesRegex(art_score.ArtError, message):
                    art_score.draw_art(art_score.parse_art(art), masks, WHITE)
        # When they do look alike, U+FFFD is their glyph.
        art_score.draw_art(art_score.parse_art("\ufffd"), self.masks, WHITE)

    def test_masks_of_characters_beyond_the_code_page(self):
        # The lines of `masks --symbols` after the table's: their characters are drawn with them.
        upper = "1" * 48 + "0" * 56
        masks = art_score.read_masks(masks_text(small_table) + "U+2580 " + upper + "\n")
        pixels = art_score.draw_art(art_score.parse_art("\u2580"), masks, WHITE)
        self.assertTrue((pixels[:6] == BLACK).all() and (pixels[6:] == WHITE).all())
        with self.assertRaisesRegex(art_score.ArtError, "a character and its digits"):
            art_score.read_masks(masks_text(small_table) + "U+2580 x " + upper + "\n")

    def test_bad_masks(self):
        for text in ("0" * 104 + "\n", masks_text(small_table).replace("0", "2", 1)):
            with self.assertRaisesRegex(art_score.ArtError, "255 lines"):
                art_score.read_masks(text)


class FiguresTest(unittest.TestCase):
    def test_area_reduction(self):
        cases = [  # (source row, target width, expected)
            ([0, 30, 60], 1, [30]),
            ([0, 30, 60], 2, [(0 + 15) / 1.5, (15 + 60) / 1.5]),  # the middle pixel split in halves
            ([10, 20], 4, [10, 10, 20, 20]),  # enlarging repeats
            ([1, 2, 3, 4, 5, 6], 3, [1.5, 3.5, 5.5]),
        ]
        for source, width, expected in cases:
            with self.subTest(source=source, width=width):
                row = np.array([source], dtype=float)
                np.testing.assert_allclose(art_score.area_reduce(row, 1, width)[0], expected)
        # Both directions, and the color channels kept apart.
        picture = np.arange(4 * 6 * 3, dtype=float).reshape(4, 6, 3)
        np.testing.assert_allclose(art_score.area_reduce(picture, 2, 3),
                                   picture.reshape(2, 2, 3, 2, 3).mean(axis=(1, 3)))

    def test_blur_and_ssim_constants(self):
        # A point blurred spreads with the standard deviation asked for, and keeps its sum.
        for sigma in (1, 2):
            point = np.zeros((41, 41))
            point[20, 20] = 1
            spread = art_score.blur(point, sigma)
            x = np.arange(41) - 20
            self.assertAlmostEqual(spread.sum(), 1.0, places=9)
            self.assertAlmostEqual((spread.sum(axis=0) * x * x).sum(), sigma * sigma, delta=0.01)  # cut at 4 sigma
        # Two flat pictures differ by their means only: (2 m n + C1) / (m^2 + n^2 + C1), C1 = (0.01 * 255)^2.
        c1 = (0.01 * 255) ** 2
        self.assertAlmostEqual(art_score.ssim(np.full((20, 20), 100.0), np.full((20, 20), 150.0)),
                               (2 * 100 * 150 + c1) / (100 ** 2 + 150 ** 2 + c1), places=9)

    def test_ciede2000_against_published_pairs(self):
        # Sharma, Wu and Dalal (2005), the pairs of their test data: hue turns, near-180 degree
        # hue differences, and a pair in the blue region the rotation term is for.
        cases = [
            ((50, 2.6772, -79.7751), (50, 0, -82.7485), 2.0425),
            ((50, 3.1571, -77.2803), (50, 0, -82.7485), 2.8615),
            ((50, 0, 0), (50, -1, 2), 2.3669),
            ((50, -1, 2), (50, 0, 0), 2.3669),
            ((50, 2.49, -0.001), (50, -2.49, 0.0009), 7.1792),
            ((50, 2.49, -0.001), (50, -2.49, 0.0011), 7.2195),
            ((50, -0.001, 2.49), (50, 0.0009, -2.49), 4.8045),
            ((50, -0.001, 2.49), (50, 0.0011, -2.49), 4.7461),
            ((50, 2.5, 0), (73, 25, -18), 27.1492),
            ((50, 2.5, 0), (61, -5, 29), 22.8977),
            ((50, 2.5, 0), (56, -27, -3), 31.9030),
            ((50, 2.5, 0), (58, 24, 15), 19.4535),
            ((50, 2.5, 0), (50, 3.1736, 0.5854), 1.0000),
            ((60.2574, -34.0099, 36.2677), (60.4626, -34.1751, 39.4387), 1.2644),
            ((63.0109, -31.0961, -5.8663), (62.8187, -29.7946, -4.0864), 1.2630),
        ]
        found = art_score.ciede2000([c[0] for c in cases], [c[1] for c in cases])
        np.testing.assert_allclose(found, [c[2] for c in cases], atol=5e-5)


class CommandTest(unittest.TestCase):
    """art_score.py from its command line, on files."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.masks = self.write("masks.txt", masks_text(small_table))

    def write(self, name, text):
        path = os.path.join(self.folder.name, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def run_score(self, picture, art, *extra):
        picture_path = os.path.join(self.folder.name, "picture.png")
        Image.fromarray(np.asarray(picture, dtype=np.uint8)).save(picture_path)
        out, err = io.StringIO(), io.StringIO()
        with redirect_stdout(out), redirect_stderr(err):
            status = art_score.main(["--masks", self.masks, "--picture", picture_path,
                                     "--art", self.write("art.txt", art)] + list(extra))
        figures = dict(item.split("=") for item in out.getvalue().split())
        return status, {k: float(v) for k, v in figures.items()}, err.getvalue()

    def test_the_art_of_its_own_drawing_scores_perfectly(self):
        def cell(i):
            return ESC + "38;2;%d;%d;90;48;2;%d;%d;%dm%s" % (40 * i, 200 - 30 * i, 250 - 40 * i, 20 * i, 60 + 25 * i,
                                                          "#L "[i % 3])
        art = "".join("".join(cell(i) for i in range(r * 3, r * 3 + 3)) + ESC + "0m\n" for r in range(2))
        rows = art_score.parse_art(art)
        self.assertEqual([len(r) for r in rows], [3, 3])
        drawn = art_score.draw_art(rows, art_score.read_masks(masks_text(small_table)), WHITE)
        status, figures, _ = self.run_score(drawn, art)
        self.assertEqual(status, 0)
        self.assertEqual((figures["columns"], figures["rows"]), (3, 2))
        self.assertAlmostEqual(figures["ssim1"], 1.0, places=4)
        self.assertAlmostEqual(figures["ssim2"], 1.0, places=4)
        self.assertAlmostEqual(figures["de2000"], 0.0, places=2)

    def test_two_cells_against_a_picture_at_twice_their_size(self):
        # Cell 1 drawn black, white in the picture: CIEDE2000 100 (L* 0 against 100, nothing else).
        # Cell 2 half ink, the picture the same half at twice the size: no difference.
        picture = np.full((26, 32, 3), 255)
        picture[:, 16:24] = 0
        status, figures, _ = self.run_score(picture, ESC + "48;5;16m " + ESC + "0mL\n")
        self.assertEqual(status, 0)
        self.assertAlmostEqual(figures["de2000"], 50.0, places=2)
        self.assertLess(figures["ssim1"], 0.5)

    def test_unreadable_art_is_one_line_and_status_1(self):
        status, figures, err = self.run_score(np.zeros((13, 8, 3)), ESC + "5ma\n")
        self.assertEqual((status, figures), (1, {}))
        self.assertRegex(err, r"^art_score: .*art.txt: line 1, column 1: SGR parameter 5 .*\n$")


if __name__ == "__main__":
    unittest.main()
