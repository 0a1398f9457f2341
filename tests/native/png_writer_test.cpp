/*
 * Encodes grey and color pictures to PNG in memory and reads them back with the project's own
 * decoder, so writer and reader are checked against each other pixel for pixel. Grey pictures must
 * come out at 1 bit when every pixel is 0 or 255 and at 8 bits otherwise, which is read directly
 * from the file's header. Pictures whose pixel count does not fit their sides must give no file.
 * Further tests encode on several threads at once and ask an outside program, where there is one,
 * to read a file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "output/png_writer.h"
#include "tests/native/decoder_test_fixture.h"

namespace {

enum class Tones { BlackAndWhite, Grey, NearlyBlackAndWhite };

// The same seed gives the same picture. One number is drawn per pixel whatever the tones, and its
// lowest bit picks between the two values in the black-and-white cases.
GreyPicture RandomPicture(int width, int height, Tones tones, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> any(0, 255);
  const std::uint8_t nearly[] = {0, 255, 1, 254};
  GreyPicture picture{width, height, {}};
  for (int i = 0; i < width * height; ++i) {
    const int r = any(rng);
    switch (tones) {
      case Tones::BlackAndWhite: picture.pixels.push_back(r % 2 ? 255 : 0); break;
      case Tones::Grey: picture.pixels.push_back(static_cast<std::uint8_t>(r)); break;
      // Mostly black and white; a single 1 or 254 must force 8 bits.
      case Tones::NearlyBlackAndWhite:
        // Exactly one pixel, the middle one, takes 1 or 254 from the second half of `nearly`. In a
        // 16 x 16 picture that is index 128.
        picture.pixels.push_back(i == width * height / 2 ? nearly[2 + r % 2] : nearly[r % 2]);
        break;
    }
  }
  return picture;
}

std::vector<Rgb> AsRgb(const GreyPicture& picture) {
  std::vector<Rgb> pixels;
  for (const std::uint8_t g : picture.pixels) pixels.push_back(Rgb{g, g, g});
  return pixels;
}

Bytes AsBytes(const std::string& file) { return Bytes(file.begin(), file.end()); }

class PngWriterTest : public DecoderTest {};

// Decoded by the project's PNG decoder (libpng reading, bit depths widened),
// pixel for pixel; 1-bit rows of every length against the byte boundary.
TEST_F(PngWriterTest, DecodesBackToThePixels) {
  // At 1 bit, 7 pixels leave one bit of a byte unused, 8 fill it and 9 need a second byte with
  // seven bits unused.
  const struct {
    const char* label;
    int width;
    int height;
    Tones tones;
    int bit_depth;
  } cases[] = {
      {"one white pixel", 1, 1, Tones::BlackAndWhite, 1},
      {"black and white, 7 wide", 7, 5, Tones::BlackAndWhite, 1},
      {"black and white, 8 wide", 8, 13, Tones::BlackAndWhite, 1},
      {"black and white, 9 wide", 9, 3, Tones::BlackAndWhite, 1},
      {"black and white, art sized", 8 * 3 * 11, 13 * 3 * 4, Tones::BlackAndWhite, 1},
      {"grey", 37, 21, Tones::Grey, 8},
      {"one pixel not black or white", 16, 16, Tones::NearlyBlackAndWhite, 8},
  };
  unsigned seed = 14;
  for (const auto& c : cases) {
    const GreyPicture picture = RandomPicture(c.width, c.height, c.tones, ++seed);
    const std::optional<std::string> file = EncodeGreyPng(picture);
    ASSERT_TRUE(file) << c.label;
    const Bytes bytes = AsBytes(*file);
    // The signature takes 8 bytes and the header chunk 25, so a longer file surely has the two
    // bytes read next: the bit depth at 24 and the color type at 25.
    ASSERT_GT(bytes.size(), 33u) << c.label;
    EXPECT_EQ(bytes[24], c.bit_depth) << c.label;
    EXPECT_EQ(bytes[25], PNG_COLOR_TYPE_GRAY) << c.label;
    const std::optional<DecodedPicture> decoded = Decode(bytes, "written.png");
    ASSERT_TRUE(decoded) << c.label;
    EXPECT_EQ(decoded->width, static_cast<std::uint32_t>(c.width)) << c.label;
    EXPECT_EQ(decoded->height, static_cast<std::uint32_t>(c.height)) << c.label;
    EXPECT_EQ(decoded->Pixels(), AsRgb(picture)) << c.label;
  }
}

TEST(PngWriter, NothingForPicturesWithoutPixels) {
  // The pixel count must equal width x height exactly: 3 x 2 needs 6, so 5 and 7 are both refused.
  const struct {
    const char* label;
    GreyPicture picture;
  } cases[] = {
      {"empty", {}},
      {"no width", {0, 3, {}}},
      {"negative height", {2, -1, {}}},
      {"too few pixels", {3, 2, std::vector<std::uint8_t>(5, 0)}},
      {"too many pixels", {3, 2, std::vector<std::uint8_t>(7, 0)}},
  };
  for (const auto& c : cases) EXPECT_FALSE(EncodeGreyPng(c.picture)) << c.label;
}

// Pictures are encoded on several threads at once: each file is the one
// encoded alone.
TEST(PngWriter, SameFilesOnSeveralThreads) {
  std::vector<GreyPicture> pictures;
  std::vector<std::string> alone;
  for (unsigned i = 0; i < 4; ++i) {
    // Even indices are black and white and odd ones grey, so 1-bit and 8-bit encoding run side by
    // side.
    pictures.push_back(RandomPicture(200 + 8 * i, 130, i % 2 ? Tones::Grey : Tones::BlackAndWhite, i));
    alone.push_back(EncodeGreyPng(pictures.back()).value_or(""));
  }
  // Sized before the threads start and never resized, so each thread writes only its own element
  // and no lock is needed.
  std::vector<std::string> together(pictures.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // `i` is copied because the loop changes it while the thread runs. The rest is held by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, i] {
      // Several rounds make it likelier that the encodings really overlap.
      for (int round = 0; round < 5; ++round) together[i] = EncodeGreyPng(pictures[i]).value_or("");
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(together[i], alone[i]) << "picture " << i;
}

// A second, independent reader of the file, when ImageMagick is installed.
TEST_F(PngWriterTest, IdentifyReadsTheFile) {
  if (std::system("command -v identify >/dev/null 2>&1") != 0) GTEST_SKIP() << "no identify";
  const GreyPicture picture = RandomPicture(40, 26, Tones::BlackAndWhite, 3);
  const std::string path = scratch_.Write("art.png", AsBytes(EncodeGreyPng(picture).value_or("")));
  // Error output is merged in, so a complaint from the program appears in the failed comparison.
  // The format has no line break, so the text must match exactly.
  const std::string command = "identify -format '%m %w %h %[bit-depth]' '" + path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  EXPECT_EQ(out, "PNG 40 26 1");
}

}  // namespace

namespace {

// Color pictures: 8-bit RGB, decoded back to the same pixels.
TEST_F(PngWriterTest, ColorPicturesDecodeBackToThePixels) {
  for (const auto& [width, height] : {std::pair{1, 1}, {7, 3}, {64, 26}}) {
    std::mt19937 rng(static_cast<unsigned>(width));
    std::uniform_int_distribution<int> any(0, 255);
    RgbPicture picture{width, height, {}};
    std::vector<Rgb> expected;
    for (int i = 0; i < width * height; ++i) {
      // Values in braces are evaluated from left to right, so red, green and blue are drawn in
      // that order with every compiler.
      const Rgb pixel{static_cast<std::uint8_t>(any(rng)), static_cast<std::uint8_t>(any(rng)),
                      static_cast<std::uint8_t>(any(rng))};
      picture.pixels.insert(picture.pixels.end(), {pixel.r, pixel.g, pixel.b});
      expected.push_back(pixel);
    }
    const std::optional<std::string> file = EncodeRgbPng(picture);
    ASSERT_TRUE(file) << width;
    const Bytes bytes = AsBytes(*file);
    EXPECT_EQ(bytes[25], PNG_COLOR_TYPE_RGB) << width;
    const std::optional<DecodedPicture> decoded = Decode(bytes, "color.png");
    ASSERT_TRUE(decoded) << width;
    EXPECT_EQ(decoded->Pixels(), expected) << width;
  }
  // Two by two pixels need 12 bytes, three for each; 11 must be refused.
  EXPECT_FALSE(EncodeRgbPng(RgbPicture{2, 2, std::vector<std::uint8_t>(11, 0)}));
}

}  // namespace
