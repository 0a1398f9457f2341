/*
 * Checks a pixel buffer's row length, total size, first contents and limits. A size comes from
 * three bytes per pixel padded to four, times one row more than the height. The size function and
 * the allocating one are held to the same refusals, so large pictures can be judged by size alone.
 */
#include "imaging/pixel_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(PixelBuffer, StrideIsThreeBytesPerPixelRoundedUpToFour) {
  struct Case {
    std::uint32_t width;
    std::size_t stride;
  };
  // Five pixels take 15 bytes and round up to 16; four take 12 and need no padding; 32767 take
  // 98301 and round up to 98304.
  for (const Case& c : {Case{1, 4}, Case{2, 8}, Case{3, 12}, Case{4, 12}, Case{5, 16}, Case{32767, 98304}}) {
    EXPECT_EQ(PixelBufferStride(c.width), c.stride) << "width " << c.width;
  }
}

TEST(PixelBuffer, HasOneSpareRowAndStartsWhite) {
  std::optional<PixelBuffer> one = PixelBuffer::Allocate(1, 1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->size(), 8u);
  EXPECT_EQ(one->stride(), 4u);

  std::optional<PixelBuffer> buffer = PixelBuffer::Allocate(5, 3);
  ASSERT_TRUE(buffer);
  ASSERT_EQ(buffer->size(), 16u * 4u);
  EXPECT_TRUE(std::all_of(buffer->data(), buffer->data() + buffer->size(),
                          [](std::uint8_t byte) { return byte == kUndecodedByte; }));
}

TEST(PixelBuffer, RefusesSizesItCannotHold) {
  struct Case {
    const char* name;
    std::uint32_t width, height;
    std::uint64_t max_pixels;
  };
  // In 32 bits, 0xFFFFFFFF squared wraps to 1, so the product must be formed wider or the sides
  // checked first. In the 4097-row case both sides are allowed and only the product, 134246399
  // pixels, is too large.
  const Case cases[] = {
      {"zero width", 0, 10, kMaxImagePixels},
      {"zero height", 10, 0, kMaxImagePixels},
      {"32768 wide", 32768, 1, kMaxImagePixels},
      {"32768 tall", 1, 32768, kMaxImagePixels},
      {"100000 x 100000", 100000, 100000, kMaxImagePixels},
      {"sides whose product overflows 32 bits", 0xFFFFFFFFu, 0xFFFFFFFFu, kMaxImagePixels},
      {"32767 x 32767", 32767, 32767, kMaxImagePixels},
      {"20000 x 15000", 20000, 15000, kMaxImagePixels},
      {"one row over the limit", 32767, 4097, kMaxImagePixels},
      {"one pixel over a given limit", 5, 3, 14},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(PixelBufferSize(c.width, c.height, c.max_pixels)) << c.name;
    EXPECT_FALSE(PixelBuffer::Allocate(c.width, c.height, c.max_pixels)) << c.name;
  }
}

TEST(PixelBuffer, LimitAdmitsPicturesUpToItsPixelCount) {
  // Sizes only: nothing this large is allocated here.
  EXPECT_EQ(PixelBufferSize(32767, 4096), std::size_t{98304} * 4097);
  EXPECT_EQ(PixelBufferSize(11585, 11585), std::size_t{34756} * 11586);
  EXPECT_EQ(PixelBufferSize(32767, 1), std::size_t{98304} * 2);
  EXPECT_EQ(PixelBufferSize(1, 32767), std::size_t{4} * 32768);
  // The limit is inclusive: 5 x 3 is exactly 15 pixels, and a limit of 14 refuses it.
  EXPECT_TRUE(PixelBuffer::Allocate(5, 3, 15));
}
