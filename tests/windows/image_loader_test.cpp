// LoadImageFile under Wine: recognition by content, the system bitmap and icon
// loaders, the decoders, and the failures that must leave the slot empty.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/decoder_registry.h"
#include "imaging/drawing.h"
#include "imaging/image_loader.h"
#include "tests/native/decoder_test_support.h"

namespace {

constexpr int kSlot = 6;

// Appends the low `bytes` bytes of the value, least significant first: 40 in 4 bytes becomes 28 00
// 00 00 in hex.
void PutLittleEndian(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The colors a test picture is made of, all exact at every depth used.
const Rgb kColors[] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// Each row starts two colors further on, so with five colors (1, 1) gives index 3, green, and rows
// in the wrong order show up. With two colors the row term drops out and all rows are alike.
Rgb ColorAt(std::uint32_t x, std::uint32_t y, int count) { return kColors[(x + 2 * y) % count]; }

// A BITMAPINFOHEADER and its pixels for `depth` bits, bottom-up; the color
// count `count` of kColors is used (a palette for depths up to 8).
// `height_factor` 2 gives the doubled height that icon images declare.
Bytes DibOf(std::uint32_t width, std::uint32_t height, int depth, int count, int height_factor = 1) {
  Bytes dib;
  // The palette has its full size for the depth, as the header's zero color count demands; entries
  // past `count` are black.
  const std::uint32_t palette = depth <= 8 ? 1u << depth : 0;
  PutLittleEndian(dib, 40, 4);
  PutLittleEndian(dib, width, 4);
  // A positive height declares the rows bottom-up, which is why the loop below writes the last
  // picture row first.
  PutLittleEndian(dib, height * height_factor, 4);
  PutLittleEndian(dib, 1, 2);
  PutLittleEndian(dib, depth, 2);
  PutLittleEndian(dib, 0, 4);  // BI_RGB
  for (int i = 0; i < 5; ++i) PutLittleEndian(dib, 0, 4);
  for (std::uint32_t i = 0; i < palette; ++i) {
    const Rgb c = i < static_cast<std::uint32_t>(count) ? kColors[i] : Rgb{};
    dib.insert(dib.end(), {c.b, c.g, c.r, 0});
  }
  // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, which take 4 units or
  // 16 bytes.
  const std::size_t stride = (width * depth + 31) / 32 * 4;
  for (std::uint32_t row = 0; row < height; ++row) {
    const std::uint32_t y = height - 1 - row;
    Bytes line(stride, 0);
    for (std::uint32_t x = 0; x < width; ++x) {
      const Rgb c = ColorAt(x, y, count);
      const std::uint32_t index = (x + 2 * y) % count;
      switch (depth) {
        case 1: case 4: case 8:
          // The leftmost pixel takes the highest bits of its byte. At 4 bits, x = 0 shifts by 4
          // and x = 1 by 0, both in byte 0. The OR relies on the line starting out zeroed.
          line[x * depth / 8] |= static_cast<std::uint8_t>(index << (8 - depth - x * depth % 8));
          break;
        case 16: {
          // Five bits per channel with red on top: pure red becomes 31 << 10, or 0x7C00, stored
          // low byte first.
          const std::uint32_t v = (c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3;
          line[x * 2] = static_cast<std::uint8_t>(v);
          line[x * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
          break;
        }
        default:
          // Serves 24 and 32 bits alike, in the order blue, green, red; at 32 bits the fourth byte
          // stays 0.
          line[x * depth / 8] = c.b;
          line[x * depth / 8 + 1] = c.g;
          line[x * depth / 8 + 2] = c.r;
          break;
      }
    }
    dib.insert(dib.end(), line.begin(), line.end());
  }
  return dib;
}

Bytes BitmapFile(std::uint32_t width, std::uint32_t height, int depth, int count) {
  const Bytes dib = DibOf(width, height, depth, count);
  // Four bytes for each of the 2^depth entries. At 8 bits that is 1024, so the pixel offset
  // written below is 14 + 40 + 1024 = 1078.
  const std::uint32_t palette_bytes = depth <= 8 ? 4u << depth : 0;
  Bytes file = {'B', 'M'};
  PutLittleEndian(file, static_cast<std::uint32_t>(14 + dib.size()), 4);
  PutLittleEndian(file, 0, 4);
  PutLittleEndian(file, 14 + 40 + palette_bytes, 4);
  file.insert(file.end(), dib.begin(), dib.end());
  return file;
}

// An icon file holding one image with an all-opaque mask.
Bytes IconFile(std::uint32_t size, int depth, int count) {
  // The declared height counts the color rows and the mask rows together, hence the factor 2,
  // though only `size` color rows are written here.
  Bytes image = DibOf(size, size, depth, count, 2);
  // The mask has one bit per pixel in rows padded to 4 bytes: a side of 48 needs 8 bytes a row,
  // 384 in all.
  image.insert(image.end(), (size + 31) / 32 * 4 * size, 0);  // AND mask: every pixel opaque
  Bytes file;
  PutLittleEndian(file, 0, 2);
  PutLittleEndian(file, 1, 2);  // icon
  PutLittleEndian(file, 1, 2);  // one image
  file.push_back(static_cast<std::uint8_t>(size));
  file.push_back(static_cast<std::uint8_t>(size));
  // At 8 bits the 256 colors do not fit the byte and wrap to 0, which is how the icon format
  // writes 256 or more.
  file.push_back(static_cast<std::uint8_t>(depth <= 8 ? 1u << depth : 0));
  file.push_back(0);
  PutLittleEndian(file, 1, 2);
  PutLittleEndian(file, depth, 2);
  PutLittleEndian(file, static_cast<std::uint32_t>(image.size()), 4);
  // The image data follows the 6-byte header and the single 16-byte directory entry.
  PutLittleEndian(file, 6 + 16, 4);
  file.insert(file.end(), image.begin(), image.end());
  return file;
}

Bytes SmallPng() { return EncodePng(MakeVariedPng(7, 5, 2 /* RGB */, 8, false, 21)); }

// Returns the whole slot as one list, top row first, the order in which the tests build their
// expected pixels. A failed read is reported here, yet the function still returns what it has.
std::vector<Rgb> SlotPixels(int slot) {
  std::vector<ColorRef> colors;
  EXPECT_TRUE(ReadImageRows(slot, 0, ImageSlotRecord(slot).height, colors));
  std::vector<Rgb> pixels;
  for (const ColorRef c : colors) {
    pixels.push_back(Rgb{static_cast<std::uint8_t>(RedOf(c)), static_cast<std::uint8_t>(GreenOf(c)),
                         static_cast<std::uint8_t>(BlueOf(c))});
  }
  return pixels;
}

int ScreenDepth() {
  HDC screen = GetDC(nullptr);
  const int depth = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  return depth;
}

// GetIconInfo fails for a handle that is not an icon or cursor, which gives the answer. On success
// it hands over new bitmaps that the caller must delete, or each check would leak them.
bool IsIcon(ImageHandle handle) {
  ICONINFO info{};
  if (!GetIconInfo(static_cast<HICON>(handle), &info)) return false;
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  return true;
}

// A decoder placed before the real ones that only notes that it was asked.
int spy_probes = 0;
// Answering false declines the file, so the load goes on as if no decoder knew it, and the count
// tells how often it was asked.
bool SpyProbe(std::FILE*, const DecodeReduction&) {
  ++spy_probes;
  return false;
}
// The other entries can be null because the probe never claims a file.
const ImageDecoder kSpy{SpyProbe, nullptr, nullptr, nullptr, nullptr, nullptr};

class ImageLoaderTest : public testing::Test {
 protected:
  void SetUp() override { RegisterStandardDecoders(); }
  // Slots and the decoder list outlive a test, so both are cleared here; otherwise the spy or a
  // leftover picture could reach the next test.
  void TearDown() override {
    ReleaseImage(kSlot);
    ResetImageDecoders();
  }
  std::string File(const std::string& name, const Bytes& bytes) { return scratch_.Write(name, bytes); }
  // A picture in the slot, so a failing load has something to clear.
  void FillSlot() { ASSERT_NE(LoadImageFile(kSlot, File("filler.png", SmallPng()).c_str()), nullptr); }

  ScratchDirectory scratch_;
};

TEST_F(ImageLoaderTest, BitmapFilesOfEveryDepthLoadThroughTheSystemLoader) {
  // Loaded without flags, a 1-bit file whose palette is black then white
  // becomes a monochrome bitmap; every other file a bitmap of the screen's depth.
  struct Case {
    int depth;
    int colors;
    int slot_depth;
  };
  const int screen = ScreenDepth();
  // One bit holds only two palette entries, so the first case uses two colors where the others use
  // all five.
  const Case cases[] = {{1, 2, 1}, {4, 5, screen}, {8, 5, screen}, {16, 5, screen}, {24, 5, screen}, {32, 5, screen}};
  for (const Case c : cases) {
    SCOPED_TRACE("depth " + std::to_string(c.depth));
    const std::string path = File("depth" + std::to_string(c.depth) + ".bmp", BitmapFile(5, 3, c.depth, c.colors));
    const ImageHandle handle = LoadImageFile(kSlot, path.c_str());
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GetObjectType(handle), static_cast<DWORD>(OBJ_BITMAP));
    EXPECT_EQ(CurrentImageWidth(), 5);
    EXPECT_EQ(CurrentImageHeight(), 3);
    EXPECT_EQ(ImageSlotRecord(kSlot).depth, c.slot_depth);
    // Built row by row from the top with the same color rule as the file, so a flipped or badly
    // padded load differs from it.
    std::vector<Rgb> expected;
    for (std::uint32_t y = 0; y < 3; ++y)
      for (std::uint32_t x = 0; x < 5; ++x) expected.push_back(ColorAt(x, y, c.colors));
    EXPECT_EQ(SlotPixels(kSlot), expected);
  }
}

TEST_F(ImageLoaderTest, IconFilesLoadAsIconsOfTheirImageSize) {
  struct Case {
    const char* name;
    std::uint32_t size;
    int depth;
    int colors;
  };
  // The sides differ between the cases, so an icon scaled to one standard size would fail the
  // width and height checks.
  const Case cases[] = {{"48 x 48, 32 bits", 48, 32, 5}, {"16 x 16, 8 bits", 16, 8, 5},
                        {"32 x 32, monochrome", 32, 1, 2}};
  for (const Case& c : cases) {
    const std::string path = File("icon.ico", IconFile(c.size, c.depth, c.colors));
    const ImageHandle handle = LoadImageFile(kSlot, path.c_str());
    ASSERT_NE(handle, nullptr) << c.name;
    EXPECT_TRUE(IsIcon(handle)) << c.name;
    EXPECT_EQ(CurrentImageWidth(), static_cast<int>(c.size)) << c.name;
    EXPECT_EQ(CurrentImageHeight(), static_cast<int>(c.size)) << c.name;
  }
}

// PNG and JPEG bytes are stored under names with wrong extensions, and the last load gives a
// bitmap a .png name. Comparing the pixels, not just the sizes, proves that the right decoder ran.
TEST_F(ImageLoaderTest, ContentNotNameDecidesHowAFileLoads) {
  const PngPicture png_picture = MakeVariedPng(7, 5, 2, 8, false, 21);
  const Bytes png = EncodePng(png_picture);
  const Bytes jpeg = EncodeJpeg(MakeVariedJpeg(9, 6, 3, 4));
  const ReferenceDecode reference = DecodeJpegReference(jpeg);
  std::vector<Rgb> jpeg_pixels;
  // The reference decoder's samples are taken three at a time, as red, green and blue of one
  // pixel.
  for (std::size_t i = 0; i < reference.samples.size(); i += 3) {
    jpeg_pixels.push_back(Rgb{reference.samples[i], reference.samples[i + 1], reference.samples[i + 2]});
  }
  struct Case {
    const char* name;
    // A reference, so the byte vectors must outlive the table; here both are locals of the test.
    const Bytes& bytes;
    int width, height;
    std::vector<Rgb> pixels;
  };
  const Case cases[] = {
      {"png.jpg", png, 7, 5, ExpectedPngPixels(png_picture)},
      {"png.bmp", png, 7, 5, ExpectedPngPixels(png_picture)},
      {"png.ico", png, 7, 5, ExpectedPngPixels(png_picture)},
      {"jpeg.png", jpeg, 9, 6, jpeg_pixels},
      {"jpeg.txt", jpeg, 9, 6, jpeg_pixels},
  };
  for (const Case& c : cases) {
    ASSERT_NE(LoadImageFile(kSlot, File(c.name, c.bytes).c_str()), nullptr) << c.name;
    EXPECT_EQ(GetObjectType(ImageSlotRecord(kSlot).handle), static_cast<DWORD>(OBJ_BITMAP)) << c.name;
    EXPECT_EQ(CurrentImageWidth(), c.width) << c.name;
    EXPECT_EQ(CurrentImageHeight(), c.height) << c.name;
    EXPECT_EQ(SlotPixels(kSlot), c.pixels) << c.name;
  }
  const std::string bitmap = File("bitmap.png", BitmapFile(5, 3, 24, 5));
  ASSERT_NE(LoadImageFile(kSlot, bitmap.c_str()), nullptr);
  EXPECT_EQ(CurrentImageWidth(), 5);
}

TEST_F(ImageLoaderTest, OnlyFilesNeitherBitmapNorIconReachTheDecoders) {
  ResetImageDecoders();
  RegisterImageDecoder(kSpy);
  RegisterStandardDecoders();  // empties the list again
  ResetImageDecoders();
  RegisterImageDecoder(kSpy);
  // The counter is a global, so it starts from zero just before the loads that are counted.
  spy_probes = 0;

  Bytes refused_bitmap = BitmapFile(5, 3, 24, 5);
  // Byte 14 is the first after the file header, the low byte of the info header's size, which was
  // 40. The "BM" signature stays intact, so the file is still recognised as a bitmap.
  refused_bitmap[14] = 99;  // a header size the system loader does not know
  EXPECT_EQ(LoadImageFile(kSlot, File("refused.bmp", refused_bitmap).c_str()), nullptr);
  EXPECT_EQ(LoadImageFile(kSlot, File("bm.txt", Bytes{'B', 'M'}).c_str()), nullptr);
  EXPECT_EQ(spy_probes, 0) << "a \"BM\" file goes to the bitmap loader only";

  EXPECT_NE(LoadImageFile(kSlot, File("icon.ico", IconFile(16, 32, 5)).c_str()), nullptr);
  EXPECT_EQ(spy_probes, 0) << "an icon never reaches the decoders";

  // These bytes match neither signature, so the spy, the one decoder registered, is asked exactly
  // once, and its refusal makes the load fail.
  EXPECT_EQ(LoadImageFile(kSlot, File("other.dat", Bytes{'x', 'y', 'z'}).c_str()), nullptr);
  EXPECT_EQ(spy_probes, 1);
}

// Rewrites the sides in the header chunk of a valid 7 x 5 PNG. The chunk starts at byte 8, after
// the signature; its length and type take 8 more, so width is at 16 and height at 20. The checksum
// is renewed so that a refusal comes from the size and not from a damaged chunk.
Bytes PngDeclaring(std::uint32_t width, std::uint32_t height) {
  Bytes file = SmallPng();
  WriteBigEndian32(file, 16, width);
  WriteBigEndian32(file, 20, height);
  FixPngChunkCrc(file, 8);
  return file;
}

// A tiny bitmap file whose header declares the sides.
Bytes BitmapDeclaring(std::uint32_t width, std::uint32_t height) {
  Bytes file = BitmapFile(5, 3, 24, 5);
  // Width is at byte 18, after the 14-byte file header and the 4-byte size field, and height
  // follows at 22. The pixel data remains that of a 5 x 3 picture.
  for (int i = 0; i < 4; ++i) {
    file[18 + i] = static_cast<std::uint8_t>(width >> (8 * i));
    file[22 + i] = static_cast<std::uint8_t>(height >> (8 * i));
  }
  return file;
}

// An icon file whose one image is a PNG declaring the sides.
Bytes IconWithPngDeclaring(std::uint32_t width, std::uint32_t height) {
  const Bytes png = PngDeclaring(width, height);
  Bytes file;
  PutLittleEndian(file, 0, 2);
  PutLittleEndian(file, 1, 2);  // icon
  PutLittleEndian(file, 1, 2);  // one image
  // Width, height, color count and a reserved byte. A side of 0 stands for 256 in this format, so
  // the huge size is declared only inside the PNG.
  file.insert(file.end(), {0, 0, 0, 0});
  PutLittleEndian(file, 1, 2);
  PutLittleEndian(file, 32, 2);
  PutLittleEndian(file, static_cast<std::uint32_t>(png.size()), 4);
  PutLittleEndian(file, 6 + 16, 4);
  file.insert(file.end(), png.begin(), png.end());
  return file;
}

TEST_F(ImageLoaderTest, FailedLoadsLeaveTheSlotEmptyAndTheFileFree) {
  Bytes damaged_header = SmallPng();
  // Byte 20 is the top byte of the height, so 5 turns into 0x40000005. The checksum is left as it
  // was and no longer matches.
  damaged_header[20] ^= 0x40;
  Bytes wide_jpeg = EncodeJpeg(MakeVariedJpeg(16, 10, 3, 6));
  // From the FF of the marker come the marker code, two length bytes, the precision and two height
  // bytes, so the width is at 7 and 8, high byte first. 40000 is 0x9C40, written as 9C 40.
  const std::size_t sof = FindJpegMarker(wide_jpeg, 0xC0);
  wide_jpeg[sof + 7] = 40000 >> 8;
  wide_jpeg[sof + 8] = 40000 & 0xFF;
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"empty file", {}},
      {"one byte B", {'B'}},
      {"text file named .png", {'h', 'e', 'l', 'l', 'o', '\n'}},
      {"damaged PNG header", damaged_header},
      {"JPEG of only FF D8", {0xFF, 0xD8}},
      {"PNG 32768 x 1", PngDeclaring(32768, 1)},
      {"PNG declaring 100000 x 100000", PngDeclaring(100000, 100000)},
      {"JPEG declaring 40000 x 10", wide_jpeg},
      // The system loaders would allocate gigabytes for these, or crash.
      {"bitmap file declaring 20000 x 15000", BitmapDeclaring(20000, 15000)},
      {"bitmap file declaring 100000 x 100000", BitmapDeclaring(100000, 100000)},
      {"icon whose PNG image declares 100000 x 100000", IconWithPngDeclaring(100000, 100000)},
      {"icon whose PNG image declares 20000 x 15000", IconWithPngDeclaring(20000, 15000)},
  };
  for (const Case& c : cases) {
    // The slot is filled before each case, so that an empty slot afterwards is the work of the
    // failed load and not of the case before.
    FillSlot();
    const std::string path = File("bad.png", c.bytes);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LoadImageFile(kSlot, path.c_str()), nullptr) << c.name;
    // The time limit catches a loader that works through the declared size before it gives up.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
    EXPECT_FALSE(HasImage(kSlot)) << c.name;
    EXPECT_EQ(CurrentImageWidth(), 0) << c.name << ": the slot is still the current one";
    // Deleting also frees the name, as every case writes to the same path.
    EXPECT_TRUE(DeleteFileA(path.c_str())) << c.name << ": the file is still open";
  }
  // The last two paths have no file content to judge: one does not exist and the other is a
  // directory. Both must still clear the slot.
  FillSlot();
  EXPECT_EQ(LoadImageFile(kSlot, (scratch_.path() / "missing.png").string().c_str()), nullptr);
  EXPECT_FALSE(HasImage(kSlot));
  FillSlot();
  EXPECT_EQ(LoadImageFile(kSlot, scratch_.path().string().c_str()), nullptr) << "a directory";
  EXPECT_FALSE(HasImage(kSlot));
}

TEST_F(ImageLoaderTest, FileHeldOpenByAnotherHandleCannotBeLoaded) {
  const std::string path = File("held.png", SmallPng());
  // The first holder shares nothing. The second shares reading and writing, which would let in a
  // reader that shares as well, so the load must fail because the loader wants the file to itself.
  for (const DWORD sharing : {DWORD{0}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    FillSlot();
    EXPECT_EQ(LoadImageFile(kSlot, path.c_str()), nullptr) << "sharing " << sharing;
    EXPECT_FALSE(HasImage(kSlot));
    CloseHandle(held);
  }
  EXPECT_NE(LoadImageFile(kSlot, path.c_str()), nullptr) << "loads once the file is free";
}

TEST_F(ImageLoaderTest, DecodedPicturesOfEdgeSizesLoad) {
  struct Case {
    std::uint32_t width, height;
  };
  // 32767 is the longest side tried here that must load; the failure test expects a width of 32768
  // to be refused. The other cases cover a single pixel, a single row and a single column.
  for (const Case c : {Case{1, 1}, Case{8, 1}, Case{32767, 1}, Case{1, 300}}) {
    const PngPicture picture = MakeVariedPng(c.width, c.height, 2, 8, false, c.width);
    ASSERT_NE(LoadImageFile(kSlot, File("edge.png", EncodePng(picture)).c_str()), nullptr) << c.width;
    EXPECT_EQ(CurrentImageWidth(), static_cast<int>(c.width));
    EXPECT_EQ(CurrentImageHeight(), static_cast<int>(c.height));
    EXPECT_EQ(SlotPixels(kSlot), ExpectedPngPixels(picture)) << c.width << " x " << c.height;
  }
}

TEST_F(ImageLoaderTest, CutOffPngLoadsWithTheMissingRowsWhite) {
  PngPicture picture = MakeVariedPng(200, 200, 2, 8, false, 5);
  // Level 0 stores the rows uncompressed, so the place of the cut in the file tells how many rows
  // survive: half the file is about 100 of the 200 rows.
  picture.compression_level = 0;
  Bytes file = EncodePng(picture);
  file.resize(file.size() / 2);
  ASSERT_NE(LoadImageFile(kSlot, File("cut.png", file).c_str()), nullptr) << "the load succeeds";
  const std::vector<Rgb> pixels = SlotPixels(kSlot);
  const std::vector<Rgb> expected = ExpectedPngPixels(picture);
  // Rows 0 to 59 must be intact and rows 120 to 199 white. The rows between are left unchecked,
  // since the exact row of the cut depends on the headers and chunk layout.
  EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 60 * 200, pixels.begin()));
  EXPECT_TRUE(std::all_of(pixels.begin() + 120 * 200, pixels.end(), [](const Rgb& p) { return p == Rgb{255, 255, 255}; }));
}

// The loader takes the rows band by band; the bitmap must hold what decoding
// into one whole buffer gives, for damaged files too.
TEST_F(ImageLoaderTest, BandedLoadHoldsWhatAWholeDecodeGives) {
  // Stored uncompressed, so that cutting the file to two thirds loses a predictable share of the
  // rows. The interlaced picture is different: its passes are spread over the whole height, so a
  // cut leaves gaps everywhere and not just at the bottom.
  PngPicture plain = MakeVariedPng(150, 103, 2, 8, false, 6);
  plain.compression_level = 0;
  PngPicture interlaced = MakeVariedPng(97, 70, 2, 8, true, 7);
  interlaced.compression_level = 0;
  const Bytes plain_file = EncodePng(plain);
  const Bytes interlaced_file = EncodePng(interlaced);
  JpegPicture photo = MakeVariedJpeg(61, 45, 3, 8);
  const Bytes jpeg_file = EncodeJpeg(photo);
  struct Case {
    const char* name;
    Bytes file;
  };
  const Case cases[] = {
      {"plain PNG", plain_file},
      {"plain PNG cut short", Bytes(plain_file.begin(), plain_file.begin() + plain_file.size() * 2 / 3)},
      {"interlaced PNG", interlaced_file},
      {"interlaced PNG cut short", Bytes(interlaced_file.begin(), interlaced_file.begin() + interlaced_file.size() * 2 / 3)},
      {"JPEG", jpeg_file},
      {"JPEG cut short", Bytes(jpeg_file.begin(), jpeg_file.begin() + jpeg_file.size() / 2)},
  };
  for (const Case& c : cases) {
    const std::string path = File("banded", c.file);
    const std::optional<DecodedPicture> whole = DecodeFile(path);
    // Files cut short must decode too, so the comparison below also covers how the rows without
    // data are filled.
    ASSERT_TRUE(whole) << c.name;
    ASSERT_NE(LoadImageFile(kSlot, path.c_str()), nullptr) << c.name;
    EXPECT_EQ(SlotPixels(kSlot), whole->Pixels()) << c.name;
  }
}

}  // namespace
