#include <gtest/gtest.h>

#include <vector>

#include "engine/black_white.h"
#include "engine_test_support.h"

namespace {

TEST(Invert, EachComponentBecomes255MinusIt) {
  struct Case {
    ColorRef color;
    ColorRef inverted;
  };
  const Case cases[] = {
      {kBlack, kWhite},
      {kWhite, kBlack},
      {MakeColor(1, 2, 3), MakeColor(254, 253, 252)},
      {MakeColor(255, 0, 128), MakeColor(0, 255, 127)},
      {kInvalidColor, kBlack},  // the top byte is dropped, not carried into the components
  };
  for (const Case& c : cases) EXPECT_EQ(InvertedColor(c.color), c.inverted) << std::hex << c.color;
}

// The inverted rule is "ink when r + g + b >= 765 - t": the plain rule on
// the inverted color, on every sum, including the ones at the boundary.
TEST(Invert, InvertedInkIsSumAtLeast765MinusThreshold) {
  std::vector<ColorRef> colors = MakeTestPicture(97, 31, 13).pixels;
  for (int sum = 0; sum <= 765; ++sum) colors.push_back(ColorWithSum(sum));
  for (int threshold : {-1, 0, 1, 32, 366, 382, 383, 732, 733, 765}) {
    for (const ColorRef color : colors) {
      const bool ink = static_cast<int>(ComponentSum(color)) >= 765 - threshold;
      ASSERT_EQ(IsInk(color, InkRule{threshold, true}), ink) << std::hex << color << std::dec << " at " << threshold;
      ASSERT_EQ(IsInk(InvertedColor(color), threshold), ink) << std::hex << color << std::dec << " at " << threshold;
      ASSERT_EQ(BlackWhiteOf(color, InkRule{threshold, true}), ink ? kBlack : kWhite);
      ASSERT_EQ(InvertedColor(InvertedColor(color)), color & 0xFFFFFFu);
    }
  }
}

}  // namespace
