#include "imaging/declared_size.h"

#include <algorithm>
#include <array>
#include <vector>

#include "imaging/byte_fields.h"
#include "imaging/pixel_buffer.h"

namespace {

// A signed 32-bit field's magnitude; INT32_MIN included.
std::uint32_t Magnitude32(const std::uint8_t* p) {
  const std::uint32_t v = Little32(p);
  return v & 0x80000000u ? 0u - v : v;
}

constexpr std::size_t kCoreHeaderSize = 12;  // BITMAPCOREHEADER: 16-bit sides
constexpr std::size_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER and its successors: 32-bit sides

// A bitmap header's sides, the height divided by `height_divisor` (an icon's
// image declares its color and mask halves as one height).
bool DibTooLarge(const std::uint8_t* header, std::uint32_t height_divisor) {
  const std::uint32_t size = Little32(header);
  if (size == kCoreHeaderSize) return ExceedsImageLimits(Little16(header + 4), Little16(header + 6) / height_divisor);
  if (size >= kInfoHeaderSize) return ExceedsImageLimits(Magnitude32(header + 4), Magnitude32(header + 8) / height_divisor);
  return false;
}

constexpr std::size_t kFileHeaderSize = 14;  // BITMAPFILEHEADER

bool BitmapLayoutIsSound(const ReadFileBytes& read) {
  // The file header and the info header up to its color count.
  std::array<std::uint8_t, kFileHeaderSize + 36> start{};
  const auto core = std::span(start).first(kFileHeaderSize + kCoreHeaderSize);
  if (!read(0, core)) return true;
  const std::uint8_t* info = start.data() + kFileHeaderSize;
  const bool is_core = Little32(info) == kCoreHeaderSize;
  if (!is_core && !read(0, start)) return true;
  const std::uint32_t depth = is_core ? Little16(info + 10) : Little16(info + 14);
  if (depth <= 8) {
    // A core header has no color count: its table always has 2^depth entries.
    return is_core || Little32(info + 32) <= (1u << depth);
  }
  constexpr std::uint32_t kUncompressed = 0;
  const std::uint32_t compression = is_core ? kUncompressed : Little32(info + 16);
  return compression != kUncompressed || FileHolds(read, Little32(start.data() + 10));
}

bool IconLayoutIsSound(const ReadFileBytes& read) {
  std::array<std::uint8_t, 6> start{};
  if (!read(0, start)) return true;
  const std::uint32_t count = Little16(start.data() + 4);
  constexpr std::size_t kEntrySize = 16;
  std::vector<std::uint8_t> directory(count * kEntrySize);
  if (count == 0 || !read(6, directory)) return true;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t offset = Little32(directory.data() + i * kEntrySize + 12);
    std::array<std::uint8_t, kInfoHeaderSize> image{};
    if (!read(offset, std::span(image).first(kPngSignature.size()))) return false;
    if (std::equal(kPngSignature.begin(), kPngSignature.end(), image.begin())) continue;
    if (!read(offset, image)) return false;
    const std::uint32_t depth = Little16(image.data() + 14);
    std::uint64_t colors = Little32(image.data() + 32);
    if (colors == 0 && depth <= 8) colors = std::uint64_t{1} << depth;
    if (!FileHolds(read, offset + kInfoHeaderSize + 4 * colors)) return false;
  }
  return true;
}

// Walks the GIF's blocks as a loader does (bytes between blocks that start
// none are skipped) until the trailer or the end of the file.
bool GifFrameTooLarge(const ReadFileBytes& read, std::uint64_t max_pixels) {
  std::array<std::uint8_t, 13> screen{};  // signature and logical screen descriptor
  if (!read(0, screen)) return false;
  const auto color_table_size = [](std::uint8_t flags) -> std::uint64_t {
    return flags & 0x80 ? 3u << ((flags & 7) + 1) : 0;
  };
  std::uint64_t at = screen.size() + color_table_size(screen[10]);
  // Past a run of sub-blocks, which ends with an empty one; false at the end of the file.
  const auto skip_sub_blocks = [&] {
    std::array<std::uint8_t, 1> length{};
    while (read(at, length)) {
      at += 1 + length[0];
      if (length[0] == 0) return true;
    }
    return false;
  };
  std::array<std::uint8_t, 1> introducer{};
  while (read(at++, introducer)) {
    if (introducer[0] == ';') return false;
    if (introducer[0] == '!') {
      ++at;  // the extension's label
      if (!skip_sub_blocks()) return false;
    } else if (introducer[0] == ',') {
      std::array<std::uint8_t, 9> frame{};  // left, top, width, height, flags
      if (!read(at, frame)) return false;
      if (ExceedsImageLimits(Little16(frame.data() + 4), Little16(frame.data() + 6), max_pixels)) return true;
      at += frame.size() + color_table_size(frame[8]) + 1;  // and the LZW code size
      if (!skip_sub_blocks()) return false;
    }
  }
  return false;
}

}  // namespace

bool FileHolds(const ReadFileBytes& read, std::uint64_t size) {
  std::array<std::uint8_t, 1> last{};
  return size == 0 || read(size - 1, last);
}

bool BitmapFileTooLarge(const ReadFileBytes& read) {
  std::array<std::uint8_t, 12> header{};  // the header's size and the two sides
  if (!read(kFileHeaderSize, header)) return false;
  return DibTooLarge(header.data(), 1);
}

bool BitmapHeaderIsKnown(const ReadFileBytes& read) {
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

bool DeclaredLayoutIsSound(const ReadFileBytes& read, std::uint64_t max_pixels) {
  std::array<std::uint8_t, 6> start{};
  if (read(0, std::span(start).first(2)) && start[0] == 'B' && start[1] == 'M') {
    return BitmapHeaderIsKnown(read) && BitmapLayoutIsSound(read);
  }
  if (!read(0, start)) return true;
  if (start[0] == 0 && start[1] == 0 && (start[2] == 1 || start[2] == 2) && start[3] == 0) {
    return IconLayoutIsSound(read);
  }
  if (std::equal(start.begin(), start.begin() + 4, "GIF8")) return !GifFrameTooLarge(read, max_pixels);
  return true;
}
