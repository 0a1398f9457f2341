#include <gtest/gtest.h>

#include <vector>

#include "engine/black_white.h"
#include "engine_test_support.h"

namespace {

TEST(Invert, EachComponentBecomes255MinusIt) {
  struct Case {
    ColorRef colour;
    ColorRef inverted;
  };
  const Case cases[] = {
      {kBlack, kWhite},
      {kWhite, kBlack},
      {MakeColor(1, 2, 3), MakeColor(254, 253, 252)},
      {MakeColor(255, 0, 128), MakeColor(0, 255, 127)},
      {kInvalidColor, kBlack},  // the top byte is dropped, not carried into the components
  };
  for (const Case& c : cases) EXPECT_EQ(InvertedColor(c.colour), c.inverted) << std::hex << c.colour;
}

// Inverting then thresholding is the rule "ink when r + g + b >= 765 - t",
// on every sum, including the ones at the boundary.
TEST(Invert, InvertedInkIsSumAtLeast765MinusThreshold) {
  const TestPicture picture = MakeTestPicture(97, 31, 13);
  std::vector<ColorRef> colours = picture.pixels;
  for (int sum = 0; sum <= 765; ++sum) colours.push_back(ColorWithSum(sum));
  std::vector<ColorRef> inverted = colours;
  InvertPixels(inverted);
  for (int threshold : {0, 1, 32, 366, 382, 383, 732, 733}) {
    for (std::size_t i = 0; i < colours.size(); ++i) {
      ASSERT_EQ(inverted[i], InvertedColor(colours[i]));
      const bool ink = static_cast<int>(ComponentSum(colours[i])) >= 765 - threshold;
      ASSERT_EQ(IsInk(inverted[i], threshold), ink) << std::hex << colours[i] << std::dec << " at " << threshold;
    }
  }
  // Inverting twice gives the picture back.
  InvertPixels(inverted);
  EXPECT_EQ(inverted, colours);
}

}  // namespace
