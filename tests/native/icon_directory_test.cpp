// The image the Windows build's icon loader takes out of a directory: only
// images of exactly the first one's size compete, on the distance of their
// depth from the display's 32 bits, the first on a tie; the walk ends at an
// image whose header is not in the file.
#include "imaging/icon_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void PutLittle(Bytes& out, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// One directory entry: its sides as the directory gives them, the depth its
// image declares, and whether the image is a PNG (then the sides are the
// PNG's, and `bits` 32 means red, green, blue and alpha).
struct Image {
  int width;
  int height;
  int bits;
  bool png = false;
};

constexpr std::size_t kImageBytes = 48;
constexpr std::uint32_t kPastTheEnd = 0xFFFF;  // an offset no file here reaches

// An icon file of the images, each kImageBytes long, one after another;
// `offsets` replaces an entry's offset where it is not zero.
Bytes IconFile(const std::vector<Image>& images, const std::vector<std::uint32_t>& offsets = {}) {
  const std::size_t start = 6 + 16 * images.size();
  Bytes file(start + kImageBytes * images.size(), 0);
  PutLittle(file, 2, 1, 2);
  PutLittle(file, 4, static_cast<std::uint32_t>(images.size()), 2);
  for (std::size_t i = 0; i < images.size(); ++i) {
    const Image& image = images[i];
    const std::size_t entry = 6 + 16 * i;
    const std::size_t at = start + kImageBytes * i;
    file[entry] = static_cast<std::uint8_t>(image.width);
    file[entry + 1] = static_cast<std::uint8_t>(image.height);
    PutLittle(file, entry + 8, kImageBytes, 4);
    PutLittle(file, entry + 12, i < offsets.size() && offsets[i] ? offsets[i] : static_cast<std::uint32_t>(at), 4);
    if (image.png) {
      const Bytes start_of_png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
      std::copy(start_of_png.begin(), start_of_png.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
      for (int k = 0; k < 4; ++k) {
        file[at + 16 + k] = static_cast<std::uint8_t>(image.width >> (24 - 8 * k));
        file[at + 20 + k] = static_cast<std::uint8_t>(image.height >> (24 - 8 * k));
      }
      file[at + 24] = 8;
      file[at + 25] = image.bits == 32 ? 6 : 2;
    } else {
      PutLittle(file, at, 40, 4);
      PutLittle(file, at + 4, static_cast<std::uint32_t>(image.width), 4);
      PutLittle(file, at + 8, static_cast<std::uint32_t>(2 * image.height), 4);
      PutLittle(file, at + 14, static_cast<std::uint32_t>(image.bits), 2);
    }
  }
  return file;
}

ReadFileBytes ReaderOf(const Bytes& file) {
  return [&file](std::uint64_t offset, std::span<std::uint8_t> out) {
    if (offset > file.size() || file.size() - offset < out.size()) return false;
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    return true;
  };
}

// The index of the chosen image, by its offset; -1 for none.
int ChosenIndex(const Bytes& file) {
  const std::optional<IconEntry> entry = ChooseIconEntry(ReaderOf(file));
  if (!entry) return -1;
  const int count = file[4] | file[5] << 8;
  for (int i = 0; i < count; ++i) {
    const std::size_t at = 6 + 16 * static_cast<std::size_t>(i) + 12;
    if ((file[at] | file[at + 1] << 8 | file[at + 2] << 16 | std::uint32_t{file[at + 3]} << 24) == entry->offset) return i;
  }
  return -2;
}

TEST(IconDirectoryTest, TheFirstImagesSizeDecidesAndThenTheDepthNearestTheDisplays) {
  struct Case {
    const char* what;
    std::vector<Image> images;
    int chosen;
  };
  const Case cases[] = {
      {"one image", {{32, 32, 4}}, 0},
      {"small first: the 16 x 16 image, not the larger ones", {{16, 16, 8}, {32, 32, 32}, {48, 48, 32}}, 0},
      {"of the first size, the deepest", {{16, 16, 8}, {32, 32, 32}, {16, 16, 32}, {16, 16, 24}}, 2},
      {"large first", {{48, 48, 32}, {16, 16, 32}, {32, 32, 32}}, 0},
      {"24 bits nearer 32 than 8", {{32, 32, 4}, {32, 32, 8}, {32, 32, 24}, {32, 32, 1}}, 2},
      {"a tie: the first", {{16, 16, 24}, {16, 16, 24}}, 0},
      {"a depth past 32 counts by its distance", {{16, 16, 8}, {16, 16, 48}}, 1},
      {"both sides must agree", {{16, 32, 8}, {32, 16, 32}, {16, 16, 32}, {16, 32, 24}}, 3},
      {"256 is 0 in the directory, and stays 0", {{0, 0, 8}, {0, 0, 32}}, 1},
      {"a PNG's sides are its own", {{24, 24, 32, true}, {24, 24, 8}}, 0},
      {"a PNG of red, green and blue counts 24 bits", {{16, 16, 24, true}, {16, 16, 32}}, 1},
      {"a PNG first sets the size from its header", {{20, 20, 32, true}, {16, 16, 32}, {20, 20, 8}}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChosenIndex(IconFile(c.images)), c.chosen) << c.what;
  }
}

TEST(IconDirectoryTest, DamageEndsTheWalkOrRefusesTheFile) {
  const std::vector<Image> three = {{16, 16, 8}, {16, 16, 24}, {16, 16, 32}};
  EXPECT_EQ(ChosenIndex(IconFile(three, {0, kPastTheEnd, 0})), 0) << "the walk ends at the second image";
  EXPECT_EQ(ChosenIndex(IconFile(three, {0, 0, kPastTheEnd})), 1) << "the walk ends at the third image";
  EXPECT_EQ(ChosenIndex(IconFile(three, {kPastTheEnd})), -1) << "the first image's header is not in the file";
  EXPECT_EQ(ChosenIndex(IconFile({})), -1) << "no images";

  Bytes cut = IconFile(three);
  cut.resize(6 + 16 * 2);
  EXPECT_EQ(ChosenIndex(cut), -1) << "the directory cut short";

  Bytes header_cut = IconFile({{16, 16, 8}});
  header_cut.resize(6 + 16 + 39);
  EXPECT_EQ(ChosenIndex(header_cut), -1) << "a bitmap header one byte short";

  Bytes declared = IconFile({{16, 16, 8}});
  PutLittle(declared, 6 + 8, kImageBytes + 1, 4);
  EXPECT_EQ(ChosenIndex(declared), -1) << "the image's byte count passes the end";
  PutLittle(declared, 6 + 8, 0u - 6u - 16u, 4);
  EXPECT_EQ(ChosenIndex(declared), 0) << "offset and byte count summed in 32 bits wrap into the file";

  Bytes not_png = IconFile({{16, 16, 32, true}, {16, 16, 8}});
  not_png[6 + 32 + 12] = 'X';  // the PNG's header chunk misnamed
  EXPECT_EQ(ChosenIndex(not_png), -1) << "a PNG signature without its header chunk ends the walk at once";
}

TEST(IconDirectoryTest, ACursorFileAndAnyTypeReadAlike) {
  Bytes cursor = IconFile({{32, 32, 1}, {32, 32, 24}});
  PutLittle(cursor, 2, 2, 2);
  EXPECT_EQ(ChosenIndex(cursor), 1);
}

}  // namespace
