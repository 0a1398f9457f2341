#pragma once
// The colors of the art's cells, taken from the picture under each cell.
// Two ways: the glyphs as the black-and-white conversion chooses them, each
// in the mean color of the pixels under its ink (`fg`); or two colors per
// cell, the glyph matched to the cell's own split into two groups of pixels
// (`fgbg`). A cell is drawn in the means of its pixels in linear light, as
// the eye mixes them; integer arithmetic, so every build gives the same colors.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/glyph_list.h"
#include "engine/glyph_matcher.h"
#include "imaging/color.h"

enum class ColorMode { kNone, k16, k256, kTrueColor };
enum class ColorCells { kForeground, kForegroundBackground };

// A cell's color as written: 0x00BBGGRR in truecolor, an entry of xterm's
// palette with 16 and 256 colors, or the terminal's own.
using CellColor = std::uint32_t;
inline constexpr CellColor kTerminalColor = 0xFF000000u;

struct ColoredCell {
  GlyphIndex code = ' ';  // the glyph's entry
  CellColor foreground = kTerminalColor;
  CellColor background = kTerminalColor;
};

// Rows of cells, top row first; the cells are laid out as the text's.
struct ColoredArt {
  int cells_per_row = 0;
  int rows = 0;
  std::vector<ColoredCell> cells;
};

// The picture the cells are taken from: `width` x `height` colors, row by
// row. Cells reach past its right and bottom edges as the text's do; only
// pixels inside it give colors, and a cell with none keeps the terminal's
// (with `fgbg` it is a space, whatever the glyphs).
// A picture cut into whole cells has just width / 8 x height / 13 of them.
struct ColorPicture {
  const ColorRef* pixels = nullptr;
  int width = 0;
  int height = 0;
  bool whole_cells = false;
};

// The picture's grid of cells, each with a space in the terminal's colors.
ColoredArt EmptyArt(const ColorPicture& picture);

// `fg`: the glyphs of `glyphs` (rows of cells, each followed by CR LF, as the
// conversion makes it), each in the mean color of the pixels under its
// glyph's ink, or of the whole cell when the glyph has no ink there; the
// background stays the terminal's.
ColoredArt ForegroundColoredCells(const ColorPicture& picture, std::u16string_view glyphs, const GlyphList& list);

// How `fgbg` splits a cell's pixels into the two groups the glyph is matched to.
enum class ColorSplit {
  kLumaMean,       // luma below the cell's mean luma, against the rest
  kTwoMeans,       // two-means clustering in RGB, started from the luma split
  kWidestChannel,  // the component with the widest range, cut at its midpoint
};
inline constexpr ColorSplit kDefaultColorSplit = ColorSplit::kLumaMean;

// The better bit agreement of the split's glyph and its complement's; or, by
// color error, of those two and the eight glyphs nearest the split in bits
// (either way round), the one whose two group means come nearest the cell's
// pixels (squared RGB error).
enum class GlyphPick { kAgreement, kColorError };
inline constexpr GlyphPick kDefaultGlyphPick = GlyphPick::kColorError;

// `fgbg`: each cell split in two, the glyph picked as `pick` says (the
// agreement's choice on a tie: the lower code, the split itself on a tie);
// foreground and background are the means of the pixels under the glyph's
// ink and under the rest.
ColoredArt TwoColorCells(const ColorPicture& picture, const GlyphMatcher& matcher, const GlyphList& list,
                         ColorSplit split = kDefaultColorSplit, GlyphPick pick = kDefaultGlyphPick);

// Colors into the mode's: the nearest palette entry with 16 and 256 colors.
void ReduceToColorMode(ColoredArt& art, ColorMode mode);

// The RGB a cell color of `mode` shows; `terminal` for the terminal's own.
ColorRef ShownColor(CellColor color, ColorMode mode, ColorRef terminal);
