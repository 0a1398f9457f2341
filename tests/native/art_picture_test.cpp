#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "output/art_picture.h"
#include "engine_test_support.h"

namespace {

// A one-byte text of the table's codes drawn as the console program draws art.
std::optional<GreyPicture> RenderCodes(std::string_view text, const GlyphMaskTable& table, bool inverted, int scale) {
  return RenderArtPicture(GlyphTextOf(text), GlyphList(table), inverted, scale);
}

// Rows of random codes 1..255 but LF, which would end the row; no row ends in
// CR, which a lone LF after it would join into a CR LF.
std::vector<std::string> RandomRows(std::mt19937& rng, const std::vector<int>& lengths) {
  std::uniform_int_distribution<int> code(1, 255);
  std::vector<std::string> rows;
  for (const int length : lengths) {
    std::string row;
    while (static_cast<int>(row.size()) < length) {
      const int c = code(rng);
      if (c == '\n' || (c == '\r' && static_cast<int>(row.size()) == length - 1)) continue;
      row.push_back(static_cast<char>(c));
    }
    rows.push_back(row);
  }
  return rows;
}

// The picture pixel by pixel from the rows and the masks: the cell under the
// pixel, the mask pixel under it, background past the row's end.
GreyPicture ExpectedPicture(const std::vector<std::string>& rows, const GlyphMaskTable& table, bool inverted,
                            int scale) {
  std::size_t longest = 0;
  for (const std::string& row : rows) longest = std::max(longest, row.size());
  GreyPicture picture;
  picture.width = static_cast<int>(longest) * 8 * scale;
  picture.height = static_cast<int>(rows.size()) * 13 * scale;
  for (int y = 0; y < picture.height; ++y) {
    const std::string& row = rows[y / (13 * scale)];
    for (int x = 0; x < picture.width; ++x) {
      const std::size_t cell = x / (8 * scale);
      bool ink = false;
      if (cell < row.size()) {
        const int code = static_cast<unsigned char>(row[cell]);
        ink = table.rows[code][(y / scale % 13) * 8 + x / scale % 8] == 1;
      }
      picture.pixels.push_back(ink != inverted ? 0 : 255);
    }
  }
  return picture;
}

TEST(ArtPicture, EqualsTheMasksCellByCell) {
  std::mt19937 rng(1414);
  const GlyphMaskTable table = TableOfRandomDensities(rng);
  std::string every_code;
  for (int code = 1; code < 256; ++code) {
    if (code != '\n') every_code.push_back(static_cast<char>(code));
  }
  const struct {
    const char* label;
    std::vector<int> lengths;
    const char* line_end;
    bool final_line_end;
    int scale;
    bool inverted;
  } cases[] = {
      {"converted text", {7, 7, 7, 7, 7}, "\r\n", true, 1, false},
      {"scale 3, inverted", {7, 7, 7, 7, 7}, "\r\n", true, 3, true},
      {"rows of different lengths", {3, 0, 9, 1, 0}, "\r\n", true, 2, false},
      {"lone LF, no final line end", {4, 6, 2}, "\n", false, 1, true},
      {"one cell, largest scale", {1}, "\r\n", false, kMaxCellScale, false},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> rows = RandomRows(rng, c.lengths);
    std::string text;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      text += rows[r];
      if (r + 1 < rows.size() || c.final_line_end) text += c.line_end;
    }
    const std::optional<GreyPicture> picture = RenderCodes(text, table, c.inverted, c.scale);
    ASSERT_TRUE(picture) << c.label;
    const GreyPicture expected = ExpectedPicture(rows, table, c.inverted, c.scale);
    EXPECT_EQ(picture->width, expected.width) << c.label;
    EXPECT_EQ(picture->height, expected.height) << c.label;
    EXPECT_EQ(picture->pixels, expected.pixels) << c.label;
  }
  // Every code, a CR inside the row included, in one row.
  const std::optional<GreyPicture> picture = RenderCodes(every_code + "\r\n", table, false, 1);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixels, ExpectedPicture({every_code}, table, false, 1).pixels);
}

TEST(ArtPicture, NothingWithoutPixelsOrBeyondTheLimits) {
  const GlyphMaskTable table;
  // Just over the limit in one row of cells: refused before anything is allocated.
  const std::string too_wide(kMaxArtPicturePixels / CELL_PIXELS + 1, 'x');
  const struct {
    const char* label;
    std::string text;
    int scale;
  } cases[] = {
      {"empty text", "", 1},
      {"only empty rows", "\r\n\n\r\n", 1},
      {"scale 0", "ab\r\n", 0},
      {"negative scale", "ab\r\n", -3},
      {"scale over the maximum", "ab\r\n", kMaxCellScale + 1},
      {"too many pixels", too_wide, 1},
  };
  for (const auto& c : cases) EXPECT_FALSE(RenderCodes(c.text, table, false, c.scale)) << c.label;
}

}  // namespace
