// Cell colors on hand-made cells whose answer is known, and the two-color
// match held to the full search over glyphs and colors.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/cell_colors.h"
#include "engine/color_space.h"
#include "engine/text_conversion.h"
#include "tests/native/engine_test_support.h"
#include "tests/support/two_color_reference.h"

namespace {

constexpr ColorRef kRed = MakeColor(200, 30, 20);
constexpr ColorRef kNavy = MakeColor(10, 20, 90);
constexpr ColorRef kCream = MakeColor(250, 240, 200);

// A table where code 'A' inks the top half, 'B' the left half, 'C' the top
// row, ' ' nothing, and the other codes random shapes (no complement of 'A'
// or 'B').
GlyphMaskTable SmallTable() {
  std::mt19937 rng(3);
  GlyphMaskTable table = TableOfRandomDensities(rng);
  table.rows[' '] = {};
  for (int j = 0; j < CELL_PIXELS; ++j) {
    table.rows['A'][j] = j < CELL_PIXELS / 2 ? 1 : 0;
    table.rows['B'][j] = j % CELL_WIDTH < 4 ? 1 : 0;
    table.rows['C'][j] = j < CELL_WIDTH ? 1 : 0;
  }
  // Nothing else close to them, so the answers are sure.
  for (int code = 1; code < kGlyphCodes; ++code) {
    if (code == 'A' || code == 'B' || code == 'C' || code == ' ') continue;
    int ink = 0;
    for (auto bit : table.rows[code]) ink += bit;
    if (ink == 0) table.rows[code][code % CELL_PIXELS] = 1;
  }
  return table;
}

// One cell of `width` x `height` pixels (at most 8 x 13) painted with glyph
// `code` of `table` in `ink` on `paper`.
std::vector<ColorRef> PaintedCell(const GlyphMaskTable& table, std::uint8_t code, ColorRef ink, ColorRef paper,
                                  int width = CELL_WIDTH, int height = CELL_HEIGHT) {
  std::vector<ColorRef> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(table.rows[code][y * CELL_WIDTH + x] ? ink : paper);
  }
  return pixels;
}

// The text a conversion would make for one row of codes.
GlyphText TextOf(const std::string& codes, int rows) {
  std::string text;
  for (int r = 0; r < rows; ++r) text += codes + "\r\n";
  return GlyphTextOf(text);
}

TEST(CellColors, ForegroundIsTheMeanUnderTheInk) {
  const GlyphMaskTable table = SmallTable();
  // Under A's ink alternately 1 and 2 in red: the mean, in linear light too,
  // lies just nearer 2.
  std::vector<ColorRef> pixels = PaintedCell(table, 'A', 0, kCream);
  for (int j = 0; j < CELL_PIXELS / 2; ++j) pixels[j] = MakeColor(1 + j % 2, 100, 7);
  const ColorPicture picture{pixels.data(), CELL_WIDTH, CELL_HEIGHT};
  // 8 x 13 pixels: a second column and row of cells wholly outside.
  const ColoredArt art = ForegroundColoredCells(picture, TextOf("A ", 2), table);
  ASSERT_EQ(art.cells_per_row, 2);
  ASSERT_EQ(art.rows, 2);
  EXPECT_EQ(art.cells[0].code, 'A');
  EXPECT_EQ(art.cells[0].foreground, MakeColor(2, 100, 7));
  EXPECT_EQ(art.cells[0].background, kTerminalColor);
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(art.cells[i].foreground, kTerminalColor) << "outside " << i;
    EXPECT_EQ(art.cells[i].background, kTerminalColor) << "outside " << i;
  }
}

TEST(CellColors, ForegroundOfAGlyphWithoutInkIsTheCellMean) {
  const GlyphMaskTable table = SmallTable();
  // A cell cut by the picture's edge: 3 x 2 pixels inside, half red, half navy.
  const std::vector<ColorRef> pixels = {kRed, kRed, kRed, kNavy, kNavy, kNavy};
  const ColoredArt art = ForegroundColoredCells(ColorPicture{pixels.data(), 3, 2}, TextOf(" ", 1), table);
  ASSERT_EQ(art.cells.size(), 1u);
  // The mean in linear light (the byte mean would be 105, 25, 55).
  EXPECT_EQ(art.cells[0].foreground, MakeColor(147, 25, 66));
  // Under C's ink only the top row's pixels.
  const ColoredArt top = ForegroundColoredCells(ColorPicture{pixels.data(), 3, 2}, TextOf("C", 1), table);
  EXPECT_EQ(top.cells[0].foreground, kRed);
}

// A cell painted with a glyph in two colors: that glyph, its ink's color as
// the foreground, whether the ink is the darker color (the split itself) or
// the lighter (its complement, matched through the inverse).
TEST(CellColors, TwoColorsFindThePaintedGlyph) {
  const GlyphMaskTable table = SmallTable();
  const GlyphMatcher matcher(table);
  const struct {
    const char* label;
    std::uint8_t code;
    ColorRef ink, paper;
  } cases[] = {{"dark top half on cream", 'A', kNavy, kCream},
               {"light top half on navy", 'A', kCream, kNavy},
               {"red left half on navy", 'B', kRed, kNavy},
               {"navy left half on red", 'B', kNavy, kRed}};
  for (const ColorSplit split : {ColorSplit::kLumaMean, ColorSplit::kTwoMeans, ColorSplit::kWidestChannel}) {
    for (const auto& c : cases) {
      const std::vector<ColorRef> pixels = PaintedCell(table, c.code, c.ink, c.paper);
      const ColoredArt art = TwoColorCells(ColorPicture{pixels.data(), CELL_WIDTH, CELL_HEIGHT}, matcher, table, split);
      ASSERT_EQ(art.cells.size(), 4u);
      EXPECT_EQ(art.cells[0].code, c.code) << c.label << " split " << static_cast<int>(split);
      EXPECT_EQ(art.cells[0].foreground, c.ink) << c.label << " split " << static_cast<int>(split);
      EXPECT_EQ(art.cells[0].background, c.paper) << c.label << " split " << static_cast<int>(split);
      EXPECT_EQ(art.cells[1].foreground, kTerminalColor) << c.label << ": a cell outside keeps the terminal's";
    }
  }
}

// A cell wholly outside the picture is a space even when the glyphs have no
// blank: their least-ink glyph would show at the end of every row.
TEST(CellColors, TwoColorCellOutsideThePictureIsASpace) {
  const GlyphMaskTable table = SmallTable();
  const GlyphList list(table);
  const std::vector<GlyphIndex> without_blank = {'A', 'B', 'C'};
  const GlyphMatcher matcher(list.masks, without_blank);
  const std::vector<ColorRef> pixels = PaintedCell(table, 'B', kRed, kNavy);
  const ColoredArt art = TwoColorCells(ColorPicture{pixels.data(), CELL_WIDTH, CELL_HEIGHT}, matcher, list);
  ASSERT_EQ(art.cells.size(), 4u);
  EXPECT_EQ(art.cells[0].code, 'B');
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(art.cells[i].code, ' ') << "outside " << i;
    EXPECT_EQ(art.cells[i].foreground, kTerminalColor) << "outside " << i;
  }
}

TEST(CellColors, FlatCellIsOneColor) {
  const GlyphMaskTable table = SmallTable();
  const GlyphMatcher matcher(table);
  const std::vector<ColorRef> pixels(5, kRed);  // one pixel row of 5: a picture smaller than a cell
  const ColoredArt art = TwoColorCells(ColorPicture{pixels.data(), 5, 1}, matcher, table);
  ASSERT_EQ(art.cells.size(), 1u);
  EXPECT_EQ(art.cells[0].foreground, kRed);
  EXPECT_EQ(art.cells[0].background, kRed);
}

// The fast match against the full search on photo-like cells (smooth
// gradients, edges, noise): never better than the search, and close to it.
TEST(CellColors, TwoColorsCloseToTheFullSearch) {
  const GlyphMaskTable table = SmallTable();
  const GlyphMatcher matcher(table);
  const TestPicture noise = MakeTestPicture(8 * 12, 13 * 6, 5);
  std::vector<ColorRef> pixels = noise.pixels;
  // The lower half smooth: two-color edges and gradients, as photos have.
  for (int y = 13 * 3; y < 13 * 6; ++y) {
    for (int x = 0; x < 8 * 12; ++x) {
      pixels[y * 8 * 12 + x] = x * 3 + y > 150 ? MakeColor(x * 2, 255 - y, 90) : MakeColor(30, y, 200 - x);
    }
  }
  const ColorPicture picture{pixels.data(), 8 * 12, 13 * 6};
  const ColoredArt best = TwoColorFullSearch(picture, table, AllowedCodesOf(CharacterSet::kAll));
  const std::int64_t best_error = PaintedSquaredError(picture, best, table);
  const std::int64_t error = PaintedSquaredError(picture, TwoColorCells(picture, matcher, table), table);
  EXPECT_GE(error, best_error);
  EXPECT_LE(error, best_error * 13 / 10) << "fast " << error << ", full search " << best_error;
}

TEST(CellColors, ReducedToThePalettesNearest) {
  ColoredArt art{2, 1, {{'A', kRed, kNavy}, {'B', kCream, kTerminalColor}}};
  ColoredArt in256 = art;
  ReduceToColorMode(in256, ColorMode::k256);
  EXPECT_EQ(in256.cells[0].foreground, static_cast<CellColor>(NearestPaletteEntry(kRed, ColorPalette::k256)));
  EXPECT_EQ(in256.cells[0].background, static_cast<CellColor>(NearestPaletteEntry(kNavy, ColorPalette::k256)));
  EXPECT_EQ(in256.cells[1].background, kTerminalColor);
  EXPECT_EQ(ShownColor(in256.cells[0].foreground, ColorMode::k256, 0), XtermColor(static_cast<int>(in256.cells[0].foreground)));
  ColoredArt truecolor = art;
  ReduceToColorMode(truecolor, ColorMode::kTrueColor);
  EXPECT_EQ(truecolor.cells[0].foreground, kRed);
  EXPECT_EQ(ShownColor(kTerminalColor, ColorMode::kTrueColor, kWhite), kWhite);
}

}  // namespace
