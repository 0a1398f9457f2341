#include <gtest/gtest.h>

#include <vector>

#include "engine/black_white.h"
#include "engine_test_support.h"

namespace {

TEST(PreviewThreshold, EveryPixelBecomesPureBlackOrPureWhite) {
  const TestPicture picture = MakeTestPicture(285, 273, 9);
  for (int threshold : {0, 1, 366, 732, 733}) {
    std::vector<ColorRef> pixels = picture.pixels;
    ThresholdPixels(pixels, threshold);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      const ColorRef expected = ComponentSum(picture.pixels[i]) > static_cast<unsigned>(threshold) ? kWhite : kBlack;
      ASSERT_EQ(pixels[i], expected) << "pixel " << i << " at " << threshold;
    }
    // Thresholding its own result changes nothing: black stays ink, white
    // (765) stays background.
    std::vector<ColorRef> again = pixels;
    ThresholdPixels(again, threshold);
    EXPECT_EQ(again, pixels) << threshold;
  }
}

TEST(PreviewThreshold, BoundaryCases) {
  struct Case {
    ColorRef color;
    int threshold;
    ColorRef expected;
  };
  const Case cases[] = {
      {ColorWithSum(366), 366, kBlack},  // a sum equal to the threshold is ink
      {ColorWithSum(367), 366, kWhite},
      {kBlack, 0, kBlack},               // at 0 only pure black stays black
      {MakeColor(0, 0, 1), 0, kWhite},
      {MakeColor(1, 0, 0), 0, kWhite},
      {ColorWithSum(733), 733, kBlack},  // at 733 only sums of 734 and more turn white
      {ColorWithSum(734), 733, kWhite},
      {kWhite, 733, kWhite},
      {kInvalidColor, 733, kWhite},      // what an unreadable picture gives
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlackWhiteOf(c.color, c.threshold), c.expected) << std::hex << c.color << " at " << std::dec << c.threshold;
  }
}

}  // namespace
