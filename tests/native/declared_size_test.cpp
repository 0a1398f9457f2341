#include "imaging/declared_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void PutLittle(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void PutBig32(Bytes& out, std::uint32_t value) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

ReadFileBytes ReaderOf(const Bytes& file) {
  return [&file](std::uint64_t offset, std::span<std::uint8_t> out) {
    if (offset > file.size() || file.size() - offset < out.size()) return false;
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    return true;
  };
}

// A bitmap header of `header_size` bytes declaring the sides (16-bit sides
// for the 12-byte core header), followed by a few bytes of pixels.
Bytes DibHeader(std::uint32_t header_size, std::uint32_t width, std::uint32_t height) {
  Bytes dib;
  PutLittle(dib, header_size, 4);
  const int side_bytes = header_size == 12 ? 2 : 4;
  PutLittle(dib, width, side_bytes);
  PutLittle(dib, height, side_bytes);
  dib.resize(header_size + 16, 0);
  return dib;
}

Bytes BitmapFile(const Bytes& dib) {
  Bytes file = {'B', 'M'};
  PutLittle(file, static_cast<std::uint32_t>(14 + dib.size()), 4);
  PutLittle(file, 0, 4);
  PutLittle(file, 14 + 40, 4);
  file.insert(file.end(), dib.begin(), dib.end());
  return file;
}

Bytes PngStart(std::uint32_t width, std::uint32_t height) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutBig32(png, 13);
  png.insert(png.end(), {'I', 'H', 'D', 'R'});
  PutBig32(png, width);
  PutBig32(png, height);
  png.insert(png.end(), {8, 2, 0, 0, 0, 0, 0, 0, 0});
  return png;
}

// An icon (type 1) or cursor (type 2) file holding the images one after another.
Bytes IconFile(const std::vector<Bytes>& images, std::uint32_t type = 1) {
  Bytes file;
  PutLittle(file, 0, 2);
  PutLittle(file, type, 2);
  PutLittle(file, static_cast<std::uint32_t>(images.size()), 2);
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (const Bytes& image : images) {
    file.insert(file.end(), {0, 0, 0, 0});
    PutLittle(file, 1, 2);
    PutLittle(file, 32, 2);
    PutLittle(file, static_cast<std::uint32_t>(image.size()), 4);
    PutLittle(file, offset, 4);
    offset += static_cast<std::uint32_t>(image.size());
  }
  for (const Bytes& image : images) file.insert(file.end(), image.begin(), image.end());
  return file;
}

struct Case {
  std::string name;
  Bytes file;
  bool too_large;
};

TEST(DeclaredSize, BitmapFilesDeclaringMoreThanCanBeLoadedAreTooLarge) {
  Bytes cut = BitmapFile(DibHeader(40, 20000, 15000));
  cut.resize(20);
  const Case cases[] = {
      {"20000 x 15000 in 118 bytes", BitmapFile(DibHeader(40, 20000, 15000)), true},
      {"100000 x 100000", BitmapFile(DibHeader(40, 100000, 100000)), true},
      {"32768 x 1", BitmapFile(DibHeader(40, 32768, 1)), true},
      {"32767 x 4096, the most pixels", BitmapFile(DibHeader(40, 32767, 4096)), false},
      {"32767 x 4097", BitmapFile(DibHeader(40, 32767, 4097)), true},
      {"top-down 20000 x 15000", BitmapFile(DibHeader(40, 20000, 0u - 15000u)), true},
      {"top-down 5 x 3", BitmapFile(DibHeader(40, 5, 0u - 3u)), false},
      {"height -2^31", BitmapFile(DibHeader(40, 1, 0x80000000u)), true},
      {"version 5 header, 40000 x 10", BitmapFile(DibHeader(124, 40000, 10)), true},
      {"core header, 65535 x 65535", BitmapFile(DibHeader(12, 65535, 65535)), true},
      {"core header, 100 x 100", BitmapFile(DibHeader(12, 100, 100)), false},
      {"unknown header size: the system loader judges", BitmapFile(DibHeader(20, 100000, 100000)), false},
      {"cut before the sides", cut, false},
      {"BM alone", {'B', 'M'}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(BitmapFileTooLarge(ReaderOf(c.file)), c.too_large) << c.name;
}

TEST(DeclaredSize, IconFilesWithAnImageDeclaringMoreThanCanBeLoadedAreTooLarge) {
  Bytes cut_directory = IconFile({DibHeader(40, 48, 96)});
  cut_directory.resize(12);
  Bytes offset_beyond_end = IconFile({PngStart(100000, 100000)});
  offset_beyond_end[6 + 12] = 0xF0;
  const Case cases[] = {
      {"48 x 48 bitmap image", IconFile({DibHeader(40, 48, 96)}), false},
      {"256 x 256 PNG image", IconFile({PngStart(256, 256)}), false},
      {"PNG image declaring 100000 x 100000", IconFile({PngStart(100000, 100000)}), true},
      {"PNG image declaring 20000 x 15000", IconFile({PngStart(20000, 15000)}), true},
      {"bitmap image declaring 20000 x 15000 (height doubled)", IconFile({DibHeader(40, 20000, 30000)}), true},
      {"bitmap image declaring 32767 x 4096 (height doubled)", IconFile({DibHeader(40, 32767, 8192)}), false},
      {"second of two images too large", IconFile({PngStart(32, 32), PngStart(40000, 1)}), true},
      {"cursor with a PNG image declaring 100000 x 100000", IconFile({PngStart(100000, 100000)}, 2), true},
      {"image offset beyond the end", offset_beyond_end, false},
      {"directory cut short", cut_directory, false},
      {"no images", IconFile({}), false},
      {"a PNG file", PngStart(100000, 100000), false},
      {"a bitmap file", BitmapFile(DibHeader(40, 100000, 100000)), false},
      {"empty file", {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IconFileTooLarge(ReaderOf(c.file)), c.too_large) << c.name;
}

}  // namespace
