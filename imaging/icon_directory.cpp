#include "imaging/icon_directory.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>

#include "imaging/byte_fields.h"

namespace {

constexpr std::uint64_t kDirectoryStart = 6;  // reserved, type, count
constexpr std::uint64_t kEntrySize = 16;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::array<std::uint8_t, 8> kPngHeaderChunk = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
constexpr std::uint8_t kPngRgbAlpha = 6;

// Entry `index` as the loader reads it; nothing when the file does not hold
// the image's header, which ends the walk.
std::optional<IconEntry> ReadEntry(const ReadFileBytes& read, std::uint32_t index) {
  std::array<std::uint8_t, kEntrySize> fields{};
  if (!read(kDirectoryStart + index * kEntrySize, fields)) return std::nullopt;
  IconEntry entry;
  entry.offset = Little32(fields.data() + 12);
  // A PNG's signature, header chunk, sides, bit depth and color type; or a
  // bitmap header up to its depth.
  std::array<std::uint8_t, 26> image{};
  if (!read(entry.offset, std::span(image).first(4))) return std::nullopt;
  if (std::equal(image.begin(), image.begin() + 4, kPngSignature.begin())) {
    if (!read(entry.offset, image) || !std::equal(kPngSignature.begin(), kPngSignature.end(), image.begin()) ||
        !std::equal(kPngHeaderChunk.begin(), kPngHeaderChunk.end(), image.begin() + 8)) {
      return std::nullopt;
    }
    entry.png = true;
    entry.width = static_cast<int>(Big32(image.data() + 16));
    entry.height = static_cast<int>(Big32(image.data() + 20));
    entry.bits = image[25] == kPngRgbAlpha ? 32 : 24;
    return entry;
  }
  const bool core = Little32(image.data()) == kCoreHeaderSize;
  std::array<std::uint8_t, kInfoHeaderSize> header{};
  if (!read(entry.offset, std::span(header).first(core ? kCoreHeaderSize : kInfoHeaderSize))) return std::nullopt;
  entry.bits = static_cast<int>(Little16(header.data() + (core ? 10 : 14)));
  entry.width = fields[0];
  entry.height = fields[1];
  return entry;
}

}  // namespace

std::optional<IconEntry> ChooseIconEntry(const ReadFileBytes& read, int display_bits) {
  std::array<std::uint8_t, kDirectoryStart> start{};
  if (!read(0, start)) return std::nullopt;
  const std::uint32_t count = Little16(start.data() + 4);
  if (!FileHolds(read, kDirectoryStart + count * kEntrySize)) return std::nullopt;
  // The first image's size is the size asked for: only images of exactly
  // that size compete, on depth alone.
  std::optional<IconEntry> best;
  std::uint32_t best_index = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::optional<IconEntry> entry = ReadEntry(read, i);
    if (!entry) break;
    if (best && (entry->width != best->width || entry->height != best->height)) continue;
    if (!best || std::abs(display_bits - entry->bits) < std::abs(display_bits - best->bits)) {
      best = entry;
      best_index = i;
    }
  }
  if (!best) return std::nullopt;
  // The image's declared extent must lie in the file (the sum in 32 bits, as the loader adds).
  std::array<std::uint8_t, 4> declared_size{};
  if (!read(kDirectoryStart + best_index * kEntrySize + 8, declared_size)) return std::nullopt;
  const std::uint32_t end = best->offset + Little32(declared_size.data());
  if (!FileHolds(read, end)) return std::nullopt;
  return best;
}
