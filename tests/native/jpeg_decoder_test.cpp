/*
 * Encodes small pictures as JPEG, decodes them through the fixture and compares the pixels with
 * what DecodeJpegReference gives. A cut or damaged file is compared with the reference of the
 * whole file, and only over its top rows, which come before the harm. Files that must be refused,
 * and a load given up halfway, are also checked for leaving no current decoder behind, since that
 * is state shared from one load to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "imaging/decoder_registry.h"
#include "imaging/pixel_buffer.h"
#include "tests/native/decoder_test_fixture.h"
#include "tests/native/decoder_test_support.h"

namespace {

class JpegDecoderTest : public DecoderTest {
 protected:
  JpegDecoderTest() : DecoderTest("picture.jpg") {}
};

// libjpeg's red, green, blue samples of each pixel, in the buffer's order of
// blue, green, red.
void ExpectRowsMatchReference(const DecodedPicture& decoded, const ReferenceDecode& reference, std::uint32_t rows,
                              const std::string& name) {
  // The samples are indexed three to a pixel below, for greyscale files as well. A failed ASSERT
  // leaves only this helper, and the calling test goes on with its next statement.
  ASSERT_EQ(reference.channels, 3) << name;
  for (std::uint32_t y = 0; y < rows; ++y) {
    for (std::uint32_t x = 0; x < reference.width; ++x) {
      // Reference rows follow each other without padding, 51 bytes for a width of 17, while the
      // decoded rows lie a stride apart; the two offsets must not be mixed.
      const std::uint8_t* s = reference.samples.data() + (std::size_t{y} * reference.width + x) * 3;
      const std::uint8_t* b = decoded.bytes.data() + y * decoded.stride + x * 3u;
      ASSERT_TRUE(b[0] == s[2] && b[1] == s[1] && b[2] == s[0]) << name << " at " << x << "," << y;
    }
  }
}

TEST_F(JpegDecoderTest, DecodesAsLibjpegDoesWithRedAndBlueSwapped) {
  struct Case {
    const char* name;
    std::uint32_t width, height;
    int components;
    JpegKind kind;
    bool full_chroma;
    int restart_rows;
  };
  // With 4:2:0 a coded unit covers 16 x 16 pixels, so a width of 17 needs a second unit of which
  // one column is shown. Sizes like this one test that the rest of the unit is left out of the
  // picture.
  const Case cases[] = {
      {"baseline 4:2:0", 17, 9, 3, JpegKind::Baseline, false, 0},
      {"baseline 4:4:4", 16, 16, 3, JpegKind::Baseline, true, 0},
      {"progressive", 33, 21, 3, JpegKind::Progressive, false, 0},
      {"greyscale", 13, 7, 1, JpegKind::Baseline, false, 0},
      {"greyscale progressive", 13, 7, 1, JpegKind::Progressive, false, 0},
      {"arithmetic coded", 17, 9, 3, JpegKind::Arithmetic, false, 0},
      {"restart markers", 40, 40, 3, JpegKind::Baseline, false, 1},
      {"1 x 1", 1, 1, 3, JpegKind::Baseline, false, 0},
      {"one row", 50, 1, 3, JpegKind::Baseline, false, 0},
  };
  unsigned seed = 1;
  for (const Case& c : cases) {
    JpegPicture picture = MakeVariedJpeg(c.width, c.height, c.components, seed++);
    picture.kind = c.kind;
    picture.full_chroma = c.full_chroma;
    picture.restart_rows = c.restart_rows;
    const Bytes file = EncodeJpeg(picture);
    const std::optional<DecodedPicture> decoded = Decode(file);
    ASSERT_TRUE(decoded) << c.name;
    ASSERT_EQ(decoded->width, c.width) << c.name;
    ASSERT_EQ(decoded->height, c.height) << c.name;
    ExpectRowsMatchReference(*decoded, DecodeJpegReference(file), c.height, c.name);
    if (c.components == 1) {
      // The buffer has three bytes a pixel even for one component, so grey has to be repeated in
      // all of them.
      for (const Rgb& p : decoded->Pixels()) ASSERT_TRUE(p.r == p.g && p.g == p.b) << c.name;
    }
    // Nothing beyond 3 x width in a row, nor the spare row, is written.
    for (std::uint32_t y = 0; y <= c.height; ++y) {
      const std::uint8_t* row = decoded->bytes.data() + y * decoded->stride;
      // For a width of 17 the untouched part starts at byte 51 of a picture row; in the spare row,
      // where y equals the height, it starts at byte 0.
      const std::size_t first = y == c.height ? 0 : c.width * 3u;
      ASSERT_TRUE(std::all_of(row + first, row + decoded->stride, [](std::uint8_t b) { return b == kUndecodedByte; }))
          << c.name << " row " << y;
    }
  }
}

TEST_F(JpegDecoderTest, CmykAndYcckShowAsInvertedInk) {
  for (const bool ycck : {false, true}) {
    const char* name = ycck ? "YCCK" : "CMYK";
    JpegPicture picture = MakeVariedJpeg(19, 11, 4, 3);
    picture.ycck = ycck;
    const Bytes file = EncodeJpeg(picture);
    const ReferenceDecode reference = DecodeJpegReference(file);
    ASSERT_EQ(reference.channels, 4) << name;
    const std::optional<DecodedPicture> decoded = Decode(file);
    ASSERT_TRUE(decoded) << name;
    for (std::uint32_t i = 0; i < 19u * 11u; ++i) {
      const std::uint8_t* s = reference.samples.data() + i * 4u;
      // The product of color and black, scaled back to 0..255 and rounded to the nearest: 100 and
      // 130 give 13127 / 255 = 51, where plain truncation would give 50. A black sample of 255
      // leaves the color as it is.
      const auto ink = [&](int c) { return static_cast<std::uint8_t>((s[c] * s[3] + 127) / 255); };
      ASSERT_EQ(decoded->At(i % 19, i / 19), (Rgb{ink(0), ink(1), ink(2)})) << name << " pixel " << i;
    }
  }

  // Stored samples are 255 minus the ink: all 255 is paper white, black 0 is black.
  struct Solid {
    std::uint8_t c, m, y, k;
    Rgb expected;
  };
  // The third one has no cyan and no black ink but full magenta and yellow, which gives pure red.
  for (const Solid& solid : {Solid{255, 255, 255, 255, {255, 255, 255}}, Solid{255, 255, 255, 0, {0, 0, 0}},
                             Solid{255, 0, 0, 255, {255, 0, 0}}}) {
    JpegPicture picture;
    picture.width = picture.height = 8;
    picture.components = 4;
    picture.quality = 100;
    for (int i = 0; i < 64; ++i) picture.samples.insert(picture.samples.end(), {solid.c, solid.m, solid.y, solid.k});
    const std::optional<DecodedPicture> decoded = Decode(EncodeJpeg(picture));
    ASSERT_TRUE(decoded);
    const Rgb p = decoded->At(3, 3);
    // JPEG loses a little even at quality 100, so the components may be off by 2.
    EXPECT_NEAR(p.r, solid.expected.r, 2);
    EXPECT_NEAR(p.g, solid.expected.g, 2);
    EXPECT_NEAR(p.b, solid.expected.b, 2);
  }
}

TEST_F(JpegDecoderTest, FileCutInItsScanLoadsTheRowsBeforeTheCut) {
  // Both kinds store the picture from top to bottom, so a cut costs only the lower rows. A
  // progressive file spreads each row over several scans, and a cut there would change rows all
  // over the picture.
  for (const JpegKind kind : {JpegKind::Baseline, JpegKind::Arithmetic}) {
    JpegPicture picture = MakeVariedJpeg(64, 64, 3, 11);
    picture.kind = kind;
    // Without chroma subsampling no color has to be interpolated from neighboring rows, so the
    // rows above the cut do not depend on lost data.
    picture.full_chroma = true;
    const Bytes file = EncodeJpeg(picture);
    const ReferenceDecode reference = DecodeJpegReference(file);
    Bytes cut = file;
    cut.resize(file.size() * 6 / 10);
    const std::optional<DecodedPicture> decoded = Decode(cut);
    ASSERT_TRUE(decoded) << "the load succeeds";
    // 16 of the 64 rows are compared although 60 % of the file is there, which leaves room for
    // rows that compress unevenly.
    ExpectRowsMatchReference(*decoded, reference, 16, kind == JpegKind::Baseline ? "baseline" : "arithmetic");
  }
}

TEST_F(JpegDecoderTest, DamagedScanDataStillLoads) {
  JpegPicture picture = MakeVariedJpeg(48, 48, 3, 12);
  picture.full_chroma = true;
  const Bytes file = EncodeJpeg(picture);
  const ReferenceDecode reference = DecodeJpegReference(file);
  Bytes damaged = file;
  const std::size_t scan = FindJpegMarker(damaged, 0xDA);
  // Damage starts halfway between the start-of-scan marker and the end of the file and stops 40
  // bytes short of it. With the marker at 600 in a file of 1000 bytes, every seventh byte from 800
  // up to 960 is overwritten.
  for (std::size_t i = (scan + damaged.size()) / 2; i < damaged.size() - 40; i += 7) damaged[i] = 0x5A;
  const std::optional<DecodedPicture> decoded = Decode(damaged);
  ASSERT_TRUE(decoded);
  // Eight rows are one row of blocks at full chroma, well inside the half of the scan that was
  // left alone.
  ExpectRowsMatchReference(*decoded, reference, 8, "rows before the damage");
}

// The file is read a piece at a time: a picture, skipped segments and a cut
// that lie across the pieces decode as libjpeg decodes the file from memory.
TEST_F(JpegDecoderTest, FilesLargerThanOneReadDecodeAsLibjpegDoes) {
  JpegPicture picture = MakeVariedJpeg(320, 240, 3, 21);
  std::mt19937 rng(21);
  // Noise hardly compresses, and together with quality 100 it gives the file the size asserted
  // below.
  for (std::uint8_t& sample : picture.samples) sample = static_cast<std::uint8_t>(rng());
  picture.full_chroma = true;
  picture.quality = 100;
  const Bytes file = EncodeJpeg(picture);
  ASSERT_GT(file.size(), 150000u) << "the picture spans several reads";
  const ReferenceDecode reference = DecodeJpegReference(file);

  // Two application segments of 60000 bytes after the start of image, which
  // libjpeg skips over. They are full of end-of-image markers: a skip that
  // lands anywhere but past them ends the picture.
  Bytes with_segments(file.begin(), file.begin() + 2);
  for (int i = 0; i < 2; ++i) {
    with_segments.insert(with_segments.end(), {0xFF, 0xEA, 0xEA, 0x62});  // APP10, 60002 bytes with the length
    for (int j = 0; j < 30000; ++j) with_segments.insert(with_segments.end(), {0xFF, 0xD9});
  }
  with_segments.insert(with_segments.end(), file.begin() + 2, file.end());
  Bytes cut = file;
  cut.resize(file.size() * 7 / 10);

  struct Case {
    const char* name;
    // A reference to one of the buffers above, not a copy, so those must outlive the cases.
    const Bytes& file;
    std::uint32_t rows;  // compared with the reference
  };
  // The added segments do not change the pixels, so one reference serves all three. Noise takes
  // about the same space in each row, so 70 % of the file holds about 168 rows, and comparing 120
  // keeps clear of the cut.
  const Case cases[] = {{"whole file", file, 240}, {"segments skipped across reads", with_segments, 240},
                        {"cut after 70 %", cut, 120}};
  for (const Case& c : cases) {
    const std::optional<DecodedPicture> decoded = Decode(c.file);
    ASSERT_TRUE(decoded) << c.name;
    ASSERT_EQ(decoded->height, 240u) << c.name;
    ExpectRowsMatchReference(*decoded, reference, c.rows, c.name);
  }
}

// Keeps the first `at` bytes and closes them with an end-of-image marker. `at` must lie within the
// file, as resize would otherwise pad it with zeros.
Bytes SpliceEndOfImage(Bytes file, std::size_t at) {
  file.resize(at);
  file.insert(file.end(), {0xFF, 0xD9});
  return file;
}

TEST_F(JpegDecoderTest, FilesWithoutADecodablePictureAreNotTaken) {
  JpegPicture baseline_picture = MakeVariedJpeg(16, 16, 3, 4);
  const Bytes baseline = EncodeJpeg(baseline_picture);
  JpegPicture progressive_picture = baseline_picture;
  progressive_picture.kind = JpegKind::Progressive;
  const Bytes progressive = EncodeJpeg(progressive_picture);
  const std::size_t sof0 = FindJpegMarker(baseline, 0xC0);
  const std::size_t sof2 = FindJpegMarker(progressive, 0xC2);
  // Both offsets are used as indexes below, so a marker that was not found has to stop the test
  // here.
  ASSERT_NE(sof0, std::string::npos);
  ASSERT_NE(sof2, std::string::npos);

  Bytes twelve_bit = baseline;
  // Counted from the marker's FF byte, the frame header has the sample precision at 4, the height
  // at 5 and 6 and the width at 7 and 8.
  twelve_bit[sof0 + 4] = 12;
  Bytes zero_height = baseline;
  zero_height[sof0 + 5] = zero_height[sof0 + 6] = 0;
  // Sizes libjpeg accepts but that are too large to load: refused from the
  // header, before decompression allocates for them.
  const auto declaring = [](Bytes file, std::size_t sof, std::uint16_t width, std::uint16_t height) {
    // Sizes are stored high byte first: 30000 is 0x7530, written as 0x75 and 0x30. The compressed
    // data stays as it was, so the file remains tiny.
    file[sof + 5] = static_cast<std::uint8_t>(height >> 8);
    file[sof + 6] = static_cast<std::uint8_t>(height & 0xFF);
    file[sof + 7] = static_cast<std::uint8_t>(width >> 8);
    file[sof + 8] = static_cast<std::uint8_t>(width & 0xFF);
    return file;
  };
  JpegPicture two_components = MakeVariedJpeg(8, 8, 2, 5);

  struct Case {
    const char* name;
    Bytes file;
  };
  // 40000 x 10 is only 400000 pixels, so refusing it takes a check on a single side and not just
  // on the pixel count.
  const Case cases[] = {
      {"empty file", {}},
      {"one byte", {0xFF}},
      {"FF D8 alone", {0xFF, 0xD8}},
      {"FF D8 FF", {0xFF, 0xD8, 0xFF}},
      {"start of image then end of image", {0xFF, 0xD8, 0xFF, 0xD9}},
      {"not starting with FF D8", Bytes(baseline.begin() + 2, baseline.end())},
      {"tables but no picture", SpliceEndOfImage(baseline, sof0)},
      {"cut inside the headers", Bytes(baseline.begin(), baseline.begin() + 30)},
      {"12-bit samples", twelve_bit},
      {"height 0", zero_height},
      {"two components", EncodeJpeg(two_components)},
      {"tiny progressive file declaring 30000 x 30000", declaring(progressive, sof2, 30000, 30000)},
      {"tiny progressive file declaring 65500 x 65500", declaring(progressive, sof2, 65500, 65500)},
      {"tiny baseline file declaring 65500 x 65500", declaring(baseline, sof0, 65500, 65500)},
      {"tiny baseline file declaring 20000 x 15000", declaring(baseline, sof0, 20000, 15000)},
      {"tiny baseline file declaring 40000 x 10", declaring(baseline, sof0, 40000, 10)},
  };
  for (const Case& c : cases) {
    // The clock covers the probe and the full load. Work in proportion to the declared size, 900
    // million pixels for 30000 x 30000, would show up as a missed limit.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(FindImageDecoder(scratch_.Write("bad.jpg", c.file).c_str())) << c.name;
    EXPECT_FALSE(Decode(c.file, "bad.jpg")) << c.name;
    // A refused file must not stay behind as the current decoder, where the next load would find
    // it.
    EXPECT_EQ(CurrentImageDecoder(), nullptr) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
  }
}

TEST_F(JpegDecoderTest, LoadGivenUpAfterTheProbeReleasesTheDecoder) {
  // The decoder took the file and started decompressing, then no buffer could
  // be had (a limit of 100 pixels stands in for memory that is not there):
  // giving the load up releases everything (LeakSanitizer would tell), and the
  // decoder works again.
  const std::string path = scratch_.Write("given-up.jpg", EncodeJpeg(MakeVariedJpeg(16, 10, 3, 6)));
  ASSERT_TRUE(FindImageDecoder(path.c_str()));
  const ImageDecoder* decoder = CurrentImageDecoder();
  // 16 x 10 is 160 pixels, over the limit of 100, so the allocation fails.
  EXPECT_FALSE(PixelBuffer::Allocate(decoder->DecodedWidth(), decoder->DecodedHeight(), 100));
  AbandonImageDecoder();
  EXPECT_EQ(CurrentImageDecoder(), nullptr);
  // A picture of another size, so that anything left from the abandoned load would not fit it.
  EXPECT_TRUE(Decode(EncodeJpeg(MakeVariedJpeg(4, 4, 3, 7))));
}

}  // namespace
