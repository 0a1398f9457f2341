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

TEST_F(EngineConversionTest, AnIconReadsAsAllWhite) {
  PutIcon(kSlot);
  const ConversionResult fast = ConvertSlotToText(kSlot, 733);
  EXPECT_EQ(fast.text, ConvertSlotToTextPixelByPixel(kSlot, 733).text);
  // The same text as a white picture of the icon's size.
  PutPicture(kSlot, TestPicture{32, 32, std::vector<ColorRef>(32 * 32, kWhite)});
  EXPECT_EQ(fast.text, ConvertSlotToText(kSlot, 733).text);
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
