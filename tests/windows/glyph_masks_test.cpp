// The glyph mask table against an independent rendering of every code in the same font.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/glyph_masks.h"
#include "imaging/drawing.h"
#include "imaging/image_slots.h"
#include "tests/windows/independent_glyph.h"

namespace {

// One code through the ANSI text output.
CellMask RenderIndependently(HFONT font, int code) {
  const char text = static_cast<char>(code);
  return RenderIndependently(font, [&](HDC dc) { TextOutA(dc, 0, 0, &text, 1); });
}

class GlyphMaskTableTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TheGlyphMaskTable() = GlyphMaskTable{};
    NewFont(FONT_GLYPH, "Lucida Console", 10);
    BuildGlyphMaskTable();
  }
};

TEST_F(GlyphMaskTableTest, RowsOfNulAndSpaceAreEmptyAndEveryByteIsABit) {
  const GlyphMaskTable& table = TheGlyphMaskTable();
  for (int code : {0, 32})
    for (std::uint8_t bit : table.rows[code]) EXPECT_EQ(bit, 0) << "code " << code;
  for (const CellMask& row : table.rows)
    for (std::uint8_t bit : row) ASSERT_LE(bit, 1);
}

TEST_F(GlyphMaskTableTest, LettersHaveInk) {
  // A font that drew nothing would leave every mask empty and make every cell code 1.
  for (int code : {'A', 'M', '#', '@'}) {
    int ink = 0;
    for (std::uint8_t bit : TheGlyphMaskTable().rows[code]) ink += bit;
    EXPECT_GT(ink, 5) << "code " << code;
  }
}

TEST_F(GlyphMaskTableTest, EveryMaskEqualsAnIndependentRendering) {
  for (int code = 1; code < kGlyphCodes; ++code) {
    EXPECT_EQ(TheGlyphMaskTable().rows[code], RenderIndependently(FontHandle(FONT_GLYPH), code)) << "code " << code;
  }
}

TEST_F(GlyphMaskTableTest, ScratchCellStaysInSlotFiveWithNoDrawingActive) {
  EXPECT_TRUE(HasImage(IMAGE_GLYPH_CELL));
  EXPECT_EQ(ReadPixel(0, 0), kInvalidColor) << "no drawing may stay active";
  SelectImage(IMAGE_GLYPH_CELL);
  EXPECT_EQ(CurrentImageWidth(), CELL_WIDTH);
  EXPECT_EQ(CurrentImageHeight(), CELL_HEIGHT);
}

}  // namespace
