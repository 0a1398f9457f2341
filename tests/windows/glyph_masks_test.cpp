// The glyph mask table against an independent rendering of every code in the same font.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/glyph_masks.h"
#include "imaging/drawing.h"
#include "imaging/image_slots.h"

namespace {

// Renders one code into a fresh 8 x 13 DIB section, black on white, and marks pure black pixels.
CellMask RenderIndependently(HFONT font, int code) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = CELL_WIDTH;
  info.bmiHeader.biHeight = -CELL_HEIGHT;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
  HGDIOBJ old_font = SelectObject(dc, font);
  RECT all{0, 0, CELL_WIDTH, CELL_HEIGHT};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc, 0);
  SetBkColor(dc, 0xFFFFFF);
  SetBkMode(dc, OPAQUE);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  const char text = static_cast<char>(code);
  TextOutA(dc, 0, 0, &text, 1);
  GdiFlush();
  CellMask mask{};
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  for (int j = 0; j < CELL_PIXELS; ++j) mask[j] = (pixels[j] & 0xFFFFFFu) == 0 ? 1 : 0;
  SelectObject(dc, old_font);
  SelectObject(dc, old_bitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return mask;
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
