#pragma once
// The 24-bit, top-down pixel memory that decoders write into: a whole picture,
// or a band of its rows on the way into a bitmap.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "imaging/color.h"

// Image slots keep sizes in signed 16 bits, so no picture may be larger.
inline constexpr std::uint32_t kMaxImageSide = 32767;

// The largest picture loaded, in pixels: 2^27, for example 11585 x 11585 or
// 32767 x 4096. The program is a 32-bit process with 2 GiB of address space
// (4 GiB on 64-bit Windows, being large-address-aware; the limit stays).
// A picture is decoded band by band into a screen-compatible bitmap of 4 bytes
// per pixel (a 32-bit screen), but an interlaced PNG is decoded whole into a
// PixelBuffer first, 3 bytes per pixel more. At this limit that is 896 MiB, which leaves the other half for the
// program, the decoders' working memory and a fragmented address space. A
// larger picture could not be loaded anyway; it is refused from the size its
// header declares, before anything is allocated, so a tiny file that declares
// 100000 x 100000 pixels fails at once.
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t{1} << 27;

// A side beyond kMaxImageSide, or more than max_pixels pixels. Safe for any
// 32-bit sides: the product is taken in 64 bits.
constexpr bool ExceedsImageLimits(std::uint32_t width, std::uint32_t height,
                                  std::uint64_t max_pixels = kMaxImagePixels) {
  return width > kMaxImageSide || height > kMaxImageSide || std::uint64_t{width} * height > max_pixels;
}

// Every byte of a new buffer: rows a decoder never reaches (damaged data) come
// out white, the color that never counts as ink.
inline constexpr std::uint8_t kUndecodedByte = 0xFF;

// 3 bytes per pixel rounded up to a multiple of 4: 3w + (w mod 4).
constexpr std::size_t PixelBufferStride(std::uint32_t width) {
  return std::size_t{3} * width + width % 4u;
}

// Rows of blue, green, red bytes, row 0 at the top, `stride` bytes apart,
// with one spare row after the last.
class PixelBuffer {
 public:
  // No pixels (data() null): a frame's buffer before its first picture.
  PixelBuffer() = default;
  // Empty when a side is 0 or beyond kMaxImageSide, when the picture has
  // more than max_pixels pixels, or when the memory cannot be had.
  static std::optional<PixelBuffer> Allocate(std::uint32_t width, std::uint32_t height,
                                             std::uint64_t max_pixels = kMaxImagePixels);

  std::uint8_t* data() { return bytes_.get(); }
  const std::uint8_t* data() const { return bytes_.get(); }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  std::size_t stride() const { return PixelBufferStride(width_); }
  std::size_t size() const { return size_; }

 private:
  PixelBuffer(std::unique_ptr<std::uint8_t[]> bytes, std::size_t size, std::uint32_t width,
              std::uint32_t height)
      : bytes_(std::move(bytes)), size_(size), width_(width), height_(height) {}

  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_ = 0;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
};

// Bytes a width x height buffer needs (one spare row), or nothing when the
// picture cannot be loaded: a side 0 or beyond kMaxImageSide, or more than
// max_pixels pixels. The decoders ask this of a header's size before they
// allocate anything for it.
std::optional<std::size_t> PixelBufferSize(std::uint32_t width, std::uint32_t height,
                                           std::uint64_t max_pixels = kMaxImagePixels);

// `rows` rows of such memory, `width` pixels each, `stride` bytes apart, as
// colors, row after row into `colors`.
void BgrRowsToColors(const std::uint8_t* bgr, std::size_t stride, std::uint32_t width, int rows, ColorRef* colors);
