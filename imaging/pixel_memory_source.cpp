/*
 * Hands a caller's pixels on in bands, top first. Blue, green, red memory is passed by pointer;
 * other layouts go through one band buffer, overwritten for the next band, so a taker must use the
 * rows during its call. Reading as colors runs on top of the byte reading.
 */
#include "imaging/pixel_memory_source.h"

#include <algorithm>
#include <vector>

#include "imaging/pixel_buffer.h"

namespace {

// Eight rows of cells at a time, as a held picture is read.
constexpr int kBandRows = 8 * 13;

// One row of `layout` into blue, green, red bytes.
void RowToBgr(const std::uint8_t* in, int width, PixelLayout layout, std::uint8_t* out) {
  const bool alpha = BytesPerPixel(layout) == 4;
  const bool red_first = layout == PixelLayout::kRgb || layout == PixelLayout::kRgba;
  for (int x = 0; x < width; ++x, in += BytesPerPixel(layout), out += 3) {
    // Three-byte layouts have no in[3] of their own: it would be the next pixel's first byte, or
    // lie past the last pixel.
    const unsigned a = alpha ? in[3] : 255u;
    const std::uint8_t first = static_cast<std::uint8_t>(OnWhite(in[0], a));
    const std::uint8_t last = static_cast<std::uint8_t>(OnWhite(in[2], a));
    out[0] = red_first ? last : first;
    out[1] = static_cast<std::uint8_t>(OnWhite(in[1], a));
    out[2] = red_first ? first : last;
  }
}

}  // namespace

bool PixelMemorySource::ReadBgrRows(const BgrRowsTaker& take) {
  if (layout_ == PixelLayout::kBgr) {
    for (int y = 0; y < height_; y += kBandRows) {
      // The last band may be shorter: 250 rows come as 104, 104 and 42.
      take(y, std::min(kBandRows, height_ - y), pixels_ + static_cast<std::size_t>(y) * stride_, stride_);
    }
    return true;
  }
  const std::size_t band_stride = PixelBufferStride(static_cast<std::uint32_t>(width_));
  std::vector<std::uint8_t> band(band_stride * static_cast<std::size_t>(std::min(kBandRows, height_)));
  for (int y = 0; y < height_; y += kBandRows) {
    const int rows = std::min(kBandRows, height_ - y);
    for (int row = 0; row < rows; ++row) {
      RowToBgr(pixels_ + static_cast<std::size_t>(y + row) * stride_, width_, layout_,
               band.data() + static_cast<std::size_t>(row) * band_stride);
    }
    take(y, rows, band.data(), band_stride);
  }
  return true;
}

bool PixelMemorySource::ReadRows(const RowsTaker& take) {
  // Room for a full band, the most rows ReadBgrRows passes at once.
  std::vector<ColorRef> colors(static_cast<std::size_t>(width_) * kBandRows);
  return ReadBgrRows([&](int first_row, int rows, const std::uint8_t* pixels, std::size_t stride) {
    BgrRowsToColors(pixels, stride, static_cast<std::uint32_t>(width_), rows, colors.data());
    take(first_row, rows, colors.data());
  });
}
