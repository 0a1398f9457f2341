#!/usr/bin/python3
"""Tests of motion_steadiness.py: which cells count as changed, in the art and in the picture, and the shares.

Exit status 77 (skipped) without Debian's python3-numpy and python3-pil.
"""
import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
try:
    import numpy as np
    import PIL  # noqa: F401 (art_score needs it)
except ImportError as missing:
    print("motion_steadiness_test: %s - skipped (python3-numpy and python3-pil)" % missing)
    sys.exit(77)
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import motion_steadiness as steadiness  # noqa: E402
from art_score import ArtError  # noqa: E402
from art_score_test import masks_text, small_table  # noqa: E402 ('#' all ink, 'L' the left half)

ESC = "\x1b["


def pixels(*cells):
    """13 x 8 pixels a cell, side by side, each cell one grey value."""
    return np.concatenate([np.full((13, 8, 3), value, dtype=np.uint8) for value in cells], axis=1)


class PictureChangesTest(unittest.TestCase):
    def test_tolerance(self):
        before = np.zeros((13, 8, 3), dtype=np.uint8)
        cases = [  # (what, the cell after, changed)
            ("the same", before, False),
            ("every component up by the tolerance exactly", before + 4, False),
            ("every component up by a little more", before + 5, True),
            ("one pixel from black to white (a mean of 2.5)", self.one_white_pixel(), False),
            ("half the cell up by 10 (a mean of 5)", np.concatenate([before[:, :4], before[:, 4:] + 10], axis=1), True),
        ]
        for what, after, changed in cases:
            with self.subTest(what):
                self.assertEqual(steadiness.picture_changes(before, after, 4).tolist(), [[changed]])

    @staticmethod
    def one_white_pixel():
        cell = np.zeros((13, 8, 3), dtype=np.uint8)
        cell[6, 3] = 255
        return cell

    def test_each_cell_alone(self):
        # Rows of cells and columns of cells are not mixed up: 2 rows of 3 cells, the middle of the second changed.
        before = np.zeros((26, 24, 3), dtype=np.uint8)
        after = before.copy()
        after[13:26, 8:16] = 200
        self.assertEqual(steadiness.picture_changes(before, after, 4).tolist(),
                         [[False, False, False], [False, True, False]])


class TallyTest(unittest.TestCase):
    def test_what_counts_as_flicker(self):
        still = pixels(100, 100)
        moved = pixels(200, 100)  # the left cell's picture changed
        cases = [  # (what, art before, art after, pixels after, art %, picture %, flicker %, flicker in glyphs %)
            ("nothing changed", "ab", "ab", still, 0, 0, 0, 0),
            ("a glyph where the picture moved", "ab", "xb", moved, 50, 50, 0, 0),
            ("a glyph where it did not", "ab", "ax", moved, 50, 50, 100, 100),
            ("a foreground alone", ESC + "31mab", ESC + "31ma" + ESC + "32mb", still, 50, 0, 50, 0),
            ("a background alone", ESC + "41mab", ESC + "41ma" + ESC + "42mb", still, 50, 0, 50, 0),
            ("reverse video alone", "ab", "a" + ESC + "7mb", still, 50, 0, 50, 0),
            ("a reset where nothing was set", "ab", ESC + "0mab" + ESC + "0m", still, 0, 0, 0, 0),
            ("the same colour by another escape", ESC + "38;5;196mab", ESC + "38;2;255;0;0mab", still, 0, 0, 0, 0),
        ]
        for what, first, second, after, art, picture, flicker, glyphs in cases:
            with self.subTest(what):
                tally = steadiness.Tally()
                one = steadiness.ArtCells(first)
                tally.add(one, still, None, 4)
                tally.add(steadiness.ArtCells(second), after, (one, still, None), 4)
                self.assertEqual(tally.line(), "frames=2 grid=2x1 art=%.3f picture=%.3f flicker=%.3f "
                                 "flicker_glyphs=%.3f" % (art, picture, flicker, glyphs))

    def test_shares_over_several_pairs(self):
        # Three frames of 2 cells: 4 cell pairs; the picture moves in one, the art changes in two (one of them still).
        arts = [steadiness.ArtCells(text) for text in ("ab", "xb", "xy")]
        frames = [pixels(0, 0), pixels(90, 0), pixels(90, 0)]
        tally = steadiness.Tally()
        previous = None
        for art, frame in zip(arts, frames):
            tally.add(art, frame, previous, 4)
            previous = (art, frame, None)
        self.assertEqual(tally.line(), "frames=3 grid=2x1 art=50.000 picture=25.000 flicker=33.333 flicker_glyphs=33.333")

    def test_a_frame_of_another_grid(self):
        tally = steadiness.Tally()
        first = steadiness.ArtCells("ab")
        tally.add(first, pixels(0, 0), None, 4)
        with self.assertRaisesRegex(ArtError, "frame 2 is 3 x 1 cells, the first 2 x 1"):
            tally.add(steadiness.ArtCells("abc"), pixels(0, 0, 0), (first, pixels(0, 0), None), 4)

    def test_what_is_seen_when_drawn(self):
        # '#' all ink, 'L' the left half; the picture still throughout.
        masks = {"#": np.ones((13, 8), dtype=bool), "L": np.zeros((13, 8), dtype=bool)}
        masks["L"][:, :4] = True
        grey = ESC + "38;2;100;100;100;48;2;%d;%d;%dm"
        cases = [  # (what, art before, art after, drawn flicker %)
            ("a background one step away", grey % (100, 100, 100) + "L", grey % (101, 101, 101) + "L", 0),
            ("a background far away", grey % (100, 100, 100) + "L", grey % (200, 200, 200) + "L", 100),
            ("another glyph, both colours nearly one", grey % (102, 102, 102) + "#", grey % (102, 102, 102) + "L", 0),
            ("another glyph, black on white", "#", "L", 100),
            ("a glyph drawn the same in reverse video", ESC + "7m#", ESC + "7m#", 0),
        ]
        still = pixels(100)
        for what, first, second, drawn in cases:
            with self.subTest(what):
                tally = steadiness.Tally()
                arts = [steadiness.ArtCells(text) for text in (first, second)]
                drawings = [steadiness.draw_art(art.cells, masks, steadiness.WHITE) for art in arts]
                tally.add(arts[0], still, None, 4, drawings[0])
                tally.add(arts[1], still, (arts[0], still, drawings[0]), 4, drawings[1])
                self.assertTrue(tally.line().endswith(" flicker_drawn=%.3f" % drawn), tally.line())


@unittest.skipUnless(shutil.which("ffmpeg") and shutil.which("ffprobe"), "needs ffmpeg and ffprobe")
class CommandTest(unittest.TestCase):
    """The whole tool on a clip of three lossless frames of 2 x 1 cells and the art files of each."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.clip = os.path.join(self.folder.name, "clip.nut")
        frames = np.concatenate([pixels(0, 50), pixels(160, 50), pixels(160, 50)])
        subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "16x13",
                        "-r", "10", "-i", "-", "-c:v", "ffv1", "-pix_fmt", "bgr0", self.clip],
                       input=frames.tobytes(), check=True)
        self.art = os.path.join(self.folder.name, "art")
        os.mkdir(self.art)

    def write_art(self, names_and_texts):
        for name, text in names_and_texts:
            with open(os.path.join(self.art, name), "w", encoding="utf-8") as f:
                f.write(text + "\n")

    def run_tool(self, *options):
        out, err = io.StringIO(), io.StringIO()
        with redirect_stdout(out), redirect_stderr(err):
            status = steadiness.main(["--clip", self.clip, "--frames", self.art, *options])
        return status, out.getvalue(), err.getvalue()

    def test_frames_in_the_order_of_their_numbers(self):
        # frame-10 is the last: read in the order of the names' characters it would come second, and the still
        # right cell's change would land on the pair where the left cell moved.
        self.write_art([("frame-1.txt", "##"), ("frame-2.txt", "L#"), ("frame-10.txt", "LL")])
        masks = os.path.join(self.folder.name, "masks.txt")
        with open(masks, "w", encoding="ascii") as f:
            f.write(masks_text(small_table))
        shares = "frames=3 grid=2x1 art=50.000 picture=25.000 flicker=33.333 flicker_glyphs=33.333"
        self.assertEqual(self.run_tool(), (0, shares + "\n", ""))
        self.assertEqual(self.run_tool("--masks", masks), (0, shares + " flicker_drawn=33.333\n", ""))

    def test_art_and_clip_of_different_lengths(self):
        for names, message in [(["1", "2"], "2 art files, but the clip has 3 frames"),
                               (["1", "2", "3", "4"], "4 art files, but the clip has 3 frames")]:
            with self.subTest(files=len(names)):
                shutil.rmtree(self.art)
                os.mkdir(self.art)
                self.write_art([(name, "ab") for name in names])
                status, out, err = self.run_tool()
                self.assertEqual((status, out), (1, ""))
                self.assertEqual(err, "motion_steadiness: %s\n" % message)


if __name__ == "__main__":
    unittest.main()
