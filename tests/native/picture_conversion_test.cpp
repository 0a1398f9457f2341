// The conversion pipeline with options against the plain method:
// the per-pixel walk and the byte-by-byte matcher on the picture as the
// option makes it (inverted, restricted codes, thresholded automatically),
// and the asked text size on pictures of every shape.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/art_conversion.h"
#include "engine/black_white.h"
#include "engine/otsu_threshold.h"
#include "engine/picture_conversion.h"
#include "engine/resampling.h"
#include "engine/text_conversion.h"
#include "tests/native/engine_test_support.h"
#include "tests/support/text_conversion_reference.h"

namespace {

// A picture handed over in bands of 5 rows, as a decoder would.
class TestSource : public PictureSource {
 public:
  explicit TestSource(TestPicture picture) : picture_(std::move(picture)) {}
  int width() const override { return picture_.width; }
  int height() const override { return picture_.height; }
  bool ReadRows(const RowsTaker& take) override {
    for (int y0 = 0; y0 < picture_.height; y0 += 5) {
      take(y0, std::min(5, picture_.height - y0), &picture_.pixels[static_cast<std::size_t>(y0) * picture_.width]);
    }
    return true;
  }

 private:
  TestPicture picture_;
};

// The same picture as a decoder's rows of blue, green, red bytes, in bands
// of `band` rows with padding after each row (whose bytes must not count).
class BgrTestSource : public PictureSource {
 public:
  BgrTestSource(const TestPicture& picture, int band) : width_(picture.width), height_(picture.height), band_(band) {
    stride_ = 3 * static_cast<std::size_t>(width_) + 7;
    bytes_.assign(stride_ * height_, 0);  // padding black: ink if it were read
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const ColorRef c = picture.pixels[static_cast<std::size_t>(y) * width_ + x];
        std::uint8_t* at = &bytes_[y * stride_ + 3 * x];
        at[0] = static_cast<std::uint8_t>(BlueOf(c));
        at[1] = static_cast<std::uint8_t>(GreenOf(c));
        at[2] = static_cast<std::uint8_t>(RedOf(c));
      }
    }
  }
  int width() const override { return width_; }
  int height() const override { return height_; }
  bool ReadRows(const RowsTaker&) override {
    ADD_FAILURE() << "a source with rows of bytes is read as bytes";
    return false;
  }
  bool HasBgrRows() const override { return true; }
  bool ReadBgrRows(const BgrRowsTaker& take) override {
    for (int y0 = 0; y0 < height_; y0 += band_) take(y0, std::min(band_, height_ - y0), &bytes_[y0 * stride_], stride_);
    return true;
  }

 private:
  int width_;
  int height_;
  int band_;
  std::size_t stride_;
  std::vector<std::uint8_t> bytes_;
};

std::string PlainText(const TestPicture& picture, int threshold, const GlyphMaskTable& table) {
  return ConvertPixelsToText(picture.width, picture.height, threshold, table,
                             [&](int x, int y) { return picture.ReadPixel(x, y); }, {})
      .text;
}

// Otsu's threshold by the definition, in doubles: the lowest t of the
// largest between-class variance, limited to 0..733.
int BruteForceOtsu(const std::vector<ColorRef>& pixels) {
  std::vector<long double> counts(766, 0);
  for (ColorRef c : pixels) counts[ComponentSum(c)] += 1;
  long double best = -1;
  int best_t = 0;
  for (int t = 0; t < 766; ++t) {
    long double n0 = 0, s0 = 0, n1 = 0, s1 = 0;
    for (int v = 0; v < 766; ++v) (v <= t ? n0 : n1) += counts[v], (v <= t ? s0 : s1) += counts[v] * v;
    const long double variance = n0 == 0 || n1 == 0 ? 0 : n0 * n1 * (s0 / n0 - s1 / n1) * (s0 / n0 - s1 / n1);
    if (variance > best * (1 + 1e-15L)) best = variance, best_t = t;
  }
  return std::min(best_t, 733);
}

std::optional<PictureText> ConvertPicture(PictureSource& picture, const PictureSettings& settings,
                                          const GlyphMatcher& matcher, std::string& error) {
  return PictureConversion(settings).Convert(picture, matcher, error);
}

void InvertPixels(std::vector<ColorRef>& pixels) {
  for (ColorRef& pixel : pixels) pixel = InvertedColor(pixel);
}

class PictureConversionTest : public testing::Test {
 protected:
  std::mt19937 rng_{11};
  GlyphMaskTable table_ = TableOfRandomDensities(rng_);
};

TEST_F(PictureConversionTest, InvertedIsThePlainConversionOfTheInvertedPicture) {
  const TestPicture picture = MakeTestPicture(43, 30, 5);
  TestPicture inverted = picture;
  InvertPixels(inverted.pixels);
  for (const int threshold : {0, 366, 733}) {
    PictureSettings settings;
    settings.threshold = threshold;
    settings.invert = true;
    TestSource source(picture);
    std::string error;
    const std::optional<PictureText> text = ConvertPicture(source, settings, GlyphMatcher(table_), error);
    ASSERT_TRUE(text) << error;
    EXPECT_EQ(CodeText(text->glyphs), PlainText(inverted, threshold, table_)) << "threshold " << threshold;
  }
}

// Colors and a decoder's rows of bytes (in bands that are and are not
// whole cells) both convert as the plain method converts the picture
// resized whole, and inverted.
TEST_F(PictureConversionTest, ResizedAndInvertedPicturesConvertAsThePlainMethodConvertsThem) {
  const TestPicture pictures[] = {MakeTestPicture(43, 30, 5), MakeTestPicture(64, 52, 6), MakeTestPicture(3, 20, 7),
                                  MakeTestPicture(100, 40, 8)};
  for (const TestPicture& picture : pictures) {
    for (const TextSize size : {TextSize{}, TextSize{3, 0}, TextSize{0, 2}, TextSize{20, 0}}) {
      for (const bool invert : {false, true}) {
        const PictureSize resized = ResizedPictureSize(picture.width, picture.height, size);
        TestPicture expected_picture{resized.width, resized.height, picture.pixels};
        if (size.columns > 0 || size.rows > 0) {
          StreamingResampler whole(picture.width, picture.height, resized.width, resized.height);
          whole.TakeRows(0, picture.height, picture.pixels.data());
          expected_picture.pixels = whole.Finish();
        }
        if (invert) InvertPixels(expected_picture.pixels);
        for (const int threshold : {-1, 0, 366, 765}) {
          const std::string expected = PlainText(expected_picture, threshold, table_);
          PictureSettings settings;
          settings.threshold = threshold;
          settings.invert = invert;
          settings.size = size;
          const std::string where = std::to_string(picture.width) + "x" + std::to_string(picture.height) + " at " +
                                    std::to_string(size.columns) + "x" + std::to_string(size.rows) +
                                    (invert ? " inverted" : "") + ", threshold " + std::to_string(threshold);
          std::string error;
          TestSource colors(picture);
          const std::optional<PictureText> text = ConvertPicture(colors, settings, GlyphMatcher(table_), error);
          ASSERT_TRUE(text) << error;
          EXPECT_EQ(CodeText(text->glyphs), expected) << where << " from colors";
          for (const int band : {5, 13, 26, 100}) {
            BgrTestSource bytes(picture, band);
            const std::optional<PictureText> decoded = ConvertPicture(bytes, settings, GlyphMatcher(table_), error);
            ASSERT_TRUE(decoded) << error;
            EXPECT_EQ(CodeText(decoded->glyphs), expected) << where << " from bytes in bands of " << band;
          }
        }
      }
    }
  }
}

// Two colors a cell are made band by band as the rows come, without holding
// the picture: the same cells as those of the picture held whole at the size
// of whole cells, from colors and from bytes in bands that are and are not
// whole cells, with a size asked and without (a height of whole cells too).
TEST_F(PictureConversionTest, TwoColorArtIsTheCellsOfThePictureHeldWhole) {
  const GlyphList glyphs(table_);
  const GlyphMatcher matcher(table_);
  const TestPicture pictures[] = {MakeTestPicture(43, 30, 5), MakeTestPicture(64, 52, 6), MakeTestPicture(3, 20, 7),
                                  MakeTestPicture(100, 40, 8)};
  for (const TestPicture& picture : pictures) {
    for (const TextSize size : {TextSize{}, TextSize{3, 0}, TextSize{0, 2}, TextSize{20, 0}}) {
      PictureSettings settings;
      settings.size = size;
      const std::string where = std::to_string(picture.width) + "x" + std::to_string(picture.height) + " at " +
                                std::to_string(size.columns) + "x" + std::to_string(size.rows);
      std::string error;
      TestSource whole_source(picture);
      PictureConversion whole_conversion(settings);
      const std::optional<HeldPicture> held =
          whole_conversion.Hold(whole_source, error, PictureConversion::HeldSize::kWholeCells);
      ASSERT_TRUE(held) << error;
      const ColorPicture held_colors{held->pixels.data(), held->width, held->height, held->whole_cells};
      const ColoredArt expected = TwoColorCells(held_colors, matcher, glyphs);
      const auto check = [&](PictureSource& source, const std::string& from) {
        PictureConversion conversion(settings);
        const std::optional<ColorPictureArt> made = ConvertPictureInColor(
            source, conversion, ColorCells::kForegroundBackground, ColorMode::kTrueColor, matcher, glyphs, error);
        ASSERT_TRUE(made) << error;
        EXPECT_EQ(made->width, held->width) << where << from;
        EXPECT_EQ(made->height, held->height) << where << from;
        ASSERT_EQ(made->art.cells_per_row, expected.cells_per_row) << where << from;
        ASSERT_EQ(made->art.rows, expected.rows) << where << from;
        ASSERT_EQ(made->art.cells.size(), expected.cells.size()) << where << from;
        for (std::size_t i = 0; i < expected.cells.size(); ++i) {
          const ColoredCell& cell = made->art.cells[i];
          ASSERT_TRUE(cell.code == expected.cells[i].code && cell.foreground == expected.cells[i].foreground &&
                      cell.background == expected.cells[i].background)
              << where << from << ", cell " << i;
        }
      };
      TestSource colors(picture);
      check(colors, " from colors");
      for (const int band : {5, 13, 100}) {
        BgrTestSource bytes(picture, band);
        check(bytes, " from bytes in bands of " + std::to_string(band));
      }
    }
  }
}

// Inverted, the threshold is Otsu's of the inverted picture, and the text
// that of the inverted picture at it.
TEST_F(PictureConversionTest, AutomaticThresholdIsOtsusAndConvertsAtIt) {
  const TestPicture pictures[] = {MakeTestPicture(64, 39, 1), MakeTestPicture(9, 50, 2),
                                  TestPicture{16, 13, std::vector<ColorRef>(16 * 13, MakeColor(90, 90, 90))}};
  for (const TestPicture& picture : pictures) {
    for (const bool invert : {false, true}) {
      TestPicture seen = picture;
      if (invert) InvertPixels(seen.pixels);
      PictureSettings settings;
      settings.automatic_threshold = true;
      settings.invert = invert;
      TestSource source(picture);
      std::string error;
      const std::optional<PictureText> text = ConvertPicture(source, settings, GlyphMatcher(table_), error);
      ASSERT_TRUE(text) << error;
      const std::string where = std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                                (invert ? " inverted" : "");
      EXPECT_EQ(text->threshold, BruteForceOtsu(seen.pixels)) << where;
      EXPECT_EQ(CodeText(text->glyphs), PlainText(seen, text->threshold, table_)) << where;
    }
  }
}

// The size is worked out once, from the full size a decoder hands over
// before decoding: the decoder is told the largest reduction still at least
// that large, and the picture it decodes is converted at that size, not at
// one worked out again from the reduced sides.
TEST_F(PictureConversionTest, TheSizeComesFromTheFullSizeTheDecoderHandsOver) {
  struct Case {
    int width, height;
    TextSize asked;
    unsigned divisor;
    PictureSize size;
  };
  const Case cases[] = {
      {1001, 1000, {10, 0}, 8, {79, 79}},  // from 126 x 125 the height would be 78
      {400, 300, {16, 0}, 2, {127, 95}},
      {300, 200, {0, 2}, 8, {38, 25}},     // decoded at the converted size: not resampled
      {100, 100, {20, 0}, 1, {159, 159}},  // enlarged: the full size is decoded
  };
  for (const Case& c : cases) {
    const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height);
    PictureSettings settings;
    settings.size = c.asked;
    PictureConversion conversion(settings);
    const DecodeReduction reduction = conversion.Reduction();
    ASSERT_TRUE(reduction) << where;
    const unsigned divisor = reduction(c.width, c.height);
    EXPECT_EQ(divisor, c.divisor) << where;
    const auto reduced = [&](int side) { return (side + static_cast<int>(divisor) - 1) / static_cast<int>(divisor); };
    TestSource decoded(MakeTestPicture(reduced(c.width), reduced(c.height), 4));
    std::string error;
    const std::optional<PictureText> text = conversion.Convert(decoded, GlyphMatcher(table_), error);
    ASSERT_TRUE(text) << where << ": " << error;
    EXPECT_EQ((PictureSize{text->width, text->height}), c.size) << where;
  }
  // A picture that opens at another size than the one its decoder was told
  // of is sized from its own sides.
  PictureSettings settings;
  settings.size = {10, 0};
  PictureConversion conversion(settings);
  conversion.Reduction()(1001, 1000);
  TestSource other(MakeTestPicture(158, 20, 4));
  std::string error;
  const std::optional<PictureText> text = conversion.Convert(other, GlyphMatcher(table_), error);
  ASSERT_TRUE(text) << error;
  EXPECT_EQ((PictureSize{text->width, text->height}), ResizedPictureSize(158, 20, settings.size));
  // Nothing asked: the decoder decodes the full size.
  EXPECT_FALSE(PictureConversion(PictureSettings{}).Reduction());
}

TEST_F(PictureConversionTest, ACharacterSetKeepsToItsCodes) {
  const TestPicture picture = MakeTestPicture(50, 40, 9);
  for (const CharacterSet set : {CharacterSet::kAscii, CharacterSet::kPrintable}) {
    const AllowedCodes allowed = AllowedCodesOf(set);
    TestSource source(picture);
    std::string error;
    const std::optional<PictureText> text = ConvertPicture(source, {}, GlyphMatcher(table_, allowed), error);
    ASSERT_TRUE(text) << error;
    const std::size_t row_length = static_cast<std::size_t>(text->cells_per_row) + 2;
    ASSERT_EQ(text->glyphs.size() % row_length, 0u);
    for (std::size_t i = 0; i < text->glyphs.size(); ++i) {
      if (i % row_length >= static_cast<std::size_t>(text->cells_per_row)) continue;  // CR LF
      EXPECT_TRUE(allowed[text->glyphs[i]]) << "code " << int(text->glyphs[i]);
    }
  }
}

TEST_F(PictureConversionTest, AskedColumnsAndRowsComeOutExactlyOnPicturesOfEveryShape) {
  struct Shape {
    int width, height;
  };
  for (const Shape shape : {Shape{1, 1}, {1, 3000}, {3000, 1}, {5, 7}, {8, 13}, {101, 29}, {640, 13}}) {
    for (const TextSize size : {TextSize{1, 0}, TextSize{17, 0}, TextSize{0, 1}, TextSize{0, 9}, TextSize{12, 5}}) {
      PictureSettings settings;
      settings.size = size;
      TestSource source(MakeTestPicture(shape.width, shape.height, 3));
      std::string error;
      const std::optional<PictureText> text = ConvertPicture(source, settings, GlyphMatcher(table_), error);
      const std::string where = std::to_string(shape.width) + "x" + std::to_string(shape.height) + " asked " +
                                std::to_string(size.columns) + "x" + std::to_string(size.rows);
      if (!text) {
        EXPECT_NE(error.find("more than can be converted"), std::string::npos) << where << ": " << error;
        continue;
      }
      const int rows = CellRows(text->height);
      if (size.columns > 0 && size.rows == 0) {
        EXPECT_EQ(text->cells_per_row, size.columns) << where;
      }
      if (size.rows > 0 && size.columns == 0) {
        EXPECT_EQ(rows, size.rows) << where;
      }
      if (size.columns > 0 && size.rows > 0) {
        EXPECT_LE(text->cells_per_row, size.columns) << where;
        EXPECT_LE(rows, size.rows) << where;
        EXPECT_TRUE(text->cells_per_row == size.columns || rows == size.rows) << where << ": neither side fills";
      }
      EXPECT_EQ(text->glyphs.size(), ConvertedTextLength(text->width, text->height)) << where;
    }
  }
}

// Two colors a cell at an asked size: the picture is stretched over the
// cells' own 8 x 13 pixels, the last column and row too, so blocks of color
// that fill whole cells of the grid come out as flat cells, and there are
// just the asked cells. A picture one pixel short of the grid shifts the
// cells against it and mixes neighbouring blocks into the cells near the
// right and bottom edges.
TEST_F(PictureConversionTest, TwoColorCellsAtAnAskedSizeCoverThePictureExactly) {
  const ColorRef colors[] = {MakeColor(200, 30, 20), MakeColor(10, 20, 90), MakeColor(250, 240, 200),
                             MakeColor(40, 160, 60), MakeColor(0, 0, 0),    MakeColor(255, 255, 255)};
  // 3 x 2 blocks of 40 x 65 pixels: 3 x 2 cells, 5 pixels to a cell pixel.
  TestPicture picture{120, 130, {}};
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(colors[x / 40 + 3 * (y / 65)]);
  }
  const GlyphList glyphs(table_);
  const GlyphMatcher matcher(table_);
  for (const TextSize size : {TextSize{3, 0}, TextSize{0, 2}, TextSize{3, 2}}) {
    PictureSettings settings;
    settings.size = size;
    PictureConversion conversion(settings);
    TestSource source(picture);
    std::string error;
    const std::optional<ColorPictureArt> art = ConvertPictureInColor(
        source, conversion, ColorCells::kForegroundBackground, ColorMode::kTrueColor, matcher, glyphs, error);
    const std::string where = "asked " + std::to_string(size.columns) + "x" + std::to_string(size.rows);
    ASSERT_TRUE(art) << where << ": " << error;
    EXPECT_EQ(art->width, 3 * CELL_WIDTH) << where;
    EXPECT_EQ(art->height, 2 * CELL_HEIGHT) << where;
    ASSERT_EQ(art->art.cells_per_row, 3) << where;
    ASSERT_EQ(art->art.rows, 2) << where;
    for (int cell = 0; cell < 6; ++cell) {
      EXPECT_EQ(art->art.cells[cell].foreground, colors[cell]) << where << ", cell " << cell;
      EXPECT_EQ(art->art.cells[cell].background, colors[cell]) << where << ", cell " << cell;
    }
  }
  // Without a size the cells are the text's, reaching past the picture's edges.
  PictureConversion conversion{PictureSettings{}};
  TestSource source(picture);
  std::string error;
  const std::optional<ColorPictureArt> art = ConvertPictureInColor(
      source, conversion, ColorCells::kForegroundBackground, ColorMode::kTrueColor, matcher, glyphs, error);
  ASSERT_TRUE(art) << error;
  EXPECT_EQ(art->art.cells_per_row, CellsPerRow(120));
  EXPECT_EQ(art->art.rows, CellRows(130));
}

}  // namespace
