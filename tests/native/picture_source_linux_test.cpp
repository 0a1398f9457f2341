// The native console program's pictures: decoded straight from the file by
// the project's decoders, or through the desktop image library for bitmaps,
// icons and other formats, with the Windows build's recognition and limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "imaging/picture_source.h"
#include "tests/native/decoder_test_fixture.h"
#include "tests/native/decoder_test_support.h"

namespace {

void PutLittle(Bytes& bytes, std::size_t at, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A bottom-up 32-bit DIB of `pixels` (r, g, b, a), with the BITMAPINFOHEADER
// height doubled and an all-zero AND mask after it when it goes into an icon.
Bytes Dib32(int width, int height, const std::vector<std::array<std::uint8_t, 4>>& pixels, bool for_icon) {
  const std::size_t mask_row = ((width + 31) / 32) * 4;
  Bytes dib(40 + std::size_t(4) * width * height + (for_icon ? mask_row * height : 0), 0);
  PutLittle(dib, 0, 40, 4);
  PutLittle(dib, 4, static_cast<std::uint32_t>(width), 4);
  PutLittle(dib, 8, static_cast<std::uint32_t>(for_icon ? 2 * height : height), 4);
  PutLittle(dib, 12, 1, 2);
  PutLittle(dib, 14, 32, 2);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto& p = pixels[std::size_t(height - 1 - y) * width + x];
      const std::size_t at = 40 + (std::size_t(y) * width + x) * 4;
      dib[at] = p[2];
      dib[at + 1] = p[1];
      dib[at + 2] = p[0];
      dib[at + 3] = p[3];
    }
  }
  return dib;
}

Bytes BitmapFile(int width, int height, const std::vector<std::array<std::uint8_t, 4>>& pixels) {
  Bytes dib = Dib32(width, height, pixels, false);
  // Sized once and copied into: GCC 12's optimiser warned of a false overflow (-Warray-bounds) on an insert.
  Bytes file(14 + dib.size(), 0);
  file[0] = 'B';
  file[1] = 'M';
  PutLittle(file, 2, static_cast<std::uint32_t>(file.size()), 4);
  PutLittle(file, 10, 54, 4);
  std::copy(dib.begin(), dib.end(), file.begin() + 14);
  return file;
}

Bytes IconFile(int width, int height, const std::vector<std::array<std::uint8_t, 4>>& pixels) {
  Bytes dib = Dib32(width, height, pixels, true);
  Bytes file(22, 0);
  PutLittle(file, 2, 1, 2);   // type: icon
  PutLittle(file, 4, 1, 2);   // one image
  file[6] = static_cast<std::uint8_t>(width);
  file[7] = static_cast<std::uint8_t>(height);
  PutLittle(file, 10, 1, 2);  // planes
  PutLittle(file, 12, 32, 2); // bits per pixel
  PutLittle(file, 14, static_cast<std::uint32_t>(dib.size()), 4);
  PutLittle(file, 18, 22, 4);
  file.insert(file.end(), dib.begin(), dib.end());
  return file;
}

struct ReadPicture {
  int width = 0;
  int height = 0;
  std::vector<ColorRef> pixels;
  bool in_order = true;
};

std::optional<ReadPicture> Read(const std::string& path) {
  std::unique_ptr<PictureSource> source = OpenPicture(path);
  if (!source) return std::nullopt;
  ReadPicture picture{source->width(), source->height(), {}};
  const bool read = source->ReadRows([&](int first_row, int rows, const ColorRef* pixels) {
    picture.in_order &= first_row * picture.width == static_cast<int>(picture.pixels.size());
    picture.pixels.insert(picture.pixels.end(), pixels, pixels + std::size_t(rows) * picture.width);
  });
  if (!read) return std::nullopt;
  return picture;
}

using PictureSourceTest = DecoderTest;

TEST_F(PictureSourceTest, DecodedPicturesStreamTheRowsOfAWholeDecodeAndDamagedRowsAreWhite) {
  const Bytes png = EncodePng(MakeVariedPng(37, 41, PNG_COLOR_TYPE_RGB, 8, false, 4));
  const Bytes cut_png(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() * 6 / 10));
  const Bytes jpeg = EncodeJpeg(MakeVariedJpeg(50, 33, 3, 2));
  for (const auto& [name, file] : {std::pair{"picture.png", png}, {"cut.png", cut_png}, {"photo.jpg", jpeg}}) {
    const std::string path = scratch_.Write(name, file);
    const std::optional<DecodedPicture> whole = DecodeFile(path);
    ASSERT_TRUE(whole) << name;
    const std::optional<ReadPicture> read = Read(path);
    ASSERT_TRUE(read) << name;
    ASSERT_EQ(read->width, static_cast<int>(whole->width)) << name;
    ASSERT_EQ(read->height, static_cast<int>(whole->height)) << name;
    EXPECT_TRUE(read->in_order) << name;
    for (std::uint32_t y = 0; y < whole->height; ++y) {
      for (std::uint32_t x = 0; x < whole->width; ++x) {
        const Rgb p = whole->At(x, y);
        ASSERT_EQ(read->pixels[std::size_t(y) * whole->width + x], MakeColor(p.r, p.g, p.b))
            << name << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(PictureSourceTest, BitmapsIgnoreTheirFourthByteAndIconsAreDrawnOnWhite) {
  const std::vector<std::array<std::uint8_t, 4>> pixels = {
      {10, 20, 30, 255}, {200, 100, 0, 0}, {255, 0, 0, 128}, {0, 0, 0, 255}, {40, 80, 120, 64}, {1, 2, 3, 255}};
  const std::optional<ReadPicture> bitmap = Read(scratch_.Write("p.bmp", BitmapFile(3, 2, pixels)));
  const std::optional<ReadPicture> icon = Read(scratch_.Write("p.ico", IconFile(3, 2, pixels)));
  ASSERT_TRUE(bitmap);
  ASSERT_TRUE(icon);
  ASSERT_EQ(bitmap->pixels.size(), pixels.size());
  ASSERT_EQ(icon->pixels.size(), pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const auto [r, g, b, a] = pixels[i];
    EXPECT_EQ(bitmap->pixels[i], MakeColor(r, g, b)) << "bitmap pixel " << i;
    const auto on_white = [a = a](unsigned c) { return (c * a + 255u * (255u - a) + 127u) / 255u; };
    EXPECT_EQ(icon->pixels[i], MakeColor(on_white(r), on_white(g), on_white(b))) << "icon pixel " << i;
  }
}

// One picture of five colors in every lossless format the desktop library
// reads natively (tests/data/formats: made with ImageMagick, the TGA with
// netpbm's ppmtotga, since ImageMagick 6 stores a TGA's rows top first under a
// bottom-left origin, which netpbm and the library read upside down): each
// gives the pixels the project's PNG decoder gives.
TEST_F(PictureSourceTest, OtherFormatsGiveThePixelsOfTheSamePicture) {
  const std::string folder = std::string(GW_TEST_DATA_DIR) + "/formats/";
  const std::optional<ReadPicture> png = Read(folder + "picture.png");
  ASSERT_TRUE(png);
  ASSERT_EQ(png->width, 13);
  ASSERT_EQ(png->height, 9);
  for (const char* name : {"picture.gif", "picture.tif", "picture.ppm", "picture.tga", "picture.webp"}) {
    const std::optional<ReadPicture> read = Read(folder + name);
    ASSERT_TRUE(read) << name << " was not read (for WebP: the webp-pixbuf-loader package)";
    EXPECT_EQ(read->width, png->width) << name;
    EXPECT_EQ(read->height, png->height) << name;
    EXPECT_TRUE(read->pixels == png->pixels) << name;
  }
}

TEST_F(PictureSourceTest, WhatCannotBeLoadedGivesNoPicture) {
  Bytes huge_bitmap = BitmapFile(1, 1, {{0, 0, 0, 255}});
  PutLittle(huge_bitmap, 18, 20000, 4);
  PutLittle(huge_bitmap, 22, 15000, 4);
  const Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  const Bytes bm_rubbish = {'B', 'M', 1, 2, 3};
  EXPECT_FALSE(Read(scratch_.Write("huge.bmp", huge_bitmap))) << "a bitmap declaring 20000 x 15000";
  // Found by fuzzing: the library reads a header of the size the field says.
  Bytes header_of_3_gb = BitmapFile(1, 1, {{0, 0, 0, 255}});
  PutLittle(header_of_3_gb, 14, 0xB7B7B7B7u, 4);
  EXPECT_FALSE(Read(scratch_.Write("header.bmp", header_of_3_gb))) << "a bitmap header declaring 3 GB";
  EXPECT_FALSE(Read(scratch_.Write("text.png", text))) << "text";
  EXPECT_FALSE(Read(scratch_.Write("rubbish.bmp", bm_rubbish))) << "BM then rubbish";
  EXPECT_FALSE(Read(scratch_.Write("empty.jpg", {}))) << "an empty file";
  EXPECT_FALSE(Read((scratch_.path() / "missing.png").string())) << "a missing file";
  EXPECT_FALSE(Read(scratch_.path().string())) << "a directory";
}

}  // namespace
