// Decoding through a small band must hand on exactly the rows that decoding
// into a whole buffer gives, for every decoder path, whole files and damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "imaging/decoder_registry.h"
#include "imaging/pixel_buffer.h"
#include "imaging/row_band.h"
#include "tests/native/decoder_test_fixture.h"
#include "tests/native/decoder_test_support.h"

namespace {

struct BandCase {
  std::string name;
  Bytes file;
  // Only a plain PNG stops at damage: libjpeg makes up the rows of a file cut
  // short, and an interlaced PNG is decoded whole before it is handed on.
  bool stops_early = false;
};

Bytes Cut(Bytes file, double share) {
  file.resize(static_cast<std::size_t>(file.size() * share));
  return file;
}

// The CRC of the last IDAT chunk made wrong: libpng finds it only after the
// last row is written, when it finishes the image data.
Bytes WithBadLastIdatCrc(Bytes file) {
  std::size_t last_crc = 0;
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::size_t length = (std::size_t{file[at]} << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
    if (std::equal(file.begin() + at + 4, file.begin() + at + 8, "IDAT")) last_crc = at + 8 + length;
    at += 12 + length;
  }
  file.at(last_crc) ^= 0x55;
  return file;
}

JpegPicture Jpeg(std::uint32_t width, std::uint32_t height, int components, JpegKind kind = JpegKind::Baseline) {
  JpegPicture picture = MakeVariedJpeg(width, height, components, 7);
  picture.kind = kind;
  return picture;
}

std::vector<BandCase> BandCases() {
  const Bytes plain_png = EncodePng(MakeVariedPng(120, 160, PNG_COLOR_TYPE_RGB, 8, false, 1));
  const Bytes interlaced_png = EncodePng(MakeVariedPng(29, 35, PNG_COLOR_TYPE_PALETTE, 4, true, 2));
  const Bytes baseline_jpeg = EncodeJpeg(Jpeg(45, 39, 3));
  const Bytes progressive_jpeg = EncodeJpeg(Jpeg(33, 50, 3, JpegKind::Progressive));
  return {
      {"plain PNG", plain_png},
      {"plain PNG, 16-bit grey and alpha", EncodePng(MakeVariedPng(20, 23, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, 3))},
      {"plain PNG cut short", Cut(plain_png, 0.6), true},
      {"plain PNG whose last IDAT has a bad CRC", WithBadLastIdatCrc(plain_png)},
      {"interlaced PNG", interlaced_png},
      {"interlaced PNG cut short", Cut(interlaced_png, 0.7)},
      {"baseline JPEG", baseline_jpeg},
      {"baseline JPEG cut short", Cut(baseline_jpeg, 0.5)},
      {"progressive JPEG", progressive_jpeg},
      {"progressive JPEG cut short", Cut(progressive_jpeg, 0.6)},
      {"grey JPEG", EncodeJpeg(Jpeg(17, 30, 1))},
      {"CMYK JPEG", EncodeJpeg(Jpeg(19, 21, 4))},
  };
}

// What a banded decode delivered, row by row (3 x width bytes each).
struct Delivered {
  std::vector<Bytes> rows;
  bool in_order = true;
  bool decoded = false;
};

std::optional<Delivered> DecodeInBands(const std::string& path, std::uint32_t band_height) {
  if (!FindImageDecoder(path.c_str())) return std::nullopt;
  const std::uint32_t width = CurrentImageDecoder()->DecodedWidth();
  const std::size_t stride = PixelBufferStride(width);
  // Exactly the band's size: a write past it is caught by the sanitizer.
  std::vector<std::uint8_t> band_rows(stride * band_height);
  Delivered delivered;
  RowBand band{band_rows.data(), stride, band_height, [&](std::uint32_t first_row, std::uint32_t count) {
                 delivered.in_order &= first_row == delivered.rows.size() && count >= 1 && count <= band_height;
                 for (std::uint32_t r = 0; r < count; ++r) {
                   const std::uint8_t* row = band_rows.data() + r * stride;
                   delivered.rows.emplace_back(row, row + 3 * width);
                 }
               }};
  delivered.decoded = RunImageDecoderInBands(band);
  return delivered;
}

using RowBandTest = DecoderTest;

TEST_F(RowBandTest, BandsDeliverTheRowsOfAWholeDecodeAndUndeliveredRowsAreWhite) {
  for (const BandCase& test : BandCases()) {
    const std::string path = scratch_.Write("picture", test.file);
    const std::optional<DecodedPicture> whole = DecodeFile(path);
    ASSERT_TRUE(whole) << test.name;
    const std::size_t row_bytes = std::size_t{3} * whole->width;
    for (const std::uint32_t band_height : {1u, 5u, 16u, whole->height, whole->height + 3}) {
      const std::string where = test.name + ", band of " + std::to_string(band_height);
      const std::optional<Delivered> delivered = DecodeInBands(path, band_height);
      ASSERT_TRUE(delivered && delivered->decoded) << where;
      EXPECT_TRUE(delivered->in_order) << where;
      ASSERT_LE(delivered->rows.size(), whole->height) << where;
      for (std::uint32_t y = 0; y < whole->height; ++y) {
        const std::uint8_t* expected = whole->bytes.data() + y * whole->stride;
        if (y < delivered->rows.size()) {
          ASSERT_TRUE(std::equal(expected, expected + row_bytes, delivered->rows[y].begin())) << where << ", row " << y;
        } else {
          ASSERT_TRUE(std::all_of(expected, expected + row_bytes, [](std::uint8_t b) { return b == kUndecodedByte; }))
              << where << ": row " << y << " was decoded but never delivered";
        }
      }
    }
  }
}

TEST_F(RowBandTest, EveryRowIsDeliveredUnlessDecodingStopsAtDamage) {
  for (const BandCase& test : BandCases()) {
    const std::string path = scratch_.Write("picture", test.file);
    const std::optional<Delivered> delivered = DecodeInBands(path, 4);
    ASSERT_TRUE(delivered) << test.name;
    const std::uint32_t height = DecodeFile(path)->height;
    if (test.stops_early) {
      EXPECT_LT(delivered->rows.size(), height) << test.name;
      EXPECT_GT(delivered->rows.size(), 0u) << test.name;
    } else {
      EXPECT_EQ(delivered->rows.size(), height) << test.name;
    }
  }
}

}  // namespace
