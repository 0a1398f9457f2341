// The integer OKLab and palette choice against the same arithmetic done
// independently in double precision.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/color_space.h"

namespace {

struct Lab {
  double l, a, b;
};

double Linear(unsigned c) {
  const double s = c / 255.0;
  return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

// OKLab as published, in doubles.
Lab ReferenceOkLab(ColorRef color) {
  const double r = Linear(RedOf(color)), g = Linear(GreenOf(color)), b = Linear(BlueOf(color));
  const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

double Distance(const Lab& p, const Lab& q) {
  return (p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b);
}

std::vector<ColorRef> SomeColors() {
  std::vector<ColorRef> colors;
  for (unsigned v = 0; v < 256; ++v) colors.push_back(MakeColor(v, v, v));
  std::mt19937 rng(7);
  std::uniform_int_distribution<unsigned> any(0, 255);
  for (int i = 0; i < 20000; ++i) colors.push_back(MakeColor(any(rng), any(rng), any(rng)));
  return colors;
}

TEST(ColorSpace, LinearTableFollowsTheSrgbCurve) {
  for (unsigned c = 0; c < 256; ++c) {
    EXPECT_NEAR(LinearOfComponent(static_cast<std::uint8_t>(c)), Linear(c) * 1048576.0, 0.5 + 1e-9) << c;
  }
}

// Back from linear light: each component's own value gives it again, and a
// value between two gives the nearer (the lower when halfway).
TEST(ColorSpace, LinearLightBackToTheNearestComponent) {
  EXPECT_EQ(ComponentOfLinear(1u << 21), 255);  // beyond white
  for (unsigned c = 0; c < 256; ++c) {
    const std::uint32_t linear = LinearOfComponent(static_cast<std::uint8_t>(c));
    EXPECT_EQ(ComponentOfLinear(linear), c);
    if (c == 255) continue;
    const std::uint32_t next = LinearOfComponent(static_cast<std::uint8_t>(c + 1));
    EXPECT_EQ(ComponentOfLinear(linear + (next - linear) / 2), c) << "halfway or below, after " << c;
    EXPECT_EQ(ComponentOfLinear(linear + (next - linear) / 2 + 1), c + 1) << "past halfway, after " << c;
  }
}

TEST(ColorSpace, OkLabAgreesWithDoublePrecision) {
  for (const ColorRef color : SomeColors()) {
    const OkLab lab = OkLabOf(color);
    const Lab reference = ReferenceOkLab(color);
    // A few units of 1/65536: the cube root is taken to 1/65536.
    EXPECT_NEAR(lab.l / 65536.0, reference.l, 1e-4) << std::hex << color;
    EXPECT_NEAR(lab.a / 65536.0, reference.a, 1e-4) << std::hex << color;
    EXPECT_NEAR(lab.b / 65536.0, reference.b, 1e-4) << std::hex << color;
  }
  // White has no hue, and greys none either.
  EXPECT_EQ(OkLabOf(kWhite).a, 0);
  EXPECT_EQ(OkLabOf(kWhite).b, 0);
  EXPECT_EQ(OkLabOf(kBlack).l, 0);
}

TEST(ColorSpace, XtermPaletteEntries) {
  const struct {
    int entry;
    ColorRef color;
  } cases[] = {{0, MakeColor(0, 0, 0)},        {1, MakeColor(205, 0, 0)},      {12, MakeColor(92, 92, 255)},
               {15, MakeColor(255, 255, 255)}, {16, MakeColor(0, 0, 0)},       {17, MakeColor(0, 0, 95)},
               {52, MakeColor(95, 0, 0)},      {196, MakeColor(255, 0, 0)},    {231, MakeColor(255, 255, 255)},
               {232, MakeColor(8, 8, 8)},      {255, MakeColor(238, 238, 238)}};
  for (const auto& c : cases) EXPECT_EQ(XtermColor(c.entry), c.color) << c.entry;
}

// Brute force over the palette in double-precision OKLab: the entry chosen is
// the nearest, or within rounding of it.
TEST(ColorSpace, NearestEntryAgreesWithBruteForce) {
  for (const ColorPalette palette : {ColorPalette::k16, ColorPalette::k256}) {
    const int first = palette == ColorPalette::k16 ? 0 : 16;
    const int end = palette == ColorPalette::k16 ? 16 : 256;
    int differing = 0;
    for (const ColorRef color : SomeColors()) {
      const Lab lab = ReferenceOkLab(color);
      double best = 1e9;
      int best_entry = -1;
      for (int entry = first; entry < end; ++entry) {
        const double d = Distance(lab, ReferenceOkLab(XtermColor(entry)));
        if (d < best) {
          best = d;
          best_entry = entry;
        }
      }
      const int chosen = NearestPaletteEntry(color, palette);
      ASSERT_GE(chosen, first);
      ASSERT_LT(chosen, end);
      differing += chosen != best_entry;
      EXPECT_LE(std::sqrt(Distance(lab, ReferenceOkLab(XtermColor(chosen)))), std::sqrt(best) + 3e-4)
          << std::hex << color;
    }
    EXPECT_LT(differing, 20) << "near ties only";
  }
}

TEST(ColorSpace, PaletteColorsAreTheirOwnNearest) {
  for (int entry = 16; entry < 256; ++entry) EXPECT_EQ(NearestPaletteEntry(XtermColor(entry), ColorPalette::k256), entry);
  for (int entry = 0; entry < 16; ++entry) EXPECT_EQ(NearestPaletteEntry(XtermColor(entry), ColorPalette::k16), entry);
}

// Where RGB distance and a perceptual one disagree: dark blue and dark red are
// nearer black than blue and red in RGB, but read as blue and red.
TEST(ColorSpace, NearestIsPerceptualNotRgb) {
  EXPECT_EQ(NearestPaletteEntry(MakeColor(0, 0, 100), ColorPalette::k16), 4);
  EXPECT_EQ(NearestPaletteEntry(MakeColor(100, 0, 0), ColorPalette::k16), 1);
}

}  // namespace
