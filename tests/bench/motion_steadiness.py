#!/usr/bin/python3
"""How steady the art of a moving picture is: cells that change where the picture does not.

    motion_steadiness.py --clip CLIP --frames DIR [--masks MASKS] [--tolerance T]

DIR holds the art of every frame of CLIP, one text file a frame (what
`glyphwright-cli convert --frames all --output-dir DIR` writes), in the order
of the numbers in their names. The clip's own frames are decoded and scaled
to the art's pixels, 8 x 13 a cell, by FFmpeg's command-line tool (its area
filter; not the program measured). Between each frame and the next:

- a cell's picture changed when the mean absolute difference of its 8 x 13
  pixels' components is above T (default 4 of 255: H.264 noise on a still
  camera stays well below it, a moving edge is far above it);
- a cell's art changed when its character, its foreground, its background
  or its reverse video differ, by however little;
- with MASKS (what `glyphwright-cli masks` prints, as for art_score.py), a
  cell's drawing changed when the cell drawn with its glyph's mask in its
  colours changed by more than T, as its picture is judged: a colour one
  step away, or another glyph in a cell whose two colours are nearly one,
  is not seen.

Printed, on one line, the shares over all pairs of frames, in percent:

    frames=N grid=CxR art=A picture=P flicker=F flicker_glyphs=G [flicker_drawn=D]

art: cells whose art changed, of all cells; picture: cells whose picture
changed, of all cells; flicker: cells whose art changed where the picture did
not, of the cells whose picture did not; flicker_glyphs: the same counting a
changed character alone (colours left out); flicker_drawn: the same counting
cells whose drawing changed.

Exit status 0, 1 with one line on standard error when the art cannot be read
or its frames are not the clip's.
"""
import argparse
import os
import re
import subprocess
import sys

import numpy as np

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from art_score import CELL_HEIGHT, CELL_WIDTH, ArtError, draw_art, parse_art, read_masks  # noqa: E402

WHITE = (255, 255, 255)


class ArtCells:
    """The cells of one frame's art as arrays: characters, colours (-1: the default) and reverse video."""

    def __init__(self, text):
        self.cells = rows = parse_art(text)
        self.rows, self.columns = len(rows), len(rows[0])
        cells = [cell for row in rows for cell in row]
        self.characters = np.array([ord(c[0]) for c in cells]).reshape(self.rows, self.columns)
        self.colors = np.array([(c[1] or (-1, -1, -1)) + (c[2] or (-1, -1, -1)) + (int(c[3]),) for c in cells])
        self.colors = self.colors.reshape(self.rows, self.columns, 7)


def picture_changes(before, after, tolerance):
    """Per cell, whether the mean absolute difference of its 13 x 8 pixels' components is above `tolerance`."""
    height, width = before.shape[:2]
    rows, columns = height // CELL_HEIGHT, width // CELL_WIDTH
    difference = np.abs(before.astype(np.float64) - after.astype(np.float64))
    blocks = difference.reshape(rows, CELL_HEIGHT, columns, CELL_WIDTH, -1)
    return blocks.mean(axis=(1, 3, 4)) > tolerance


class Tally:
    """The counts over every pair of consecutive frames."""

    def __init__(self):
        self.frames = 0
        self.grid = None
        self.cells = self.art = self.picture = self.still = self.flicker = self.flicker_glyphs = 0
        self.flicker_drawn = None  # counted when drawings are given

    def add(self, art, pixels, previous, tolerance, drawn=None):
        """One more frame: its ArtCells, its pixels at the art's size and optionally the art drawn at that size;
        `previous` the last frame's (art, pixels, drawn) or None."""
        if self.grid is None:
            self.grid = (art.columns, art.rows)
        elif self.grid != (art.columns, art.rows):
            raise ArtError("frame %d is %d x %d cells, the first %d x %d" % (
                self.frames + 1, art.columns, art.rows, *self.grid))
        self.frames += 1
        if previous is None:
            return
        last_art, last_pixels, last_drawn = previous
        glyphs = art.characters != last_art.characters
        changed = glyphs | (art.colors != last_art.colors).any(axis=2)
        moved = picture_changes(last_pixels, pixels, tolerance)
        self.cells += changed.size
        self.art += int(changed.sum())
        self.picture += int(moved.sum())
        self.still += int((~moved).sum())
        self.flicker += int((changed & ~moved).sum())
        self.flicker_glyphs += int((glyphs & ~moved).sum())
        if drawn is not None:
            seen = picture_changes(last_drawn, drawn, tolerance)
            self.flicker_drawn = (self.flicker_drawn or 0) + int((seen & ~moved).sum())

    def line(self):
        def share(part, whole):
            return 100.0 * part / whole if whole else 0.0
        line = "frames=%d grid=%dx%d art=%.3f picture=%.3f flicker=%.3f flicker_glyphs=%.3f" % (
            self.frames, *(self.grid or (0, 0)), share(self.art, self.cells), share(self.picture, self.cells),
            share(self.flicker, self.still), share(self.flicker_glyphs, self.still))
        if self.flicker_drawn is not None:
            line += " flicker_drawn=%.3f" % share(self.flicker_drawn, self.still)
        return line


def art_files(directory):
    """The files of `directory` in the order of the numbers in their names."""
    def key(name):
        return [int(part) if part.isdigit() else part for part in re.split(r"(\d+)", name)]
    return [os.path.join(directory, name) for name in sorted(os.listdir(directory), key=key)]


def clip_frames(clip, width, height):
    """The frames of `clip` as height x width x 3 uint8 arrays, decoded and scaled by ffmpeg one at a time."""
    decoder = subprocess.Popen(["ffmpeg", "-nostdin", "-v", "error", "-i", clip, "-map", "0:v:0",
                                "-vf", "scale=%d:%d:flags=area" % (width, height),
                                "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], stdout=subprocess.PIPE)
    size = width * height * 3
    try:
        while True:
            data = decoder.stdout.read(size)
            if len(data) < size:
                break
            yield np.frombuffer(data, dtype=np.uint8).reshape(height, width, 3)
    except GeneratorExit:  # left before the end: the decoder's status says nothing then
        decoder.kill()
        raise
    finally:
        decoder.stdout.close()
        status = decoder.wait()
    if status != 0:
        raise ArtError("ffmpeg cannot decode %s" % clip)


def read_art(path):
    with open(path, encoding="utf-8") as f:
        return ArtCells(f.read())


def measure(clip, files, tolerance, masks=None):
    """The Tally of the art `files` against the frames of `clip`, their drawings counted with `masks`."""
    tally = Tally()
    previous = None
    first = read_art(files[0])
    frames = clip_frames(clip, first.columns * CELL_WIDTH, first.rows * CELL_HEIGHT)
    decoded = 0
    for path, pixels in zip(files, frames):
        decoded += 1
        art = first if decoded == 1 else read_art(path)
        drawn = None if masks is None else draw_art(art.cells, masks, WHITE)
        tally.add(art, pixels, previous, tolerance, drawn)
        previous = (art, pixels, drawn)
    if decoded != len(files):
        raise ArtError("%d art files, but the clip has %d frames" % (len(files), decoded))
    remaining = sum(1 for _ in frames)
    if remaining:
        raise ArtError("%d art files, but the clip has %d frames" % (len(files), decoded + remaining))
    return tally


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--clip", required=True, help="the moving picture the art was made from")
    parser.add_argument("--frames", required=True, help="a folder of one art file a frame")
    parser.add_argument("--masks", help="the output of `glyphwright-cli masks`: also count changes as drawn")
    parser.add_argument("--tolerance", type=float, default=4.0,
                        help="mean absolute change (of 255) above which a cell's picture changed")
    args = parser.parse_args(argv)
    try:
        files = art_files(args.frames)
        if len(files) < 2:
            raise ArtError("%s holds %d art files: at least two frames are needed" % (args.frames, len(files)))
        masks = None
        if args.masks:
            with open(args.masks, encoding="ascii") as f:
                masks = read_masks(f.read())
        tally = measure(args.clip, files, args.tolerance, masks)
    except (ArtError, UnicodeDecodeError, OSError) as error:
        print("motion_steadiness: %s" % error, file=sys.stderr)
        return 1
    print(tally.line())
    return 0


if __name__ == "__main__":
    sys.exit(main())
