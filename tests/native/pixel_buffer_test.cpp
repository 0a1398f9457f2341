#include "imaging/pixel_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(PixelBuffer, StrideIsThreeBytesPerPixelRoundedUpToFour) {
  struct Case {
    std::uint32_t width;
    std::size_t stride;
  };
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
    std::size_t max_bytes;
  };
  const Case cases[] = {
      {"zero width", 0, 10, kMaxPixelBufferBytes},
      {"zero height", 10, 0, kMaxPixelBufferBytes},
      {"32768 wide", 32768, 1, kMaxPixelBufferBytes},
      {"32768 tall", 1, 32768, kMaxPixelBufferBytes},
      {"100000 x 100000", 100000, 100000, kMaxPixelBufferBytes},
      {"widths that overflow 32 bits", 0xFFFFFFFFu, 0xFFFFFFFFu, kMaxPixelBufferBytes},
      {"beyond the memory limit", 32767, 32767, kMaxPixelBufferBytes},
      {"one byte over a given limit", 5, 3, 16 * 4 - 1},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(PixelBufferSize(c.width, c.height, c.max_bytes)) << c.name;
    EXPECT_FALSE(PixelBuffer::Allocate(c.width, c.height, c.max_bytes)) << c.name;
  }
}

TEST(PixelBuffer, LimitStillAdmitsLargePhotographsAndLongStrips) {
  // 20000 x 15000 needs about 900 MB: it may be tried, not refused outright.
  EXPECT_EQ(PixelBufferSize(20000, 15000), std::size_t{60000} * 15001);
  EXPECT_EQ(PixelBufferSize(32767, 1), std::size_t{98304} * 2);
  EXPECT_EQ(PixelBufferSize(1, 32767), std::size_t{4} * 32768);
}
