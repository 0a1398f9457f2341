#include "imaging/pixel_buffer.h"

#include <cstring>
#include <new>

std::optional<std::size_t> PixelBufferSize(std::uint32_t width, std::uint32_t height,
                                           std::size_t max_bytes) {
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return std::nullopt;
  // Sides of at most 32767 keep this below 2^32, so it cannot overflow even
  // where size_t has 32 bits; the comparison is done in 64 bits all the same.
  const std::uint64_t bytes = std::uint64_t{PixelBufferStride(width)} * (std::uint64_t{height} + 1);
  if (bytes > max_bytes) return std::nullopt;
  return static_cast<std::size_t>(bytes);
}

std::optional<PixelBuffer> PixelBuffer::Allocate(std::uint32_t width, std::uint32_t height,
                                                 std::size_t max_bytes) {
  const std::optional<std::size_t> size = PixelBufferSize(width, height, max_bytes);
  if (!size) return std::nullopt;
  std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[*size]);
  if (!bytes) return std::nullopt;
  std::memset(bytes.get(), kUndecodedByte, *size);
  return PixelBuffer(std::move(bytes), *size, width, height);
}
