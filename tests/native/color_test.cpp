/*
 * Checks how colors pack into one integer and how a component sum against a threshold tells ink
 * from background.
 */
#include <gtest/gtest.h>

#include "imaging/color.h"

TEST(Color, PacksAndUnpacksComponents) {
  EXPECT_EQ(MakeColor(255, 255, 255), 0xFFFFFFu);
  EXPECT_EQ(MakeColor(1, 2, 3), 0x030201u);
  for (unsigned v : {0u, 1u, 127u, 128u, 254u, 255u}) {
    const ColorRef c = MakeColor(v, 255 - v, v / 2);
    EXPECT_EQ(RedOf(c), v);
    EXPECT_EQ(GreenOf(c), 255 - v);
    EXPECT_EQ(BlueOf(c), v / 2);
  }
}

TEST(Color, InvalidColorIsAlwaysBackground) {
  // 765 is 3 x 255, the sum of white, so a threshold of 733 leaves the invalid color background.
  EXPECT_EQ(ComponentSum(kInvalidColor), 765u);
  EXPECT_FALSE(IsInk(kInvalidColor, 733));
  // The boundary: a sum equal to the threshold is ink.
  EXPECT_TRUE(IsInk(MakeColor(100, 100, 166), 366));
  EXPECT_FALSE(IsInk(MakeColor(100, 100, 167), 366));
  EXPECT_TRUE(IsInk(kBlack, 0));
  EXPECT_FALSE(IsInk(MakeColor(0, 0, 1), 0));
}
