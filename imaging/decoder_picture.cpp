#include "imaging/decoder_picture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "imaging/decoder_registry.h"
#include "imaging/pixel_buffer.h"

namespace {

// Rows per band from the decoder: a band of cells, so that the conversion
// thresholds the rows where the decoder wrote them. A few hundred kilobytes
// for the widest picture.
constexpr std::uint32_t kBandRows = 13;

// Streams the rows of the picture the current decoder took, band by band,
// so a large picture is never held whole.
class DecoderPicture : public PictureSource {
 public:
  DecoderPicture(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {}
  int width() const override { return static_cast<int>(width_); }
  int height() const override { return static_cast<int>(height_); }
  bool HasBgrRows() const override { return true; }

  bool ReadBgrRows(const BgrRowsTaker& take) override {
    const std::size_t stride = PixelBufferStride(width_);
    std::vector<std::uint8_t> band(stride * kBandRows);
    std::uint32_t delivered = 0;
    const RowBand rows{band.data(), stride, kBandRows, [&](std::uint32_t first_row, std::uint32_t count) {
                         take(static_cast<int>(first_row), static_cast<int>(count), band.data(), stride);
                         delivered = first_row + count;
                       }};
    if (!RunImageDecoderInBands(rows)) return false;
    // Rows a damaged file never reached are white, as the application has them.
    std::fill(band.begin(), band.end(), std::uint8_t{0xFF});
    while (delivered < height_) {
      const std::uint32_t count = std::min(kBandRows, height_ - delivered);
      take(static_cast<int>(delivered), static_cast<int>(count), band.data(), stride);
      delivered += count;
    }
    return true;
  }

  bool ReadRows(const RowsTaker& take) override {
    std::vector<ColorRef> colors(std::size_t{width_} * kBandRows);
    return ReadBgrRows([&](int first_row, int rows, const std::uint8_t* pixels, std::size_t stride) {
      BgrRowsToColors(pixels, stride, width_, rows, colors.data());
      take(first_row, rows, colors.data());
    });
  }

 private:
  std::uint32_t width_;
  std::uint32_t height_;
};

}  // namespace

std::unique_ptr<PictureSource> CurrentDecoderPicture() {
  const ImageDecoder* decoder = CurrentImageDecoder();
  return std::make_unique<DecoderPicture>(decoder->DecodedWidth(), decoder->DecodedHeight());
}
