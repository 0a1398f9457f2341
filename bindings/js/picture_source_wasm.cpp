// The package's pictures in WebAssembly: PNG and JPEG bytes read by the
// project's decoders, streamed band by band as the native build streams a
// file; there is no file system to open a path in.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "imaging/decoder_registry.h"
#include "imaging/file_handle.h"
#include "imaging/picture_source.h"
#include "imaging/pixel_buffer.h"

namespace {

// A band of cells' rows at a time, so a large picture is never held whole.
constexpr std::uint32_t kBandRows = 13;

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
    // Rows a damaged file never reached are white, as in the native build.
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

std::unique_ptr<PictureSource> OpenPictureBytes(std::span<const std::uint8_t> bytes, const DecodeReduction& reduction) {
  if (bytes.empty()) return nullptr;  // fmemopen needs at least one byte
  FileHandle stream(fmemopen(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), "rb"));
  if (!FindImageDecoderIn(std::move(stream), reduction)) return nullptr;
  const ImageDecoder* decoder = CurrentImageDecoder();
  return std::make_unique<DecoderPicture>(decoder->DecodedWidth(), decoder->DecodedHeight());
}

std::unique_ptr<PictureSource> OpenPicture(const std::string&, const DecodeReduction&) { return nullptr; }
