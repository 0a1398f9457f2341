/*
 * Checks the verdicts on what image files declare: whether their sides exceed what can be loaded,
 * and whether their layout fits the file. Builders write small bitmap, icon, cursor, PNG and GIF
 * files into byte vectors, and ReaderOf serves those bytes through the ReadFileBytes callback that
 * the functions under test read by. Tables pair each file with its expected verdict; the layout
 * tables store the opposite of what DeclaredLayoutIsSound returns. Some files are cut short or
 * carry a false field to bring out one rule.
 */
#include "imaging/declared_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the lowest byte first, as bitmap, icon and GIF fields are stored: 40 in four bytes
// becomes 28 00 00 00 in hex. Bits above the bytes asked for are dropped.
void PutLittle(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void PutBig32(Bytes& out, std::uint32_t value) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The reader keeps a reference, so the vector must outlive it; in the tables the cases do.
ReadFileBytes ReaderOf(const Bytes& file) {
  return [&file](std::uint64_t offset, std::span<std::uint8_t> out) {
    // Comparing the bytes left with the bytes wanted, after ruling out an offset past the end,
    // avoids a sum that could wrap. A read that does not fit whole fails and copies nothing; an
    // empty read exactly at the end succeeds.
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
  // The core header packs both sides into four bytes, so 65535 is the largest side it can declare.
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

// Only the signature and the IHDR chunk, 33 bytes in all: the sides are declared there, so no
// pixel data is needed. The chunk's checksum is left zero.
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
  // The first image follows the 6-byte header and one 16-byte entry per image: with two images it
  // starts at 6 + 32 = 38, and the next one starts where its predecessor's bytes end.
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
  // Twenty bytes hold the 14-byte file header, the header size and half of the width, so the
  // declared sides cannot be read.
  cut.resize(20);
  // Either a side above 32767 or too many pixels makes a file too large: 32767 x 4096 is 134213632
  // pixels and passes, one row more is 134246399 and does not. Negative heights mark top-down rows
  // and count by their magnitude; -2^31 has no positive 32-bit counterpart and is expected to be
  // too large. Files whose sides cannot be read are not called too large.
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
  // Changes the low byte of the entry's offset from 22 to 240, while the file has only 55 bytes.
  offset_beyond_end[6 + 12] = 0xF0;
  // A bitmap image in an icon declares twice its height, to cover the mask stored after the
  // colors, so 32767 x 8192 stands for 4096 rows and passes. One oversized image is enough to
  // condemn the file, and files that are not icons are left alone whatever sides they declare.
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

struct LayoutCase {
  std::string name;
  Bytes file;
  bool unsound;
};

// A bitmap file of 8 x 8 pixels with a 40-byte header, the color table its
// depth gives and pixels of zeros, or with fields made to lie.
struct BitmapLayout {
  std::uint32_t depth = 24;
  std::uint32_t compression = 0;
  std::uint32_t colors = 0;              // the header's color count
  std::uint32_t table_entries = 0;        // entries actually written
  std::int64_t data_offset = -1;          // -1: where the pixels are
};

Bytes LaidOutBitmap(const BitmapLayout& layout) {
  Bytes dib;
  PutLittle(dib, 40, 4);
  PutLittle(dib, 8, 4);
  PutLittle(dib, 8, 4);
  PutLittle(dib, 1, 2);
  PutLittle(dib, layout.depth, 2);
  PutLittle(dib, layout.compression, 4);
  dib.resize(32, 0);
  PutLittle(dib, layout.colors, 4);
  PutLittle(dib, 0, 4);
  dib.resize(dib.size() + 4 * layout.table_entries, 0x80);
  const std::uint32_t pixels_at = static_cast<std::uint32_t>(14 + dib.size());
  // Rows are padded to whole 4-byte units: at 1 bit, 8 pixels need 39 / 32 = 1 unit, 4 bytes, and
  // at 24 bits 223 / 32 = 6 units, 24 bytes.
  dib.resize(dib.size() + 8 * ((8 * layout.depth + 31) / 32 * 4), 0);
  Bytes file = {'B', 'M'};
  PutLittle(file, static_cast<std::uint32_t>(14 + dib.size()), 4);
  PutLittle(file, 0, 4);
  PutLittle(file, layout.data_offset < 0 ? pixels_at : static_cast<std::uint32_t>(layout.data_offset), 4);
  file.insert(file.end(), dib.begin(), dib.end());
  return file;
}

// A 12-byte core header bitmap of 8 x 8: no color count, a table of 3-byte entries.
Bytes CoreBitmap(std::uint32_t depth, std::uint32_t data_offset) {
  Bytes file = {'B', 'M'};
  PutLittle(file, 0, 4);
  PutLittle(file, 0, 4);
  PutLittle(file, data_offset, 4);
  PutLittle(file, 12, 4);
  PutLittle(file, 8, 2);
  PutLittle(file, 8, 2);
  PutLittle(file, 1, 2);
  PutLittle(file, depth, 2);
  if (depth <= 8) file.resize(file.size() + 3 * (std::size_t{1} << depth), 0x80);
  file.resize(file.size() + 8 * ((8 * depth + 31) / 32 * 4), 0);
  return file;
}

TEST(DeclaredLayout, BitmapsDeclaringColorsOrPixelsTheFileCannotHoldAreUnsound) {
  // This is 14 + 40 + 192 = 246 bytes. The rows below place the pixels exactly at that end and one
  // byte beyond it, the two sides of the limit.
  const std::uint32_t file_size = static_cast<std::uint32_t>(LaidOutBitmap({}).size());
  Bytes header_size_unknown = LaidOutBitmap({});
  header_size_unknown[15] = header_size_unknown[16] = header_size_unknown[17] = 0xFF;  // 0xFFFFFF28 bytes
  Bytes cut_in_header = LaidOutBitmap({});
  cut_in_header.resize(30);
  // Up to 8 bits the color count is bounded by the depth, as in 2 for 1 bit and 256 for 8, and 0
  // stands for the full table; at 24 bits it is ignored. A far pixel offset is unsound for 24-bit
  // files but accepted in the 8-bit and the 32-bit bit-field rows, so the offset rule does not
  // hold for every kind of bitmap.
  const LayoutCase cases[] = {
      {"1-bit, color count 0", LaidOutBitmap({.depth = 1, .table_entries = 2}), false},
      {"1-bit, 2 colors", LaidOutBitmap({.depth = 1, .colors = 2, .table_entries = 2}), false},
      {"1-bit, 3 colors", LaidOutBitmap({.depth = 1, .colors = 3, .table_entries = 3}), true},
      {"1-bit, 2^32 - 1 colors", LaidOutBitmap({.depth = 1, .colors = 0xFFFFFFFF, .table_entries = 2}), true},
      {"1-bit, 3 x 2^30 - 1 colors", LaidOutBitmap({.depth = 1, .colors = 0xBFFFFFFF, .table_entries = 2}), true},
      {"4-bit RLE, 16 colors", LaidOutBitmap({.depth = 4, .compression = 2, .colors = 16, .table_entries = 16}),
       false},
      {"8-bit RLE, 256 colors", LaidOutBitmap({.depth = 8, .compression = 1, .colors = 256, .table_entries = 256}),
       false},
      {"8-bit, 257 colors", LaidOutBitmap({.depth = 8, .colors = 257, .table_entries = 256}), true},
      {"8-bit, pixels said to start 4 GB in", LaidOutBitmap({.depth = 8, .table_entries = 256, .data_offset = 0xF0000000}),
       false},
      {"24-bit", LaidOutBitmap({}), false},
      {"24-bit, color count 2^32 - 1 (no table at this depth)", LaidOutBitmap({.colors = 0xFFFFFFFF}), false},
      {"24-bit, pixels starting at the end of the file", LaidOutBitmap({.data_offset = file_size}), false},
      {"24-bit, pixels starting past the end of the file", LaidOutBitmap({.data_offset = file_size + 1}), true},
      {"24-bit, pixels said to start 4 GB in", LaidOutBitmap({.data_offset = 0xF0000000}), true},
      {"32-bit bit fields, pixels said to start 4 GB in", LaidOutBitmap({.depth = 32, .compression = 3,
                                                                          .data_offset = 0xF0000000}), false},
      {"core header, 1-bit", CoreBitmap(1, 14 + 12 + 6), false},
      {"core header, 24-bit", CoreBitmap(24, 14 + 12), false},
      {"core header, 24-bit, pixels said to start 4 GB in", CoreBitmap(24, 0xF0000000), true},
      {"header of no defined size", header_size_unknown, true},
      {"cut in the header", cut_in_header, true},
  };
  for (const LayoutCase& c : cases) EXPECT_EQ(DeclaredLayoutIsSound(ReaderOf(c.file)), !c.unsound) << c.name;
}

// A bitmap image for an icon, 16 x 16 of `depth` bits, with the color table
// the depth gives (or `colors` declared) and `table_entries` entries written.
Bytes IconDib(std::uint32_t depth, std::uint32_t colors, std::uint32_t table_entries) {
  Bytes dib;
  PutLittle(dib, 40, 4);
  PutLittle(dib, 16, 4);
  PutLittle(dib, 32, 4);
  PutLittle(dib, 1, 2);
  PutLittle(dib, depth, 2);
  dib.resize(32, 0);
  PutLittle(dib, colors, 4);
  PutLittle(dib, 0, 4);
  dib.resize(dib.size() + 4 * table_entries, 0x80);
  // Color rows, then 16 mask rows of 4 bytes each, 16 bits padded to 32. A 32-bit image has 16 x
  // 64 bytes of color and 64 of mask.
  dib.resize(dib.size() + 16 * ((16 * depth + 31) / 32 * 4) + 16 * 4, 0);
  return dib;
}

TEST(DeclaredLayout, IconsWhoseImageHeaderOrColorTableLiesPastTheEndAreUnsound) {
  // Takes the file by value and returns the altered copy. The offset is the last field of a
  // directory entry, 12 bytes in: entry 1 has it at 6 + 16 + 12 = 34.
  const auto with_offset = [](Bytes file, std::size_t entry, std::uint32_t offset) {
    for (int i = 0; i < 4; ++i) file[6 + 16 * entry + 12 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
    return file;
  };
  Bytes table_cut = IconFile({IconDib(8, 0, 256)});
  // Keeps 200 of the 256 table entries, so the header can be read whole but the table it declares
  // runs past the end.
  table_cut.resize(6 + 16 + 40 + 4 * 200);
  Bytes directory_cut = IconFile({IconDib(32, 0, 0)});
  directory_cut.resize(10);
  // Unlike in a 24-bit bitmap file, the color count of a 32-bit icon image matters: 2^29 - 16
  // entries of 4 bytes would take 2^31 - 64 bytes. A single bad image makes the file unsound,
  // while a directory that is cut short or names no image does not.
  const LayoutCase cases[] = {
      {"32-bit image", IconFile({IconDib(32, 0, 0)}), false},
      {"8-bit image, 256 colors", IconFile({IconDib(8, 0, 256)}), false},
      {"4-bit image, 16 colors", IconFile({IconDib(4, 16, 16)}), false},
      {"PNG image", IconFile({PngStart(256, 256)}), false},
      {"cursor, 1-bit image", IconFile({IconDib(1, 0, 2)}, 2), false},
      {"image header past the end", with_offset(IconFile({IconDib(32, 0, 0)}), 0, 0x10000), true},
      {"image said to be 2 GB in", with_offset(IconFile({IconDib(32, 0, 0)}), 0, 0x7FFFFF00), true},
      {"8-bit image, color table cut short", table_cut, true},
      {"32-bit image declaring 2^29 - 16 colors", IconFile({IconDib(32, 0x1FFFFFF0, 0)}), true},
      {"second image said to be 2 GB in",
       with_offset(IconFile({IconDib(32, 0, 0), IconDib(32, 0, 0)}), 1, 0x7FFFFF00), true},
      {"directory cut short", directory_cut, false},
      {"no images", IconFile({}), false},
  };
  for (const LayoutCase& c : cases) EXPECT_EQ(DeclaredLayoutIsSound(ReaderOf(c.file)), !c.unsound) << c.name;
}

// GIF pieces: a file of `screen` sides with a global table of two colors,
// frames, extensions and the trailer.
Bytes GifStart(std::uint32_t width, std::uint32_t height) {
  Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
  PutLittle(gif, width, 2);
  PutLittle(gif, height, 2);
  gif.insert(gif.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF});
  return gif;
}
void AddGifFrame(Bytes& gif, std::uint32_t width, std::uint32_t height, bool local_table = false) {
  gif.push_back(',');
  PutLittle(gif, 0, 4);
  PutLittle(gif, width, 2);
  PutLittle(gif, height, 2);
  gif.push_back(local_table ? 0x87 : 0);  // 256 entries
  if (local_table) gif.resize(gif.size() + 3 * 256, ',');  // entries that look like frame starts
  gif.insert(gif.end(), {2, 2, 0x4C, 0x01, 0});  // LZW code size, one sub-block, the end
}
void AddGifExtension(Bytes& gif) {
  // A comment of two sub-blocks whose bytes look like a frame start.
  gif.insert(gif.end(), {'!', 0xFE, 3, ',', 0xFF, 0xFF, 2, ',', ',', 0});
}

TEST(DeclaredLayout, GifsWithAFrameLargerThanCanBeLoadedAreUnsound) {
  const auto gif = [](const std::function<void(Bytes&)>& add) {
    Bytes file = GifStart(1, 1);
    add(file);
    return file;
  };
  // The trailer ends the search, so a large frame behind it does not count, and a frame header cut
  // short is not held against the file.
  const LayoutCase cases[] = {
      {"one 1 x 1 frame", gif([](Bytes& g) { AddGifFrame(g, 1, 1); g.push_back(';'); }), false},
      {"1 x 1 picture, 20000 x 20000 frame", gif([](Bytes& g) { AddGifFrame(g, 20000, 20000); }), true},
      {"a frame 32768 wide", gif([](Bytes& g) { AddGifFrame(g, 32768, 1); }), true},
      {"a frame of the most pixels", gif([](Bytes& g) { AddGifFrame(g, 32767, 4096); }), false},
      {"large frame after a frame with its own colors, an extension and stray bytes",
       gif([](Bytes& g) {
         AddGifFrame(g, 1, 1, true);
         AddGifExtension(g);
         // Neither byte starts a frame or an extension or ends the file, yet the large frame
         // behind them must still be found.
         g.insert(g.end(), {0x00, 0x55});
         AddGifFrame(g, 20000, 20000);
       }),
       true},
      {"large frame after the trailer", gif([](Bytes& g) { AddGifFrame(g, 1, 1); g.push_back(';'); AddGifFrame(g, 20000, 20000); }),
       false},
      {"frame cut short", gif([](Bytes& g) { g.insert(g.end(), {',', 0, 0, 0}); }), false},
  };
  for (const LayoutCase& c : cases) EXPECT_EQ(DeclaredLayoutIsSound(ReaderOf(c.file)), !c.unsound) << c.name;

  // 600 x 600 is 360000 pixels, within the default limit but above the 262144 of 1 << 18.
  Bytes medium = GifStart(1, 1);
  AddGifFrame(medium, 600, 600);
  EXPECT_TRUE(DeclaredLayoutIsSound(ReaderOf(medium)));
  EXPECT_FALSE(DeclaredLayoutIsSound(ReaderOf(medium), 1 << 18)) << "a smaller limit of pixels";
}

TEST(DeclaredLayout, OtherFilesAreSound) {
  const LayoutCase cases[] = {
      {"PNG", PngStart(100000, 100000), false},
      {"empty", {}, false},
      {"GIF8 alone", {'G', 'I', 'F', '8'}, false},
  };
  for (const LayoutCase& c : cases) EXPECT_EQ(DeclaredLayoutIsSound(ReaderOf(c.file)), !c.unsound) << c.name;
}

}  // namespace
