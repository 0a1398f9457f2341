#pragma once
// Pixels someone else holds in memory, in one of the usual layouts and with
// any row stride, read as a decoder's rows are: a library's callers hand
// their pixels over so. Blue, green, red rows go to the conversion as they
// are; other layouts are turned into such rows a band at a time, so the
// picture is never copied whole.
#include <cstddef>
#include <cstdint>

#include "imaging/picture_source.h"

enum class PixelLayout { kRgb, kRgba, kBgr, kBgra };

// Bytes a pixel of the layout takes: 3 or 4.
constexpr std::size_t BytesPerPixel(PixelLayout layout) {
  return layout == PixelLayout::kRgba || layout == PixelLayout::kBgra ? 4 : 3;
}

class PixelMemorySource : public PictureSource {
 public:
  // `pixels`: `height` rows of `width` pixels, `stride` bytes apart (at least
  // width x BytesPerPixel); the caller has checked the sizes. Partly
  // transparent pixels are shown over white, as the picture files' are.
  PixelMemorySource(const std::uint8_t* pixels, int width, int height, std::size_t stride, PixelLayout layout)
      : pixels_(pixels), width_(width), height_(height), stride_(stride), layout_(layout) {}
  int width() const override { return width_; }
  int height() const override { return height_; }
  bool HasBgrRows() const override { return true; }
  bool ReadBgrRows(const BgrRowsTaker& take) override;
  bool ReadRows(const RowsTaker& take) override;

 private:
  const std::uint8_t* pixels_;
  int width_;
  int height_;
  std::size_t stride_;
  PixelLayout layout_;
};
