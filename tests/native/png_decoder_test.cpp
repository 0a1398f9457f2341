#include <png.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

#include "imaging/decoder_registry.h"
#include "imaging/pixel_buffer.h"
#include "tests/native/decoder_test_fixture.h"
#include "tests/native/decoder_test_support.h"

namespace {

class PngDecoderTest : public DecoderTest {
 protected:
  PngDecoderTest() : DecoderTest("picture.png") {}
};

// Compares the whole stride, padding included, with the buffer's first fill. A decoded row whose
// pixels all had that value would pass as well, so use it with pictures of varied colors.
bool RowIsUntouched(const DecodedPicture& picture, std::uint32_t y) {
  const std::uint8_t* row = picture.bytes.data() + y * picture.stride;
  return std::all_of(row, row + picture.stride, [](std::uint8_t b) { return b == kUndecodedByte; });
}

// The bytes after 3 x width in every row, and the spare row, are never written.
void ExpectPaddingUntouched(const DecodedPicture& picture) {
  // Runs one past the last row on purpose: row `height` is the spare one, checked from byte 0,
  // while picture rows are checked from the end of their pixels.
  for (std::uint32_t y = 0; y <= picture.height; ++y) {
    const std::uint8_t* row = picture.bytes.data() + y * picture.stride;
    const std::size_t first = y == picture.height ? 0 : picture.width * 3u;
    for (std::size_t i = first; i < picture.stride; ++i) {
      ASSERT_EQ(row[i], kUndecodedByte) << "row " << y << " byte " << i;
    }
  }
}

// Adds transparency in the form the color type allows. Types with an alpha channel fall to the
// default and stay as they are.
void AddTransparency(PngPicture& picture) {
  switch (picture.color_type) {
    case PNG_COLOR_TYPE_PALETTE:
      for (std::size_t i = 0; i < picture.palette.size(); ++i) {
        // Entries 0 to 5 get alpha 0, 254, 253, 0, 251, 250, so fully and partly transparent
        // colors both occur.
        picture.palette_alpha.push_back(static_cast<std::uint8_t>(i % 3 == 0 ? 0 : 255 - i % 256));
      }
      break;
    case PNG_COLOR_TYPE_GRAY:
      // Taking the first pixel's own value makes sure at least one pixel matches the transparent
      // color.
      picture.transparent_grey = picture.samples[0];
      break;
    case PNG_COLOR_TYPE_RGB:
      // The shift is 0 at depth 8 and 8 at depth 16, where it keeps the high byte: 0xAB12 gives
      // 0xAB.
      picture.transparent_rgb = Rgb{static_cast<std::uint8_t>(picture.samples[0] >> (picture.bit_depth - 8)),
                                    static_cast<std::uint8_t>(picture.samples[1] >> (picture.bit_depth - 8)),
                                    static_cast<std::uint8_t>(picture.samples[2] >> (picture.bit_depth - 8))};
      break;
    default:
      break;
  }
}

struct PngFormat {
  const char* name;
  int color_type;
  int bit_depth;
};

const PngFormat kFormats[] = {
    {"grey 1", PNG_COLOR_TYPE_GRAY, 1},          {"grey 2", PNG_COLOR_TYPE_GRAY, 2},
    {"grey 4", PNG_COLOR_TYPE_GRAY, 4},          {"grey 8", PNG_COLOR_TYPE_GRAY, 8},
    {"grey 16", PNG_COLOR_TYPE_GRAY, 16},        {"rgb 8", PNG_COLOR_TYPE_RGB, 8},
    {"rgb 16", PNG_COLOR_TYPE_RGB, 16},          {"palette 1", PNG_COLOR_TYPE_PALETTE, 1},
    {"palette 2", PNG_COLOR_TYPE_PALETTE, 2},    {"palette 4", PNG_COLOR_TYPE_PALETTE, 4},
    {"palette 8", PNG_COLOR_TYPE_PALETTE, 8},    {"grey+alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
    {"grey+alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16}, {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
    {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
};

TEST_F(PngDecoderTest, EveryColorTypeBitDepthInterlaceAndTransparencyGivesTheStoredColors) {
  struct Size {
    std::uint32_t width, height;
  };
  // Counts up for every picture, so each has its own samples and a failing one comes out the same
  // on the next run.
  unsigned seed = 1;
  for (const PngFormat& format : kFormats) {
    // At 1 bit, 13 pixels end partway through a byte. Interlaced, a 1 x 1 picture has pixels in
    // only the first of the seven passes, so the empty ones are covered too.
    for (const Size size : {Size{13, 11}, Size{1, 1}, Size{3, 9}}) {
      for (const bool interlaced : {false, true}) {
        for (const bool transparency : {false, true}) {
          // PNG does not allow a tRNS chunk in color types that already have an alpha channel.
          if (transparency && (format.color_type & PNG_COLOR_MASK_ALPHA)) continue;
          const std::string name = std::string(format.name) + (interlaced ? " interlaced" : "") +
                                   (transparency ? " tRNS " : " ") + std::to_string(size.width) + "x" +
                                   std::to_string(size.height);
          SCOPED_TRACE(name);
          PngPicture picture =
              MakeVariedPng(size.width, size.height, format.color_type, format.bit_depth, interlaced, seed++);
          if (transparency) AddTransparency(picture);
          const std::optional<DecodedPicture> decoded = Decode(EncodePng(picture));
          ASSERT_TRUE(decoded);
          ASSERT_EQ(decoded->width, size.width);
          ASSERT_EQ(decoded->height, size.height);
          EXPECT_EQ(decoded->Pixels(), ExpectedPngPixels(picture));
          ExpectPaddingUntouched(*decoded);
        }
      }
    }
  }
}

TEST_F(PngDecoderTest, LowDepthGreyWidensByBitReplication) {
  struct Case {
    int bit_depth;
    std::vector<std::uint8_t> levels;
  };
  // Repeating the bits fills the byte: the 2-bit sample 01 becomes 01010101, which is 85, and the
  // 4-bit sample 3 becomes 0x33, which is 51.
  const Case cases[] = {{1, {0, 255}}, {2, {0, 85, 170, 255}}, {4, {0, 17, 34, 51, 68, 85, 102, 119, 136, 153, 170,
                                                                     187, 204, 221, 238, 255}}};
  for (const Case& c : cases) {
    PngPicture picture;
    picture.width = static_cast<std::uint32_t>(c.levels.size());
    picture.bit_depth = c.bit_depth;
    // Each sample equals its column, so column x must show levels[x].
    for (std::uint16_t s = 0; s < c.levels.size(); ++s) picture.samples.push_back(s);
    const std::optional<DecodedPicture> decoded = Decode(EncodePng(picture));
    ASSERT_TRUE(decoded) << c.bit_depth;
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      const std::uint8_t g = c.levels[x];
      EXPECT_EQ(decoded->At(x, 0), (Rgb{g, g, g})) << "depth " << c.bit_depth << " sample " << x;
    }
  }
}

TEST_F(PngDecoderTest, SixteenBitPicturesThatDifferOnlyInLowBytesLoadAlike) {
  PngPicture high = MakeVariedPng(9, 7, PNG_COLOR_TYPE_RGB_ALPHA, 16, false, 77);
  PngPicture low = high;
  // Flips every low-byte bit, alpha included: 0x12FF becomes 0x1200. Rounding to the nearest 8-bit
  // value would give 19 and 18; dropping the low byte gives 18 for both.
  for (std::uint16_t& sample : low.samples) sample = static_cast<std::uint16_t>(sample ^ 0x00FF);
  const std::optional<DecodedPicture> a = Decode(EncodePng(high), "a.png");
  const std::optional<DecodedPicture> b = Decode(EncodePng(low), "b.png");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Pixels(), b->Pixels());
  EXPECT_EQ(a->Pixels(), ExpectedPngPixels(high));
}

TEST_F(PngDecoderTest, TransparentPixelsShowTheirStoredColor) {
  // Both values are needed: blending fully transparent pixels onto black would still pass for 0,
  // and onto white for 255.
  for (const std::uint16_t stored : {std::uint16_t{0}, std::uint16_t{255}}) {
    PngPicture picture;
    picture.width = 4;
    picture.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
    // Filled in place: GCC 12's optimiser warned of a false overflow (-Wstringop-overflow) on inserts.
    picture.samples.assign(16, stored);
    // Every fourth sample is alpha; zero makes all four pixels fully transparent.
    for (int i = 0; i < 4; ++i) picture.samples[4 * i + 3] = 0;
    const std::optional<DecodedPicture> decoded = Decode(EncodePng(picture));
    ASSERT_TRUE(decoded);
    const std::uint8_t v = static_cast<std::uint8_t>(stored);
    EXPECT_EQ(decoded->Pixels(), std::vector<Rgb>(4, Rgb{v, v, v})) << "stored " << stored;
  }
}

// A picture spread over several image data chunks, stored without compression
// so a cut maps to a known row.
PngPicture LargeUncompressedPicture() {
  PngPicture picture = MakeVariedPng(200, 200, PNG_COLOR_TYPE_RGB, 8, false, 5);
  // Without compression a row takes 601 bytes, a filter byte and 200 x 3 samples, so a position in
  // the file gives its row.
  picture.compression_level = 0;
  return picture;
}

TEST_F(PngDecoderTest, FileCutInItsImageDataLoadsTheRowsBeforeTheCut) {
  const PngPicture picture = LargeUncompressedPicture();
  Bytes file = EncodePng(picture);
  file.resize(file.size() / 2);  // about row 100
  const std::optional<DecodedPicture> decoded = Decode(file);
  ASSERT_TRUE(decoded) << "the load succeeds";
  const std::vector<Rgb> expected = ExpectedPngPixels(picture);
  const std::vector<Rgb> pixels = decoded->Pixels();
  const std::size_t sure_rows = 60;  // libpng reads whole chunks of about 13 rows
  // Rows 0 to 59 lie well before the cut and rows 120 and 199 well after it. The rows between are
  // left unchecked, because where decoding stops depends on how much is read at a time.
  EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + sure_rows * 200, pixels.begin()));
  EXPECT_TRUE(RowIsUntouched(*decoded, 120));
  EXPECT_TRUE(RowIsUntouched(*decoded, 199));
}

TEST_F(PngDecoderTest, DamageInTheImageDataKeepsTheRowsBeforeIt) {
  const PngPicture picture = LargeUncompressedPicture();
  const Bytes original = EncodePng(picture);
  struct Case {
    const char* name;
    void (*damage)(Bytes&, std::size_t idat);
  };
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so the next one starts
  // 12 + length bytes further on. `idat` is the offset of the first image data chunk's length
  // field.
  const Case cases[] = {
      {"CRC error in a later image data chunk",
       [](Bytes& f, std::size_t idat) {
         // Steps over the first two image data chunks. The byte before `later` is then the last
         // CRC byte of the second, and flipping one bit there leaves the data itself intact.
         const std::size_t later = idat + 12 + ReadBigEndian32(f, idat) + 12 + ReadBigEndian32(f, idat + 12 + ReadBigEndian32(f, idat));
         f[later - 1] ^= 0x01;
       }},
      {"image data chunks missing, end chunk follows",
       [](Bytes& f, std::size_t idat) {
         // Removes everything from the second image data chunk up to the end chunk, so the
         // compressed stream stops early although the chunks that remain are well formed.
         const std::size_t second = idat + 12 + ReadBigEndian32(f, idat);
         const std::size_t iend = FindPngChunk(f, "IEND");
         f.erase(f.begin() + static_cast<std::ptrdiff_t>(second), f.begin() + static_cast<std::ptrdiff_t>(iend));
       }},
  };
  for (const Case& c : cases) {
    Bytes file = original;
    c.damage(file, FindPngChunk(file, "IDAT"));
    const std::optional<DecodedPicture> decoded = Decode(file);
    ASSERT_TRUE(decoded) << c.name;
    const std::vector<Rgb> expected = ExpectedPngPixels(picture);
    const std::vector<Rgb> pixels = decoded->Pixels();
    // Ten rows fit within the first chunk, which neither kind of damage touches.
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 10 * 200, pixels.begin())) << c.name;
    EXPECT_TRUE(RowIsUntouched(*decoded, 199)) << c.name;
  }
}

TEST_F(PngDecoderTest, DamagedAncillaryChunkIsIgnored) {
  const PngPicture picture = MakeVariedPng(6, 5, PNG_COLOR_TYPE_RGB, 8, false, 9);
  Bytes file = EncodePng(picture);
  // A tEXt chunk with three data bytes and a CRC that does not match them. It goes in before the
  // image data, so the decoder meets it before any row.
  const Bytes text = {0, 0, 0, 3, 't', 'E', 'X', 't', 'a', 0, 'b', 0xDE, 0xAD, 0xBE, 0xEF};
  file.insert(file.begin() + static_cast<std::ptrdiff_t>(FindPngChunk(file, "IDAT")), text.begin(), text.end());
  const std::optional<DecodedPicture> decoded = Decode(file);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->Pixels(), ExpectedPngPixels(picture));
}

long PeakResidentKilobytes() {
  // On Linux ru_maxrss is in kilobytes and is the highest value so far; it never falls when memory
  // is freed.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Regression: libpng reads these chunks into a buffer of the declared size,
// and its size check only warns, so each of these small files had it allocate
// and clear a gigabyte before it found the file's end (found with the broken
// samples of libpng's own test set; seconds per file).
TEST_F(PngDecoderTest, AncillaryChunkDeclaringAGigabyteIsNotAllocated) {
  // Read before the first file, since only growth beyond the peak already reached can be measured.
  const long peak_before = PeakResidentKilobytes();
  for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL", "eXIf", "iCCP", "juNK"}) {
    Bytes file = EncodePng(MakeVariedPng(6, 5, PNG_COLOR_TYPE_RGB, 8, false, 9));
    // The length 0x3FFFFFFF is one byte short of a gigabyte. Only five data bytes and no CRC
    // follow, so the rest of the real file is taken for the chunk's data.
    Bytes chunk = {0x3F, 0xFF, 0xFF, 0xFF};
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), {'k', 'e', 'y', 0, 'v'});
    file.insert(file.begin() + static_cast<std::ptrdiff_t>(FindPngChunk(file, "IDAT")), chunk.begin(), chunk.end());
    // The chunk runs past the end of the file: not taken.
    EXPECT_FALSE(Decode(file, "huge-chunk.png")) << type;
    // 256 MB leaves ample room for ordinary decoding and is still far below the declared size.
    EXPECT_LT(PeakResidentKilobytes() - peak_before, 256L * 1024) << type << ": a buffer for the declared size";
  }
}

TEST_F(PngDecoderTest, FilesWithoutAUsableHeaderAreNotTaken) {
  const Bytes good = EncodePng(MakeVariedPng(6, 5, PNG_COLOR_TYPE_RGB, 8, false, 3));
  constexpr std::size_t kIhdr = 8;  // the header chunk follows the signature
  struct Case {
    const char* name;
    void (*damage)(Bytes&);
  };
  // From the header chunk's start the width is at 8, the height at 12, the bit depth at 16, the
  // color type at 17 and the CRC at 21. Cases that change a field also renew the CRC; otherwise
  // the file would be refused for its checksum and the field never judged.
  const Case cases[] = {
      {"empty file", [](Bytes& f) { f.clear(); }},
      {"seven bytes of signature", [](Bytes& f) { f.resize(7); }},
      {"signature only", [](Bytes& f) { f.resize(8); }},
      {"one signature byte wrong", [](Bytes& f) { f[4] = 'x'; }},
      {"cut inside the header chunk", [](Bytes& f) { f.resize(20); }},
      {"header CRC wrong", [](Bytes& f) { f[kIhdr + 8 + 13] ^= 0xFF; }},
      {"width 0", [](Bytes& f) { WriteBigEndian32(f, kIhdr + 8, 0); FixPngChunkCrc(f, kIhdr); }},
      {"width 32768", [](Bytes& f) { WriteBigEndian32(f, kIhdr + 8, 32768); FixPngChunkCrc(f, kIhdr); }},
      {"height 100000", [](Bytes& f) { WriteBigEndian32(f, kIhdr + 12, 100000); FixPngChunkCrc(f, kIhdr); }},
      {"32767 x 32767, more pixels than can be loaded",
       [](Bytes& f) {
         // Each side is within its own limit; only the product, 1073676289 pixels, is too large.
         WriteBigEndian32(f, kIhdr + 8, 32767);
         WriteBigEndian32(f, kIhdr + 12, 32767);
         FixPngChunkCrc(f, kIhdr);
       }},
      {"bit depth 3", [](Bytes& f) { f[kIhdr + 16] = 3; FixPngChunkCrc(f, kIhdr); }},
      {"color type 1", [](Bytes& f) { f[kIhdr + 17] = 1; FixPngChunkCrc(f, kIhdr); }},
      {"no image data before the end chunk",
       [](Bytes& f) {
         const std::size_t idat = FindPngChunk(f, "IDAT");
         f.erase(f.begin() + static_cast<std::ptrdiff_t>(idat),
                 f.begin() + static_cast<std::ptrdiff_t>(idat + 12 + ReadBigEndian32(f, idat)));
       }},
  };
  for (const Case& c : cases) {
    Bytes file = good;
    c.damage(file);
    // The probe alone must already decline the file, not just the full decode, and no decoder may
    // be left as the current one afterwards.
    EXPECT_FALSE(FindImageDecoder(scratch_.Write("damaged.png", file).c_str())) << c.name;
    EXPECT_FALSE(Decode(file, "damaged.png")) << c.name;
    EXPECT_EQ(CurrentImageDecoder(), nullptr) << c.name;
  }
}

// Stand-ins that log each probe and hand it on to the real decoder.
std::vector<std::string> probe_log;
const ImageDecoder* real_decoders[2];
template <int Index>
bool LoggedProbe(std::FILE* file, const DecodeReduction& reduction) {
  probe_log.push_back(Index == 0 ? "first" : "second");
  return real_decoders[Index]->ProbeFile(file, reduction);
}
template <int Index>
void ForwardRelease() {
  real_decoders[Index]->ReleaseState();
}
// Only the probe and the release are forwarded. The other entries are null, so a picture may be
// found through these records but not decoded.
template <int Index>
const ImageDecoder kLogged{LoggedProbe<Index>, nullptr, nullptr, nullptr, ForwardRelease<Index>, nullptr};

TEST_F(PngDecoderTest, StartUpRegistersJpegFirstSoAPngIsLookedAtByJpegFirst) {
  RegisterStandardDecoders();  // a second round registers nothing more
  ASSERT_EQ(RegisteredImageDecoderCount(), 2);
  // Keeps the real records in their registered order before the reset below takes them out of the
  // registry.
  real_decoders[0] = RegisteredImageDecoder(0);
  real_decoders[1] = RegisteredImageDecoder(1);
  // The names are swapped on purpose, a PNG called .jpg and a JPEG called .png, so a choice made
  // by name would fail.
  const std::string png = scratch_.Write("p.jpg", EncodePng(MakeVariedPng(2, 2, PNG_COLOR_TYPE_RGB, 8, false, 1)));
  JpegPicture jpeg_picture = MakeVariedJpeg(8, 8, 3, 1);
  const std::string jpeg = scratch_.Write("j.png", EncodeJpeg(jpeg_picture));

  ResetImageDecoders();
  RegisterImageDecoder(kLogged<0>);
  RegisterImageDecoder(kLogged<1>);
  ASSERT_TRUE(FindImageDecoder(png.c_str()));
  EXPECT_EQ(probe_log, (std::vector<std::string>{"first", "second"})) << "the JPEG decoder declines a PNG";
  EXPECT_EQ(CurrentImageDecoder(), &kLogged<1>);
  // The picture was found but is not going to be decoded, so it is given up before the next
  // search.
  AbandonImageDecoder();

  // The log is global and would still hold the PNG's two probes. For the JPEG the first decoder
  // accepts, so the second must not be asked.
  probe_log.clear();
  ASSERT_TRUE(FindImageDecoder(jpeg.c_str()));
  EXPECT_EQ(probe_log, (std::vector<std::string>{"first"}));
  ResetImageDecoders();

  // And with the real records, both files load by content whatever their names.
  RegisterStandardDecoders();
  const std::optional<DecodedPicture> a = DecodeFile(png);
  const std::optional<DecodedPicture> b = DecodeFile(jpeg);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->width, 2u);
  EXPECT_EQ(b->width, 8u);
}

}  // namespace
