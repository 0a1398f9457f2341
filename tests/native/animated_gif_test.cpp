/*
 * Checks how pictures become indexed images with a palette, how frame times become GIF delays, and
 * what the GIF writer puts in its file. Small generated pictures go through exact indexing or
 * quantizing and are compared with their source pixel by pixel. For the writer, frames go to a
 * temporary file, which is read back and walked block by block for its delays and loop value. The
 * color data of the written frames is stepped over, not decoded.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "output/animated_gif.h"

namespace {

// A picture of `colors` distinct colors, one pixel each, in a row.
RgbPicture Spectrum(int colors) {
  RgbPicture picture{colors, 1, {}};
  for (int i = 0; i < colors; ++i) {
    // Colors i and i + 256 agree in red and blue, so green has to tell them apart: 0 gives (0, 0,
    // 255) and 256 gives (0, 85, 255).
    picture.pixels.insert(picture.pixels.end(), {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i / 3),
                                                 static_cast<std::uint8_t>(255 - i % 256)});
  }
  return picture;
}

RgbPicture Solid(std::uint8_t red, int width = 4, int height = 2) {
  RgbPicture picture{width, height, {}};
  for (int i = 0; i < width * height; ++i) picture.pixels.insert(picture.pixels.end(), {red, 10, 20});
  return picture;
}

void ExpectRoundTrip(const RgbPicture& picture, const IndexedImage& image) {
  // Checked first, because the loop below reads three picture bytes for each index.
  ASSERT_EQ(image.indexes.size() * 3, picture.pixels.size());
  for (std::size_t i = 0; i < image.indexes.size(); ++i) {
    ASSERT_LT(image.indexes[i], image.palette.size());
    const auto& color = image.palette[image.indexes[i]];
    ASSERT_EQ((std::vector<std::uint8_t>{color[0], color[1], color[2]}),
              (std::vector<std::uint8_t>(picture.pixels.begin() + 3 * i, picture.pixels.begin() + 3 * i + 3)))
        << "pixel " << i;
  }
}

TEST(AnimatedGifTest, IndexesExactlyUpTo256Colors) {
  const struct {
    const char* name;
    RgbPicture picture;
    int colors;  // -1: more than a GIF holds
  } cases[] = {
      {"black and white", RgbPicture{3, 1, {0, 0, 0, 255, 255, 255, 0, 0, 0}}, 2},
      {"runs of one color", Solid(9, 8, 3), 1},
      {"256 colors", Spectrum(256), 256},
      {"257 colors", Spectrum(257), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<IndexedImage> image = IndexExactly(c.picture);
    // Only the -1 case expects no image: 257 colors do not fit one-byte indexes.
    ASSERT_EQ(image.has_value(), c.colors > 0);
    if (!image) continue;
    EXPECT_EQ(image->palette.size(), static_cast<std::size_t>(c.colors));
    ExpectRoundTrip(c.picture, *image);
  }
}

TEST(AnimatedGifTest, QuantizesToAPaletteNearThePicture) {
  const RgbPicture picture = Spectrum(1000);
  std::string error;
  const std::optional<IndexedImage> image = QuantizeColors(picture, error);
  ASSERT_TRUE(image) << error;
  EXPECT_LE(image->palette.size(), 256u);
  long long off = 0;
  for (std::size_t i = 0; i < image->indexes.size(); ++i) {
    for (int k = 0; k < 3; ++k) off += std::abs(int{image->palette[image->indexes[i]][k]} - picture.pixels[3 * i + k]);
  }
  // The mean is taken over channel bytes, not pixels: 1000 pixels have 3000 bytes, so the
  // differences must add up to less than 24000.
  EXPECT_LT(static_cast<double>(off) / static_cast<double>(picture.pixels.size()), 8.0);
}

TEST(AnimatedGifTest, DelaysAreRoundedOnTheFilesClock) {
  // 30 frames a second: 3 or 4 hundredths each, a whole second in all.
  int total = 0;
  for (int i = 0; i < 30; ++i) {
    // Rounding the two times and subtracting keeps errors from adding up: 3.33, 6.67 and 10 become
    // 3, 7 and 10, so the delays are 3, 4, 3. Rounding each duration alone would give 30 times 3,
    // or 90.
    const int delay = CentisecondsBetween(i / 30.0, (i + 1) / 30.0);
    EXPECT_TRUE(delay == 3 || delay == 4) << i;
    total += delay;
  }
  EXPECT_EQ(total, 100);
  // The delay field has 16 bits, so a longer time stops at its maximum.
  EXPECT_EQ(CentisecondsBetween(0, 1e9), 65535);
}

// The graphic control extensions' delays and the loop value of a GIF (-1 without).
void ReadTiming(const std::string& gif, std::vector<int>& delays, int& loop) {
  ASSERT_EQ(gif.substr(0, 6), "GIF89a");
  // at() throws past the end, so a truncated file fails the test; the cast keeps bytes from 0x80
  // up from turning negative.
  const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(gif.at(at)); };
  // The top flag bit says a color table follows, and the low three bits give its size: 7 means 3
  // << 8, or 768 bytes for 256 colors.
  const auto skip_table = [&](std::uint8_t flags, std::size_t at) {
    return at + ((flags & 0x80) ? std::size_t{3} << ((flags & 7) + 1) : 0);
  };
  // Data comes in blocks led by their length; a zero length ends them, and the result is the
  // position after it.
  const auto skip_blocks = [&](std::size_t at) {
    while (byte(at)) at += 1 + byte(at);
    return at + 1;
  };
  loop = -1;
  // The signature and screen descriptor take 13 bytes, with the table flags at byte 10; 0x3B is
  // the trailer.
  for (std::size_t at = skip_table(byte(10), 13); byte(at) != 0x3B;) {
    if (byte(at) == 0x21 && byte(at + 1) == 0xF9) {
      delays.push_back(byte(at + 4) | byte(at + 5) << 8);
    } else if (byte(at) == 0x21 && gif.compare(at + 3, 11, "NETSCAPE2.0") == 0) {
      loop = byte(at + 16) | byte(at + 17) << 8;
    } else if (byte(at) == 0x2C) {
      // An image descriptor is 10 bytes with its flags last; after its optional table, one byte of
      // LZW code size precedes the data blocks.
      at = skip_blocks(skip_table(byte(at + 9), at + 10) + 1);
      continue;
    }
    ASSERT_EQ(byte(at), 0x21) << "at " << at;
    // Past the introducer and label, an extension is a chain of blocks, so kinds not read here are
    // skipped too.
    at = skip_blocks(at + 2);
  }
}

TEST(AnimatedGifTest, WritesEachFrameWithItsDelayAndTheLoops) {
  const struct {
    const char* name;
    std::vector<std::pair<std::uint8_t, double>> frames;  // color, time
    double end;
    int loops;
    std::vector<int> delays;
    int loop_value;
  } cases[] = {
      {"three frames for ever", {{1, 0}, {2, 0.1}, {3, 0.3}}, 0.4, 0, {10, 20, 10}, 0},
      {"once: no loop extension", {{1, 0}, {2, 0.5}}, 1, 1, {50, 50}, -1},
      {"three times: two more", {{1, 0}, {2, 0.5}}, 1, 3, {50, 50}, 2},
      // A frame shown under 2 hundredths is left out, the next one taking its time.
      {"a frame too short to show", {{1, 0}, {2, 0.1}, {3, 0.105}, {4, 0.2}}, 0.3, 0, {10, 10, 10}, 0},
      {"the same picture again lengthens it", {{1, 0}, {1, 0.1}, {2, 0.2}}, 0.3, 0, {20, 10}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::FILE* file = std::tmpfile();
    ASSERT_TRUE(file);
    std::string error;
    {
      AnimatedGif gif(file, c.loops);
      for (const auto& [color, time] : c.frames) ASSERT_TRUE(gif.Add(Solid(color), time, error)) << error;
      // A frame's delay depends on when the next one starts, so the last frame needs the end time:
      // 0.4 - 0.3 gives 10.
      ASSERT_TRUE(gif.Finish(c.end, error)) << error;
    }
    // Writing leaves the position at the end of the file, so it is the size.
    std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
    // A stream must be repositioned between writing and reading.
    std::rewind(file);
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    std::vector<int> delays;
    int loop = 0;
    ReadTiming(bytes, delays, loop);
    EXPECT_EQ(delays, c.delays);
    EXPECT_EQ(loop, c.loop_value);
  }
}

TEST(AnimatedGifTest, RefusesAPictureWiderThanAGifHolds) {
  std::FILE* file = std::tmpfile();
  ASSERT_TRUE(file);
  std::string error;
  AnimatedGif gif(file, 0);
  // Adding the frame still succeeds; the refusal comes from Finish.
  ASSERT_TRUE(gif.Add(Solid(1, kMaxGifSide + 1, 1), 0, error));
  EXPECT_FALSE(gif.Finish(1, error));
  EXPECT_NE(error.find("too large for a GIF"), std::string::npos) << error;
  std::fclose(file);
}

}  // namespace
