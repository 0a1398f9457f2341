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
#include <vector>

#include "engine/resampling.h"
#include "engine/text_conversion.h"
#include "output/portable_pixmap.h"
#include "tests/support/resampling_reference.h"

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

// The independent reference: every target pixel is the average of the source
// area it covers, each source pixel weighted by the share of it inside.
std::vector<double> AreaWeights(int source, int target, int t, int& first) {
  const double from = static_cast<double>(t) * source / target;
  const double to = static_cast<double>(t + 1) * source / target;
  first = static_cast<int>(std::floor(from));
  std::vector<double> weights;
  for (int i = first; i < source && i < to; ++i) {
    weights.push_back(std::min<double>(i + 1, to) - std::max<double>(i, from));
  }
  return weights;
}

std::vector<ColorRef> AreaAverage(const Picture& p, int target_width, int target_height) {
  std::vector<ColorRef> out;
  for (int ty = 0; ty < target_height; ++ty) {
    int y0 = 0;
    const std::vector<double> wy = AreaWeights(p.height, target_height, ty, y0);
    for (int tx = 0; tx < target_width; ++tx) {
      int x0 = 0;
      const std::vector<double> wx = AreaWeights(p.width, target_width, tx, x0);
      double r = 0, g = 0, b = 0, total = 0;
      for (std::size_t j = 0; j < wy.size(); ++j) {
        for (std::size_t i = 0; i < wx.size(); ++i) {
          const ColorRef c = p.pixels[static_cast<std::size_t>(y0 + j) * p.width + x0 + i];
          const double w = wx[i] * wy[j];
          r += w * RedOf(c);
          g += w * GreenOf(c);
          b += w * BlueOf(c);
          total += w;
        }
      }
      const auto level = [total](double v) { return static_cast<unsigned>(std::lround(v / total)); };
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

std::vector<ColorRef> ResizeInBands(const Picture& p, int target_width, int target_height, int band) {
  StreamingResampler resampler(p.width, p.height, target_width, target_height);
  for (int y = 0; y < p.height; y += band) {
    resampler.TakeRows(y, std::min(band, p.height - y), p.pixels.data() + static_cast<std::size_t>(y) * p.width);
  }
  return resampler.Finish();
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

std::vector<ColorRef> ResizeBgrInBands(const Picture& p, const std::vector<std::uint8_t>& bgr, std::size_t stride,
                                       int target_width, int target_height, int band) {
  StreamingResampler resampler(p.width, p.height, target_width, target_height);
  for (int y = 0; y < p.height; y += band) {
    resampler.TakeBgrRows(y, std::min(band, p.height - y), bgr.data() + static_cast<std::size_t>(y) * stride, stride);
  }
  return resampler.Finish();
}

// Runs `check` once with each set of the resampler's steps the processor
// has: the wider ones must give what the four-float ones give.
template <typename Check>
void WithEachStepSet(const Check& check) {
  struct Restore {
    ~Restore() { LimitResamplingSteps(16); }
  } restore;
  for (const int floats : {4, 8, 16}) {
    if (floats > WidestResamplingSteps()) continue;
    LimitResamplingSteps(floats);
    SCOPED_TRACE(std::to_string(floats) + " floats at a time");
    check();
  }
}

TEST(Resampling, ShrinkingIsTheAreaAverageWithinOneLevel) {
  struct Case {
    int width, height, target_width, target_height;
  };
  const Case cases[] = {
      {64, 48, 16, 12},   // 4 x 4
      {60, 39, 20, 13},   // 3 x 3
      {100, 70, 37, 23},  // non-integer on both axes
      {97, 53, 40, 29},
      {50, 50, 49, 49},  // barely smaller
      {300, 7, 13, 2},   // very wide
      {5, 400, 3, 17},   // very tall
      {41, 41, 1, 1},    // everything into one pixel
      {80, 26, 80, 13},  // one axis unchanged
  };
  for (const char* kind : {"gradient", "random", "stripes"}) {
    for (const Case& c : cases) {
      const Picture p = MakePicture(kind, c.width, c.height, c.width * 31 + c.height);
      const std::vector<ColorRef> reference = AreaAverage(p, c.target_width, c.target_height);
      const std::string name = p.name + " -> " + std::to_string(c.target_width) + "x" + std::to_string(c.target_height);
      EXPECT_LE(LargestDifference(ResizePicture(p.pixels.data(), p.width, p.height, c.target_width, c.target_height),
                                  reference),
                1)
          << name;
      EXPECT_LE(LargestDifference(ResizeInBands(p, c.target_width, c.target_height, 7), reference), 1)
          << name << " in bands";
    }
  }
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
    EXPECT_LE(LargestDifference(ResizeInBands(p, c.target_width, c.target_height, 16), theirs), 1) << p.name;
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
}

TEST(Resampling, EnlargingInterpolates) {
  // A constant picture stays constant; a linear ramp stays linear away from
  // the clamped edges (Catmull-Rom reproduces straight lines).
  const Picture flat{"flat", 7, 5, std::vector<ColorRef>(35, MakeColor(12, 130, 250))};
  for (ColorRef c : ResizeInBands(flat, 50, 31, 2)) ASSERT_EQ(c, MakeColor(12, 130, 250));

  Picture ramp{"ramp", 26, 3, {}};
  for (int y = 0; y < ramp.height; ++y) {
    for (int x = 0; x < ramp.width; ++x) ramp.pixels.push_back(MakeColor(x * 10, 0, 250 - x * 10));
  }
  const int target_width = 104;  // four times
  const std::vector<ColorRef> out = ResizeInBands(ramp, target_width, 12, 1);
  for (int tx = 8; tx < target_width - 8; ++tx) {
    const double x = (tx + 0.5) / 4 - 0.5;  // in source pixel centres
    EXPECT_NEAR(RedOf(out[tx]), x * 10, 1.0) << "column " << tx;
    EXPECT_NEAR(BlueOf(out[tx]), 250 - x * 10, 1.0) << "column " << tx;
  }
}

TEST(Resampling, BandsGiveTheWholePictureResult) {
  struct Case {
    int width, height, target_width, target_height;
  };
  const Case cases[] = {
      {400, 300, 159, 119},  // shrinking
      {97, 211, 40, 29},
      {13, 9, 79, 51},       // enlarging
      {100, 10, 50, 30},     // narrower but taller
      {30, 300, 61, 100},    // wider but shorter
      {1, 1, 7, 12},
      {64, 1000, 8, 3},      // many source rows for each target row
  };
  for (const char* kind : {"gradient", "random", "stripes"}) {
    for (const Case& c : cases) {
      const Picture p = MakePicture(kind, c.width, c.height, c.height);
      const std::vector<ColorRef> whole =
          ResizePicture(p.pixels.data(), p.width, p.height, c.target_width, c.target_height);
      for (int band : {1, 7, 16, c.height}) {
        EXPECT_LE(LargestDifference(ResizeInBands(p, c.target_width, c.target_height, band), whole), 1)
            << p.name << " -> " << c.target_width << "x" << c.target_height << " in bands of " << band;
      }
    }
  }
}

// The streaming resampler keeps the library's state from band to band instead
// of calling it once per band; every byte must stay what those calls give.
TEST(Resampling, BytesAreThoseOfOneLibraryCallPerBand) {
  struct Case {
    int width, height, target_width, target_height;
  };
  const Case cases[] = {
      {400, 300, 159, 119},   // shrinking, several bands
      {250, 190, 199, 151},   // barely shrinking: bands overlap the most
      {13, 9, 79, 151},       // enlarging over five bands
      {40, 33, 40, 97},       // only taller
      {100, 10, 50, 70},      // narrower but taller
      {30, 300, 61, 100},     // wider but shorter
      {1, 1, 7, 40},
      {1, 90, 1, 33},
      {64, 1000, 8, 3},       // many source rows for each target row
      {7, 2, 300, 5},         // very wide target
      {3, 200, 1, 199},
      {2000, 100, 1279, 64},  // the shrink of a photo to 160 columns: two or three pixels to each
      {301, 40, 100, 13},     // three or four
  };
  for (const char* kind : {"gradient", "random", "stripes"}) {
    for (const Case& c : cases) {
      const Picture p = MakePicture(kind, c.width, c.height, c.width + c.height);
      const std::vector<ColorRef> library = ResizePictureInLibraryBands(p.pixels.data(), p.width, p.height,
                                                                        c.target_width, c.target_height);
      WithEachStepSet([&] {
        for (int band : {1, 13, c.height}) {
          EXPECT_EQ(ResizeInBands(p, c.target_width, c.target_height, band), library)
              << p.name << " -> " << c.target_width << "x" << c.target_height << " in bands of " << band;
        }
      });
    }
  }
}

// A decoder's rows (blue, green, red bytes with padding at the end of each
// row) give what the same colours give.
TEST(Resampling, DecodedRowsGiveWhatColoursGive) {
  for (const PictureSize target : {PictureSize{37, 29}, PictureSize{150, 90}}) {
    const Picture p = MakePicture("random", 61, 45, 5);
    const std::size_t stride = 61 * 3 + 5;
    const std::vector<std::uint8_t> bgr = BgrRowsOf(p, stride);
    const std::vector<ColorRef> colours = ResizeInBands(p, target.width, target.height, 16);
    WithEachStepSet([&] {
      EXPECT_EQ(ResizeBgrInBands(p, bgr, stride, target.width, target.height, 16), colours)
          << target.width << "x" << target.height;
    });
  }
}

// Every byte becomes byte / 255 as a float, bit for bit (a multiplication by
// 1 / 255 rounds almost half of them differently), wherever it lies in the
// row: in the steps' wide part or in what is left at the end.
TEST(Resampling, BytesBecomeTheLibrarysFloats) {
  std::vector<std::uint8_t> bytes;
  for (int lead = 0; lead < 9; ++lead) bytes.push_back(static_cast<std::uint8_t>(lead * 29));
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
  WithEachStepSet([&] {
    for (std::size_t first = 0; first < 9; ++first) {
      for (const std::size_t count : {bytes.size() - first, std::size_t{5}, std::size_t{23}}) {
        std::vector<float> floats(count + 1, -1.0f);
        ResampleBytesToFloats(bytes.data() + first, count, floats.data());
        for (std::size_t i = 0; i < count; ++i) {
          ASSERT_EQ(floats[i], static_cast<float>(bytes[first + i]) / 255.0f)
              << "byte " << int{bytes[first + i]} << " at " << i << " of " << count << " from " << first;
        }
        EXPECT_EQ(floats[count], -1.0f) << "written past the end";
      }
    }
  });
}

// Floats become bytes as the library rounds them, (int)(saturate(f) * 255 +
// 0.5) with the sum in double: checked at every level's half-way point and
// the floats either side of it, and outside [0, 1].
TEST(Resampling, FloatsBecomeTheLibrarysBytes) {
  std::vector<float> values = {-1.0f, -0.0f, 0.0f, 1.0f, 1.0f + 1e-7f, 2.0f, 1e30f, -1e30f};
  for (int level = 0; level < 256; ++level) {
    const float half = (level + 0.5f) / 255.0f;
    for (float value : {half, std::nextafter(half, 0.0f), std::nextafter(half, 2.0f), level / 255.0f}) {
      values.push_back(value);
    }
  }
  const auto library = [](float f) {
    const float saturated = f < 0 ? 0 : f > 1 ? 1 : f;
    return static_cast<std::uint8_t>(static_cast<int>(saturated * 255.0f + 0.5));
  };
  WithEachStepSet([&] {
    for (std::size_t first = 0; first < 9; ++first) {
      const std::size_t count = values.size() - first;
      std::vector<std::uint8_t> bytes(count + 1, 0xEE);
      ResampleFloatsToBytes(values.data() + first, count, bytes.data());
      for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(int{bytes[i]}, int{library(values[first + i])}) << "value " << values[first + i] << " at " << i;
      }
      EXPECT_EQ(bytes[count], 0xEE) << "written past the end";
    }
  });
}

// Target rows are made while the source is still coming in, so only a band of
// source rows is ever held.
TEST(Resampling, TargetRowsAreMadeBeforeTheLastSourceRowArrives) {
  const Picture p = MakePicture("random", 400, 3000);
  StreamingResampler resampler(p.width, p.height, 100, 750);
  resampler.TakeRows(0, 1000, p.pixels.data());
  EXPECT_GE(resampler.FinishedRows(), 200);
  EXPECT_LE(resampler.FinishedRows(), 250);
  resampler.TakeRows(1000, 2000, p.pixels.data() + 1000 * 400);
  EXPECT_EQ(resampler.Finish(), ResizeInBands(p, 100, 750, 3000));
}

// A damaged file ends early: the rows never handed over count as white, and
// rows skipped over in the middle too.
TEST(Resampling, MissingRowsCountAsWhite) {
  Picture black{"black", 80, 80, std::vector<ColorRef>(80 * 80, kBlack)};
  Picture half_white = black;
  std::fill(half_white.pixels.begin() + 40 * 80, half_white.pixels.end(), kWhite);
  StreamingResampler cut(80, 80, 20, 20);
  cut.TakeRows(0, 40, black.pixels.data());
  EXPECT_EQ(LargestDifference(cut.Finish(), ResizePicture(half_white.pixels.data(), 80, 80, 20, 20)), 0);

  Picture middle_white = black;
  std::fill(middle_white.pixels.begin() + 20 * 80, middle_white.pixels.begin() + 50 * 80, kWhite);
  StreamingResampler gap(80, 80, 20, 20);
  gap.TakeRows(0, 20, black.pixels.data());
  gap.TakeRows(50, 30, black.pixels.data());
  gap.TakeRows(60, 5, black.pixels.data());  // handed over again: ignored
  EXPECT_EQ(LargestDifference(gap.Finish(), ResizePicture(middle_white.pixels.data(), 80, 80, 20, 20)), 0);

  StreamingResampler nothing(5, 5, 3, 2);
  EXPECT_EQ(nothing.Finish(), std::vector<ColorRef>(6, kWhite));
}

TEST(Resampling, SidesBelowOneAreRefused) {
  EXPECT_THROW(StreamingResampler(0, 5, 3, 3), std::invalid_argument);
  EXPECT_THROW(StreamingResampler(5, 5, 3, 0), std::invalid_argument);
  const ColorRef pixel = kWhite;
  EXPECT_THROW(ResizePicture(&pixel, 1, 1, -1, 1), std::invalid_argument);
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

// Many random sides, each set of steps, colours and decoded rows alike: every
// byte as the library's one call per band gives it.
TEST(Resampling, RandomSidesGiveTheLibrarysBytesWithEachStepSet) {
  std::mt19937 rng(14);
  const auto side = [&](int most) { return std::uniform_int_distribution<int>(1, most)(rng); };
  for (int round = 0; round < 150; ++round) {
    const int width = side(round % 3 == 0 ? 9 : 90);
    const int height = side(80);
    const int target_width = round % 5 == 0 ? side(3 * width) : side(width);
    const int target_height = round % 7 == 0 ? side(2 * height) : side(height);
    const Picture p = MakePicture("noise", width, height, static_cast<unsigned>(round));
    const std::vector<ColorRef> library =
        ResizePictureInLibraryBands(p.pixels.data(), width, height, target_width, target_height);
    const int band = side(height);
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    const std::vector<std::uint8_t> bgr = BgrRowsOf(p, stride);
    WithEachStepSet([&] {
      EXPECT_EQ(ResizeInBands(p, target_width, target_height, band), library)
          << width << "x" << height << " -> " << target_width << "x" << target_height << " bands " << band;
      EXPECT_EQ(ResizeBgrInBands(p, bgr, stride, target_width, target_height, band), library)
          << "bgr " << width << "x" << height << " -> " << target_width << "x" << target_height;
    });
  }
}

}  // namespace
