// The conversion over real bitmaps: the bulk path against the pixel-by-pixel method.
#include <gtest/gtest.h>

#include <string>

#include "engine/glyph_masks.h"
#include "engine/slot_conversion_win.h"
#include "engine_slot_pictures.h"
#include "imaging/image_slots.h"
#include "tests/support/slot_conversion_reference_win.h"

namespace {

constexpr int kSlot = IMAGE_SOURCE;

class EngineConversionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    NewFont(FONT_GLYPH, "Lucida Console", 10);
    BuildGlyphMaskTable();
  }
  void TearDown() override { ReleaseImage(kSlot); }
};

TEST_F(EngineConversionTest, BulkAndPixelByPixelGiveTheSameText) {
  struct Size {
    int width, height;
  };
  const Size sizes[] = {{1, 1}, {8, 1}, {8, 13}, {31, 40}, {285, 273}};
  unsigned seed = 100;
  for (const Size size : sizes) {
    PutPicture(kSlot, MakeTestPicture(size.width, size.height, seed++));
    for (int threshold : {0, 366, 733}) {
      const std::string label =
          std::to_string(size.width) + "x" + std::to_string(size.height) + " at " + std::to_string(threshold);
      const ConversionResult fast = ConvertSlotToText(kSlot, threshold);
      const ConversionResult plain = ConvertSlotToTextPixelByPixel(kSlot, threshold);
      EXPECT_EQ(fast.text, plain.text) << label;
      EXPECT_EQ(fast.progress, plain.progress) << label;
      EXPECT_EQ(fast.text.size(), ConvertedTextLength(size.width, size.height)) << label;
    }
  }
}

// An icon used to read as all white, so one that previews fine became a
// text of spaces. It reads as drawn at its own size on white.
TEST_F(EngineConversionTest, AnIconConvertsAsItIsDrawnOnWhite) {
  TestPicture colors = MakeTestPicture(32, 32, 7);
  PutIcon(kSlot, colors, 10);
  const ConversionResult icon = ConvertSlotToText(kSlot, 366);
  // Drawn on white: the transparent rows white, the rest its colors.
  for (int i = 0; i < 32 * 10; ++i) colors.pixels[i] = kWhite;
  PutPicture(kSlot, colors);
  EXPECT_EQ(icon.text, ConvertSlotToText(kSlot, 366).text);
  PutPicture(kSlot, TestPicture{32, 32, std::vector<ColorRef>(32 * 32, kWhite)});
  EXPECT_NE(icon.text, ConvertSlotToText(kSlot, 366).text) << "the icon read as all white";
}

TEST_F(EngineConversionTest, LeavesTheSlotCurrentAndNoDrawingActive) {
  PutPicture(kSlot, MakeTestPicture(20, 20, 1));
  NewImage(31, 4, 4);
  ConvertSlotToText(kSlot, 366);
  EXPECT_EQ(CurrentImageWidth(), 20);
  EXPECT_EQ(ReadPixel(0, 0), kInvalidColor) << "a drawing is still active";
  ReleaseImage(31);
}

TEST_F(EngineConversionTest, EmptySlotGivesNoText) {
  ReleaseImage(kSlot);
  EXPECT_TRUE(ConvertSlotToText(kSlot, 366).text.empty());
}

}  // namespace
