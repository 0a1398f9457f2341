#include "imaging/declared_size.h"

#include <algorithm>
#include <array>
#include <vector>

#include "imaging/pixel_buffer.h"

namespace {

std::uint32_t Little16(const std::uint8_t* p) { return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8; }
std::uint32_t Little32(const std::uint8_t* p) { return Little16(p) | Little16(p + 2) << 16; }
std::uint32_t Big32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
// A signed 32-bit field's magnitude; INT32_MIN included.
std::uint32_t Magnitude32(const std::uint8_t* p) {
  const std::uint32_t v = Little32(p);
  return v & 0x80000000u ? 0u - v : v;
}

constexpr std::size_t kCoreHeaderSize = 12;  // BITMAPCOREHEADER: 16-bit sides
constexpr std::size_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER and its successors: 32-bit sides

// A bitmap header's sides, the height divided by `height_divisor` (an icon's
// image declares its colour and mask halves as one height).
bool DibTooLarge(const std::uint8_t* header, std::uint32_t height_divisor) {
  const std::uint32_t size = Little32(header);
  if (size == kCoreHeaderSize) return ExceedsImageLimits(Little16(header + 4), Little16(header + 6) / height_divisor);
  if (size >= kInfoHeaderSize) return ExceedsImageLimits(Magnitude32(header + 4), Magnitude32(header + 8) / height_divisor);
  return false;
}

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

bool BitmapFileTooLarge(const ReadFileBytes& read) {
  constexpr std::size_t kFileHeaderSize = 14;
  std::array<std::uint8_t, 12> header{};  // the header's size and the two sides
  if (!read(kFileHeaderSize, header)) return false;
  return DibTooLarge(header.data(), 1);
}

bool BitmapHeaderIsKnown(const ReadFileBytes& read) {
  constexpr std::size_t kFileHeaderSize = 14;
  std::array<std::uint8_t, 4> size_field{};
  if (!read(kFileHeaderSize, size_field)) return false;
  const std::uint32_t size = Little32(size_field.data());
  constexpr std::array<std::uint32_t, 7> kKnownSizes = {12, 40, 52, 56, 64, 108, 124};
  if (std::find(kKnownSizes.begin(), kKnownSizes.end(), size) == kKnownSizes.end()) return false;
  std::vector<std::uint8_t> header(size);
  return read(kFileHeaderSize, header);
}

bool IconFileTooLarge(const ReadFileBytes& read) {
  std::array<std::uint8_t, 6> start{};
  if (!read(0, start)) return false;
  const std::uint32_t type = Little16(start.data() + 2);
  if (Little16(start.data()) != 0 || (type != 1 && type != 2)) return false;
  const std::uint32_t count = Little16(start.data() + 4);
  constexpr std::size_t kEntrySize = 16;
  std::vector<std::uint8_t> directory(count * kEntrySize);
  if (!read(6, directory)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t offset = Little32(directory.data() + i * kEntrySize + 12);
    // Enough for a PNG's signature and header chunk, or a bitmap header's sides.
    std::array<std::uint8_t, 24> image{};
    if (!read(offset, image)) continue;
    if (std::equal(kPngSignature.begin(), kPngSignature.end(), image.begin())) {
      if (ExceedsImageLimits(Big32(image.data() + 16), Big32(image.data() + 20))) return true;
    } else if (DibTooLarge(image.data(), 2)) {
      return true;
    }
  }
  return false;
}
