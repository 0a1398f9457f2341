/*
 * Sizes, allocates and unpacks 24-bit pixel memory. Allocation takes its byte count from the size
 * function, so both refuse the same pictures, and unpacking drops the padding between rows.
 */
#include "imaging/pixel_buffer.h"

#include <cstring>
#include <new>

// A 5 x 2 picture has a stride of 15 + 1 = 16 bytes and needs 16 x 3 = 48, spare row included.
std::optional<std::size_t> PixelBufferSize(std::uint32_t width, std::uint32_t height,
                                           std::uint64_t max_pixels) {
  if (width == 0 || height == 0 || ExceedsImageLimits(width, height, max_pixels)) return std::nullopt;
  // Sides of at most 32767 keep the size below 2^32: it fits a 32-bit size_t.
  return static_cast<std::size_t>(std::uint64_t{PixelBufferStride(width)} * (std::uint64_t{height} + 1));
}

std::optional<PixelBuffer> PixelBuffer::Allocate(std::uint32_t width, std::uint32_t height,
                                                 std::uint64_t max_pixels) {
  const std::optional<std::size_t> size = PixelBufferSize(width, height, max_pixels);
  if (!size) return std::nullopt;
  std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[*size]);
  if (!bytes) return std::nullopt;
  std::memset(bytes.get(), kUndecodedByte, *size);
  return PixelBuffer(std::move(bytes), *size, width, height);
}

void BgrRowsToColors(const std::uint8_t* bgr, std::size_t stride, std::uint32_t width, int rows, ColorRef* colors) {
  for (int r = 0; r < rows; ++r, bgr += stride) {
    const std::uint8_t* source = bgr;
    // The colors run on without gaps, while bgr moves by whole strides.
    for (std::uint32_t x = 0; x < width; ++x, source += 3) *colors++ = MakeColor(source[2], source[1], source[0]);
  }
}
