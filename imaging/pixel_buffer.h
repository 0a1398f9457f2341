#pragma once
// The 24-bit, top-down pixel memory that decoders write into and the image
// loader turns into a bitmap.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

// Image slots keep sizes in signed 16 bits, so no picture may be larger.
inline constexpr std::uint32_t kMaxImageSide = 32767;

// Upper bound for one pixel buffer. A 20000 x 15000 photograph (about 900 MB)
// is still tried; a tiny file that declares a gigantic size is refused before
// anything is allocated.
inline constexpr std::size_t kMaxPixelBufferBytes = std::size_t{1} << 30;

// Every byte of a new buffer: rows a decoder never reaches (damaged data) come
// out white, the colour that never counts as ink.
inline constexpr std::uint8_t kUndecodedByte = 0xFF;

// 3 bytes per pixel rounded up to a multiple of 4: 3w + (w mod 4).
constexpr std::size_t PixelBufferStride(std::uint32_t width) {
  return std::size_t{3} * width + width % 4u;
}

// Rows of blue, green, red bytes, row 0 at the top, `stride` bytes apart,
// with one spare row after the last.
class PixelBuffer {
 public:
  // Empty when a side is 0 or beyond kMaxImageSide, when the buffer would
  // exceed max_bytes, or when the memory cannot be had.
  static std::optional<PixelBuffer> Allocate(std::uint32_t width, std::uint32_t height,
                                             std::size_t max_bytes = kMaxPixelBufferBytes);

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
// size is out of range for max_bytes.
std::optional<std::size_t> PixelBufferSize(std::uint32_t width, std::uint32_t height,
                                           std::size_t max_bytes = kMaxPixelBufferBytes);
