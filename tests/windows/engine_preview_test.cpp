// The preview over real bitmaps: bulk thresholding against ReadPixel and WritePixel.
#include <gtest/gtest.h>

#include "engine/black_white.h"
#include "engine/preview_win.h"
#include "engine_slot_pictures.h"
#include "imaging/image_slots.h"
#include "tests/support/preview_reference_win.h"

namespace {

// Checks the thresholded preview by comparing it with independently computed pixels. Each test
// fills the source or the preview slot, renders, then reads the preview slot back. The expected
// pixels come from thresholding a plain vector, from a pixel-by-pixel rendering in a scratch slot,
// or both. The slots are shared by number, so the fixture creates the preview anew for each test
// and releases all three slots afterwards.
class EnginePreviewTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(NewImage(IMAGE_PREVIEW, kPreviewWidth, kPreviewHeight), nullptr); }
  void TearDown() override {
    ReleaseImage(IMAGE_SOURCE);
    ReleaseImage(IMAGE_PREVIEW);
    ReleaseImage(kScratch);
  }
  static constexpr int kScratch = 32;
};

// Takes the pixels by value, so the caller's picture keeps its colors and can serve for the next
// threshold.
std::vector<ColorRef> Thresholded(std::vector<ColorRef> pixels, int threshold) {
  ThresholdPixels(pixels, threshold);
  return pixels;
}

TEST_F(EnginePreviewTest, BulkAndPixelByPixelRenderTheSamePixels) {
  for (int threshold : {0, 366, 733}) {
    for (const TestPicture& picture : {MakeTestPicture(285, 273, 5), MakeTestPicture(17, 600, 6)}) {
      // Rendering overwrites its slot, so both slots are refilled for every threshold. The 17 x
      // 600 picture also replaces the fixture's bitmap with one of another shape.
      PutPicture(IMAGE_PREVIEW, picture);
      PutPicture(kScratch, picture);
      RenderBlackWhite(IMAGE_PREVIEW, threshold);
      RenderBlackWhitePixelByPixel(kScratch, threshold);
      const std::vector<ColorRef> bulk = PixelsOfSlot(IMAGE_PREVIEW);
      EXPECT_EQ(bulk, PixelsOfSlot(kScratch)) << picture.width << " at " << threshold;
      EXPECT_EQ(bulk, Thresholded(picture.pixels, threshold)) << picture.width << " at " << threshold;
    }
  }
}

TEST_F(EnginePreviewTest, SourceOfPreviewSizeIsThresholdedPixelForPixel) {
  const TestPicture source = MakeTestPicture(kPreviewWidth, kPreviewHeight, 8);
  PutPicture(IMAGE_SOURCE, source);
  RenderPreview(366);
  const std::vector<ColorRef> first = PixelsOfSlot(IMAGE_PREVIEW);
  EXPECT_EQ(first, Thresholded(source.pixels, 366));
  RenderPreview(366);
  EXPECT_EQ(PixelsOfSlot(IMAGE_PREVIEW), first) << "a second refresh differs";
}

TEST_F(EnginePreviewTest, LargerSourceIsScaledThenThresholded) {
  PutPicture(IMAGE_SOURCE, MakeTestPicture(700, 500, 9));
  // The reference: the same scaling, then the pixel-by-pixel threshold.
  NewImage(kScratch, kPreviewWidth, kPreviewHeight);
  // NewImage has just made the scratch slot current. The drawing must begin before SelectImage
  // makes the source current, or it would target the source.
  BeginDrawing(CurrentImageTarget());
  DrawImageScaled(SelectImage(IMAGE_SOURCE), 0, 0, kPreviewWidth, kPreviewHeight);
  EndDrawing();
  RenderBlackWhitePixelByPixel(kScratch, 500);
  RenderPreview(500);
  const std::vector<ColorRef> preview = PixelsOfSlot(IMAGE_PREVIEW);
  EXPECT_EQ(preview, PixelsOfSlot(kScratch));
  // ASSERT stops at the first pixel of another color, which keeps a failure to one message.
  for (ColorRef c : preview) ASSERT_TRUE(c == kBlack || c == kWhite) << std::hex << c;
}

TEST_F(EnginePreviewTest, IconSourceStillGivesPureBlackAndWhite) {
  // With its default arguments this gives an opaque, all-black 32 x 32 icon.
  PutIcon(IMAGE_SOURCE);
  RenderPreview(366);
  for (ColorRef c : PixelsOfSlot(IMAGE_PREVIEW)) ASSERT_TRUE(c == kBlack || c == kWhite) << std::hex << c;
}

}  // namespace
