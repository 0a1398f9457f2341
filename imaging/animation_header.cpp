/*
 * Tells GIF, PNG and WebP apart by their first bytes, then walks that format's blocks through the
 * `read` callback, gathering canvas size, movement and play count. Nothing is decoded, and the
 * only state is a byte offset local to each walk. A failed read of the leading header gives
 * nothing; a later failure ends the walk and returns what was found so far, so a truncated
 * animation can come back as a still.
 */
#include "imaging/animation_header.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "imaging/byte_fields.h"

namespace {

// Each loop counts to this limit on its own, so sub-blocks do not use up the count of the blocks
// around them.
constexpr std::uint64_t kMaxBlocks = 1u << 20;  // a bound on the walk through a damaged file

// The NETSCAPE2.0 application extension's loop count: 0 for ever; a GIF
// without one is played once.
std::optional<AnimationHeader> ReadGif(const ReadFileBytes& read) {
  std::array<std::uint8_t, 13> head{};
  if (!read(0, head)) return std::nullopt;
  AnimationHeader header{AnimationFormat::kGif, Little16(&head[6]), Little16(&head[8])};
  std::uint64_t at = 13;
  // The low three bits give the color table's size as a power of two, at three bytes an entry: 7
  // means 3 << 8 = 768 bytes, so the blocks start at 781.
  if (head[10] & 0x80) at += 3u << ((head[10] & 7) + 1);
  int frames = 0;
  // Skips data sub-blocks up to their terminator.
  const auto skip_sub_blocks = [&]() {
    for (std::uint64_t n = 0; n < kMaxBlocks; ++n) {
      std::array<std::uint8_t, 1> size{};
      if (!read(at, size)) return false;
      at += 1 + size[0];
      if (size[0] == 0) return true;
    }
    return false;
  };
  for (std::uint64_t block = 0; block < kMaxBlocks; ++block) {
    std::array<std::uint8_t, 1> kind{};
    if (!read(at, kind) || kind[0] == 0x3B) break;  // the trailer
    if (kind[0] == 0x21) {
      std::array<std::uint8_t, 2> label{};
      if (!read(at, label)) break;
      at += 2;
      // Read without moving `at`, which stays on the first length byte, so that skip_sub_blocks
      // passes over this extension like any other.
      std::array<std::uint8_t, 16> application{};
      if (label[1] == 0xFF && read(at, application) && application[0] == 11 &&
          std::memcmp(&application[1], "NETSCAPE2.0", 11) == 0 && application[12] == 3 && application[13] == 1) {
        // Loops after the first showing; 0 is for ever.
        const std::uint32_t loops = Little16(&application[14]);
        // The file counts repeats and the header counts showings: 3 becomes 4, while 0 must stay
        // 0.
        header.loop_count = loops == 0 ? 0 : static_cast<int>(std::min<std::uint32_t>(loops + 1, 65536));
      }
      if (!skip_sub_blocks()) break;
    } else if (kind[0] == 0x2C) {
      // The second image settles the question, so the walk stops before reading its descriptor.
      if (++frames > 1) {
        header.moving = true;
        break;
      }
      std::array<std::uint8_t, 10> descriptor{};
      if (!read(at, descriptor)) break;
      at += 10;
      if (descriptor[9] & 0x80) at += 3u << ((descriptor[9] & 7) + 1);
      at += 1;  // the LZW code size
      if (!skip_sub_blocks()) break;
    } else {
      break;
    }
  }
  return header;
}

// An acTL chunk before the image data makes a PNG animated.
std::optional<AnimationHeader> ReadPng(const ReadFileBytes& read) {
  std::array<std::uint8_t, 16> ihdr{};
  if (!read(8, ihdr) || std::memcmp(&ihdr[4], "IHDR", 4) != 0) return std::nullopt;
  AnimationHeader header{AnimationFormat::kPng, Big32(&ihdr[8]), Big32(&ihdr[12])};
  std::uint64_t at = 8;
  for (std::uint64_t chunk = 0; chunk < kMaxBlocks; ++chunk) {
    std::array<std::uint8_t, 16> head{};
    // Only length and type are read at first, because a closing IEND chunk has just 12 bytes and a
    // 16-byte read would fail on it.
    if (!read(at, std::span(head).first(8))) break;
    if (std::memcmp(&head[4], "IDAT", 4) == 0 || std::memcmp(&head[4], "IEND", 4) == 0) break;
    if (std::memcmp(&head[4], "acTL", 4) == 0 && read(at, head)) {
      header.moving = Big32(&head[8]) > 1;
      // The field has 32 bits; the cap keeps a huge count from turning negative as an int. Here 0
      // already means for ever.
      header.loop_count = static_cast<int>(std::min<std::uint32_t>(Big32(&head[12]), 65536));
      break;
    }
    // Length, type and checksum take 12 bytes around the data: IHDR with 13 bytes of data moves
    // `at` from 8 to 33. The sum is 64-bit so that a large length cannot wrap it backwards.
    at += 12 + std::uint64_t{Big32(&head[0])};
  }
  return header;
}

// VP8X's animation flag, then the ANIM chunk's loop count.
std::optional<AnimationHeader> ReadWebp(const ReadFileBytes& read) {
  std::array<std::uint8_t, 30> head{};
  if (!read(0, std::span(head).first(16)) || std::memcmp(&head[8], "WEBP", 4) != 0) return std::nullopt;
  AnimationHeader header{AnimationFormat::kWebp};
  if (std::memcmp(&head[12], "VP8X", 4) != 0 || !read(0, head)) return header;  // a still
  // The sides are 24-bit little-endian values stored less one: bytes 7F 02 00 are 639, a width of
  // 640.
  header.width = 1 + (Little16(&head[24]) | std::uint32_t{head[26]} << 16);
  header.height = 1 + (Little16(&head[27]) | std::uint32_t{head[29]} << 16);
  if ((head[20] & 0x02) == 0) return header;
  header.moving = true;
  std::array<std::uint8_t, 14> anim{};
  if (read(30, anim) && std::memcmp(&anim[0], "ANIM", 4) == 0) header.loop_count = static_cast<int>(Little16(&anim[12]));
  return header;
}

}  // namespace

std::optional<AnimationHeader> ReadAnimationHeader(const ReadFileBytes& read) {
  std::array<std::uint8_t, 12> magic{};
  if (!read(0, std::span(magic).first(6))) return std::nullopt;
  if (std::memcmp(magic.data(), "GIF87a", 6) == 0 || std::memcmp(magic.data(), "GIF89a", 6) == 0) return ReadGif(read);
  if (std::memcmp(magic.data(), kPngSignature.data(), 6) == 0) return ReadPng(read);
  if (read(0, magic) && std::memcmp(magic.data(), "RIFF", 4) == 0 && std::memcmp(&magic[8], "WEBP", 4) == 0) {
    return ReadWebp(read);
  }
  return std::nullopt;
}

// The limit lies midway between 10 and 20 ms, so rounding in the seconds cannot move a delay
// across it: 0.01 gives 0.1, 0.02 stays.
double ShownGifDelay(double seconds) { return seconds < 0.015 ? 0.1 : seconds; }
