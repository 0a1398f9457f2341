#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/resampling.h"
#include "engine/text_conversion.h"
#include "output/portable_pixmap.h"

namespace {

struct Picture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<ColorRef> pixels;
};

Picture MakePicture(const std::string& kind, int width, int height, unsigned seed = 1) {
  Picture p{kind + " " + std::to_string(width) + "x" + std::to_string(height), width, height, {}};
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> component(0, 255);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (kind == "gradient") {
        p.pixels.push_back(MakeColor(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1),
                                     (x + y) * 255 / std::max(1, width + height - 2)));
      } else if (kind == "stripes") {
        // One-pixel columns and three-pixel rows: the hardest case for a filter
        // that is not a true area average.
        const bool ink = x % 2 == 0 || (y / 3) % 2 == 0;
        p.pixels.push_back(ink ? MakeColor(10, 200, 30) : MakeColor(250, 5, 120));
      } else {
        p.pixels.push_back(MakeColor(component(rng), component(rng), component(rng)));
      }
    }
  }
  return p;
}

// The reference, in doubles and apart from the resampler's integers: along
// an axis that shrinks or keeps its side, each target pixel is the integral
// of the source over its span divided by the span's length; along one that
// grows, the straight line between the two nearest source pixel centres,
// taken at the target pixel's centre (beyond the first or last centre, that
// pixel's value). Returns (source pixel, weight) pairs that sum to 1.
std::vector<std::pair<int, double>> ReferenceWeights(int source, int target, int t) {
  std::vector<std::pair<int, double>> weights;
  if (target <= source) {
    const double from = static_cast<double>(t) * source / target;
    const double to = static_cast<double>(t + 1) * source / target;
    for (int i = static_cast<int>(std::floor(from)); i < source && i < to; ++i) {
      const double inside = std::min<double>(i + 1, to) - std::max<double>(i, from);
      if (inside > 0) weights.emplace_back(i, inside / (to - from));
    }
  } else {
    const double centre = (t + 0.5) * source / target - 0.5;
    if (centre <= 0) {
      weights.emplace_back(0, 1.0);
    } else if (centre >= source - 1) {
      weights.emplace_back(source - 1, 1.0);
    } else {
      const int i = static_cast<int>(std::floor(centre));
      weights.emplace_back(i, 1 - (centre - i));
      weights.emplace_back(i + 1, centre - i);
    }
  }
  return weights;
}

std::vector<ColorRef> ReferenceResize(const Picture& p, int target_width, int target_height) {
  std::vector<std::vector<std::pair<int, double>>> across;
  for (int tx = 0; tx < target_width; ++tx) across.push_back(ReferenceWeights(p.width, target_width, tx));
  std::vector<ColorRef> out;
  for (int ty = 0; ty < target_height; ++ty) {
    const std::vector<std::pair<int, double>> down = ReferenceWeights(p.height, target_height, ty);
    for (int tx = 0; tx < target_width; ++tx) {
      double r = 0, g = 0, b = 0;
      for (const auto& [y, wy] : down) {
        for (const auto& [x, wx] : across[tx]) {
          const ColorRef c = p.pixels[static_cast<std::size_t>(y) * p.width + x];
          r += wx * wy * RedOf(c);
          g += wx * wy * GreenOf(c);
          b += wx * wy * BlueOf(c);
        }
      }
      const auto level = [](double v) { return static_cast<unsigned>(std::lround(v)); };
      out.push_back(MakeColor(level(r), level(g), level(b)));
    }
  }
  return out;
}

// The largest difference of any component between two pictures of one size.
int LargestDifference(const std::vector<ColorRef>& a, const std::vector<ColorRef>& b) {
  int largest = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      const int difference = static_cast<int>((a[i] >> shift) & 255) - static_cast<int>((b[i] >> shift) & 255);
      largest = std::max(largest, std::abs(difference));
    }
  }
  return largest;
}

// The picture as a decoder's rows: blue, green, red bytes, `stride` bytes
// from row to row (the padding after each row 0xAB).
std::vector<std::uint8_t> BgrRowsOf(const Picture& p, std::size_t stride) {
  std::vector<std::uint8_t> bgr(stride * p.height, 0xAB);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const ColorRef c = p.pixels[static_cast<std::size_t>(y) * p.width + x];
      std::uint8_t* at = &bgr[y * stride + 3 * x];
      at[0] = static_cast<std::uint8_t>(BlueOf(c));
      at[1] = static_cast<std::uint8_t>(GreenOf(c));
      at[2] = static_cast<std::uint8_t>(RedOf(c));
    }
  }
  return bgr;
}

// Hands the picture over top to bottom in bands of the heights `bands` gives,
// over and over (a 0 is a call with no rows), as colors or as a decoder's
// rows with padding.
std::vector<ColorRef> ResizeInBands(const Picture& p, int target_width, int target_height,
                                    const std::vector<int>& bands, bool as_bgr = false) {
  const std::size_t stride = std::size_t{3} * p.width + 5;
  const std::vector<std::uint8_t> bgr = as_bgr ? BgrRowsOf(p, stride) : std::vector<std::uint8_t>{};
  StreamingResampler resampler(p.width, p.height, target_width, target_height);
  for (std::size_t i = 0, y = 0; y < static_cast<std::size_t>(p.height); ++i) {
    const int rows = std::min(bands[i % bands.size()], p.height - static_cast<int>(y));
    if (as_bgr) {
      resampler.TakeBgrRows(static_cast<int>(y), rows, bgr.data() + y * stride, stride);
    } else {
      resampler.TakeRows(static_cast<int>(y), rows, p.pixels.data() + y * p.width);
    }
    y += rows;
  }
  return resampler.Finish();
}

std::vector<ColorRef> ResizeWhole(const Picture& p, int target_width, int target_height) {
  return ResizeInBands(p, target_width, target_height, {p.height});
}

std::vector<int> RandomBands(std::mt19937& rng, int most) {
  std::vector<int> bands;
  for (int i = 0; i < 7; ++i) bands.push_back(std::uniform_int_distribution<int>(0, most)(rng));
  bands.push_back(1);  // never only empty bands
  return bands;
}

std::string Name(const Picture& p, int target_width, int target_height) {
  return p.name + " -> " + std::to_string(target_width) + "x" + std::to_string(target_height);
}

// Every axis shrinking, kept or enlarging, one-pixel sides, primes, extreme
// ratios and long sides: the whole picture at once, random bands of colors
// and random bands of a decoder's rows all give the same bytes, within one
// level of the reference.
TEST(Resampling, AgreesWithTheReferenceWithinOneLevelHoweverBanded) {
  struct Case {
    int width, height, target_width, target_height;
  };
  const Case cases[] = {
      {64, 48, 16, 12},       // 4 x 4 smaller
      {100, 70, 37, 23},      // smaller by fractions on both axes
      {97, 53, 41, 29},       // primes
      {50, 50, 49, 49},       // barely smaller
      {37, 23, 37, 23},       // the same size
      {13, 9, 79, 51},        // larger
      {53, 97, 89, 101},      // primes, larger
      {101, 103, 7, 107},     // narrower but taller
      {7, 211, 59, 13},       // wider but shorter
      {1, 1, 1, 1},           // one pixel
      {1, 1, 7, 12},          // one pixel to many
      {41, 41, 1, 1},         // many to one
      {1, 50, 3, 7},          // one-pixel sides
      {50, 1, 7, 3},
      {1, 97, 1, 13},
      {3000, 2, 1, 1},        // extreme ratios
      {2, 3000, 7, 1},
      {1, 2, 2000, 3},
      {3, 2, 7, 2999},
      {20000, 2, 15999, 1},   // long sides
      {3, 30000, 2, 7},
      {2000, 150, 1279, 96},  // a photo's share at 160 columns: 1.56 pixels to each
  };
  std::mt19937 rng(7);
  for (const char* kind : {"gradient", "random", "stripes"}) {
    for (const Case& c : cases) {
      const Picture p = MakePicture(kind, c.width, c.height, c.width * 31 + c.height);
      const std::string name = Name(p, c.target_width, c.target_height);
      const std::vector<ColorRef> whole = ResizeWhole(p, c.target_width, c.target_height);
      ASSERT_EQ(whole.size(), std::size_t{1} * c.target_width * c.target_height) << name;
      EXPECT_LE(LargestDifference(whole, ReferenceResize(p, c.target_width, c.target_height)), 1) << name;
      const std::vector<int> bands = RandomBands(rng, std::min(c.height, 40));
      EXPECT_EQ(ResizeInBands(p, c.target_width, c.target_height, bands), whole) << name << " in bands";
      EXPECT_EQ(ResizeInBands(p, c.target_width, c.target_height, bands, true), whole) << name << " from bytes";
    }
  }
}

// Many random sides, each axis shrinking or enlarging.
TEST(Resampling, RandomSidesAgreeWithTheReferenceHoweverBanded) {
  std::mt19937 rng(14);
  const auto side = [&](int most) { return std::uniform_int_distribution<int>(1, most)(rng); };
  for (int round = 0; round < 200; ++round) {
    const int width = side(round % 3 == 0 ? 9 : 90);
    const int height = side(80);
    const int target_width = round % 2 == 0 ? side(3 * width) : side(width);
    const int target_height = round % 3 == 0 ? side(3 * height) : side(height);
    const Picture p = MakePicture("random", width, height, static_cast<unsigned>(round));
    const std::string name = Name(p, target_width, target_height);
    const std::vector<ColorRef> whole = ResizeWhole(p, target_width, target_height);
    EXPECT_LE(LargestDifference(whole, ReferenceResize(p, target_width, target_height)), 1) << name;
    const std::vector<int> bands = RandomBands(rng, height);
    EXPECT_EQ(ResizeInBands(p, target_width, target_height, bands), whole) << name << " in bands";
    EXPECT_EQ(ResizeInBands(p, target_width, target_height, bands, true), whole) << name << " from bytes";
  }
}

// A flat color stays exactly that color, and a side kept is kept exactly:
// the fixed point must not drift by a level.
TEST(Resampling, FlatColorsAndKeptSidesAreExact) {
  const PictureSize sizes[] = {{1, 1}, {7, 12}, {50, 31}, {3, 2999}, {2999, 2}, {17, 16}};
  for (const ColorRef color : {kBlack, kWhite, MakeColor(12, 130, 250), MakeColor(255, 1, 128)}) {
    const Picture flat{"flat", 17, 16, std::vector<ColorRef>(17 * 16, color)};
    for (const PictureSize size : sizes) {
      for (const ColorRef c : ResizeWhole(flat, size.width, size.height)) {
        ASSERT_EQ(c, color) << Name(flat, size.width, size.height);
      }
    }
  }
  const Picture p = MakePicture("random", 61, 45, 5);
  EXPECT_EQ(ResizeWhole(p, 61, 45), p.pixels);
  // Only the width changes: each row is resized on its own.
  const std::vector<ColorRef> narrower = ResizeWhole(p, 20, 45);
  const Picture row{"row", 61, 1, {p.pixels.begin() + 61 * 7, p.pixels.begin() + 61 * 8}};
  const std::vector<ColorRef> one_row = ResizeWhole(row, 20, 1);
  EXPECT_TRUE(std::equal(one_row.begin(), one_row.end(), narrower.begin() + 20 * 7));
}

// A second, outside opinion: ImageMagick's -scale averages areas too (its
// -filter box -resize does not: it weighs whole pixels by their centres).
TEST(Resampling, ShrinkingAgreesWithImageMagickScale) {
  if (std::system("convert -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const std::string in = ::testing::TempDir() + "gw_resampling_in.ppm";
  const std::string out = ::testing::TempDir() + "gw_resampling_out.ppm";
  struct Case {
    const char* kind;
    int width, height, target_width, target_height;
  };
  const Case cases[] = {{"random", 97, 53, 40, 29}, {"random", 64, 48, 16, 12}, {"gradient", 100, 70, 37, 23},
                        {"stripes", 300, 200, 113, 71}};
  for (const Case& c : cases) {
    const Picture p = MakePicture(c.kind, c.width, c.height, 3);
    {
      std::string ppm = PortablePixmapHeader(p.width, p.height);
      AppendPortablePixmapRows(p.pixels.data(), p.pixels.size(), ppm);
      std::ofstream(in, std::ios::binary) << ppm;
    }
    const std::string command = "convert " + in + " -scale " + std::to_string(c.target_width) + "x" +
                                std::to_string(c.target_height) + "! -depth 8 " + out;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream file(out, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    file >> magic >> width >> height >> maximum;
    file.get();
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(width, c.target_width);
    ASSERT_EQ(height, c.target_height);
    std::vector<ColorRef> theirs;
    for (int i = 0; i < width * height; ++i) {
      const int r = file.get(), g = file.get(), b = file.get();
      theirs.push_back(MakeColor(r, g, b));
    }
    ASSERT_TRUE(file) << "short file from " << command;
    EXPECT_LE(LargestDifference(ResizeInBands(p, c.target_width, c.target_height, {16}), theirs), 1) << p.name;
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
}

// A target row is handed over as soon as its last source row is in, so only
// a few source rows are ever held.
TEST(Resampling, TargetRowsAreMadeAsSoonAsTheirSourceRowsAreIn) {
  const Picture p = MakePicture("random", 400, 3000);
  StreamingResampler shrinking(p.width, p.height, 100, 750);
  shrinking.TakeRows(0, 1001, p.pixels.data());
  EXPECT_EQ(shrinking.FinishedRows(), 250);
  shrinking.TakeRows(1001, 1999, p.pixels.data() + 1001 * 400);
  EXPECT_EQ(shrinking.Finish(), ResizeWhole(p, 100, 750));

  // Enlarging 3000 rows to 7000: target row t's centre lies at source row
  // (t + 0.5) * 3 / 7 - 0.5, so source rows 0 to 1000 finish rows 0 to 2334.
  StreamingResampler enlarging(p.width, p.height, 100, 7000);
  enlarging.TakeRows(0, 1001, p.pixels.data());
  EXPECT_EQ(enlarging.FinishedRows(), 2335);
}

// A damaged file ends early: the rows never handed over count as white, and
// rows skipped over in the middle too.
TEST(Resampling, MissingRowsCountAsWhite) {
  Picture black{"black", 80, 80, std::vector<ColorRef>(80 * 80, kBlack)};
  Picture half_white = black;
  std::fill(half_white.pixels.begin() + 40 * 80, half_white.pixels.end(), kWhite);
  StreamingResampler cut(80, 80, 20, 20);
  cut.TakeRows(0, 40, black.pixels.data());
  EXPECT_EQ(LargestDifference(cut.Finish(), ResizeWhole(half_white, 20, 20)), 0);

  Picture middle_white = black;
  std::fill(middle_white.pixels.begin() + 20 * 80, middle_white.pixels.begin() + 50 * 80, kWhite);
  StreamingResampler gap(80, 80, 20, 20);
  gap.TakeRows(0, 20, black.pixels.data());
  gap.TakeRows(50, 30, black.pixels.data());
  gap.TakeRows(60, 5, black.pixels.data());  // handed over again: ignored
  EXPECT_EQ(LargestDifference(gap.Finish(), ResizeWhole(middle_white, 20, 20)), 0);

  StreamingResampler nothing(5, 5, 3, 2);
  EXPECT_EQ(nothing.Finish(), std::vector<ColorRef>(6, kWhite));
}

TEST(Resampling, SidesBelowOneAreRefused) {
  EXPECT_THROW(StreamingResampler(0, 5, 3, 3), std::invalid_argument);
  EXPECT_THROW(StreamingResampler(5, 5, 3, 0), std::invalid_argument);
  EXPECT_THROW(StreamingResampler(5, -1, 3, 3), std::invalid_argument);
  EXPECT_THROW(StreamingResampler(5, 5, -2, 3), std::invalid_argument);
}

// The exact rounding of side * asked / decided, halves up.
std::int64_t RoundedSide(std::int64_t side, std::int64_t asked, std::int64_t decided) {
  const long double exact = static_cast<long double>(side) * asked / decided;
  const std::int64_t rounded = static_cast<std::int64_t>(std::floor(exact + 0.5L));
  return std::clamp<std::int64_t>(rounded, 1, std::numeric_limits<int>::max());
}

TEST(ResizedPictureSize, GivesExactlyTheAskedColumnsOrRows) {
  const PictureSize pictures[] = {{1, 1},     {1, 32767}, {32767, 1}, {30000, 20}, {20, 30000},
                                  {5, 7},     {8, 13},    {1001, 997}, {4000, 3000}, {37, 41}};
  const TextSize asks[] = {{1, 0},  {2, 0},    {80, 0},  {160, 0},  {1000, 0}, {32767, 0}, {0, 1},    {0, 24},
                           {0, 100}, {0, 32767}, {80, 24}, {160, 1}, {1, 200},  {300, 300}, {32767, 32767}};
  for (const PictureSize& picture : pictures) {
    for (const TextSize& ask : asks) {
      const PictureSize size = ResizedPictureSize(picture.width, picture.height, ask);
      const std::string name = std::to_string(picture.width) + "x" + std::to_string(picture.height) + " asked " +
                               std::to_string(ask.columns) + " columns, " + std::to_string(ask.rows) + " rows";
      ASSERT_GE(size.width, 1) << name;
      ASSERT_GE(size.height, 1) << name;
      const std::int64_t asked_width = 8 * std::int64_t{ask.columns} - 1;
      const std::int64_t asked_height = 13 * std::int64_t{ask.rows} - 1;
      // Which side decides: the one with the smaller scale.
      const long double width_scale = static_cast<long double>(asked_width) / picture.width;
      const long double height_scale = static_cast<long double>(asked_height) / picture.height;
      const bool by_width = ask.rows == 0 || (ask.columns != 0 && width_scale <= height_scale);
      if (by_width) {
        EXPECT_EQ(CellsPerRow(size.width), ask.columns) << name;
        EXPECT_EQ(size.height, RoundedSide(picture.height, asked_width, picture.width)) << name;
        if (ask.rows != 0) {
          EXPECT_LE(CellRows(size.height), ask.rows) << name;
        }
      } else {
        EXPECT_EQ(CellRows(size.height), ask.rows) << name;
        EXPECT_EQ(size.width, RoundedSide(picture.width, asked_height, picture.height)) << name;
        if (ask.columns != 0) {
          EXPECT_LE(CellsPerRow(size.width), ask.columns) << name;
        }
      }
    }
  }
}

TEST(ResizedPictureSize, NothingAskedKeepsThePicture) {
  EXPECT_EQ(ResizedPictureSize(4000, 3000, {}), (PictureSize{4000, 3000}));
  EXPECT_EQ(ResizedPictureSize(1, 1, {}), (PictureSize{1, 1}));
  // Halves round up: 10 x 5 to width 7 gives height 3.5 -> 4.
  EXPECT_EQ(ResizedPictureSize(10, 5, {1, 0}), (PictureSize{7, 4}));
  // A side that rounds to nothing stays 1 pixel.
  EXPECT_EQ(ResizedPictureSize(32767, 1, {1, 0}), (PictureSize{7, 1}));
}

}  // namespace
