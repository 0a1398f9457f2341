#pragma once
// Random glyph tables and pictures shared by the engine's native tests.
#include <random>
#include <vector>

#include "engine/glyph_mask_table.h"
#include "imaging/color.h"

inline CellMask RandomMask(std::mt19937& rng, double ink_share) {
  std::bernoulli_distribution ink(ink_share);
  CellMask mask{};
  for (auto& bit : mask) bit = ink(rng) ? 1 : 0;
  return mask;
}

// Glyph-like densities from empty to about half ink, a few codes repeating.
inline GlyphMaskTable TableOfRandomDensities(std::mt19937& rng) {
  GlyphMaskTable table;
  for (int code = 1; code < kGlyphCodes; ++code) table.rows[code] = RandomMask(rng, (code % 11) * 0.05);
  for (int code = 200; code < kGlyphCodes; code += 9) table.rows[code] = table.rows[code - 100];
  return table;
}

// A color whose components add up to `sum` (0 to 765).
inline ColorRef ColorWithSum(int sum) {
  const int r = sum < 255 ? sum : 255;
  const int g = sum - r < 255 ? sum - r : 255;
  return MakeColor(r, g, sum - r - g);
}

// A picture read like a bitmap through ReadPixel: outside it, kInvalidColor.
struct TestPicture {
  int width = 0;
  int height = 0;
  std::vector<ColorRef> pixels;  // row by row, top row first

  ColorRef ReadPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return kInvalidColor;
    return pixels[static_cast<std::size_t>(y) * width + x];
  }
};

// Black, white, random colors, colors whose sum sits exactly on the usual
// thresholds, and smooth gradients, so cells of every kind turn up.
inline TestPicture MakeTestPicture(int width, int height, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> kind(0, 5);
  std::uniform_int_distribution<int> component(0, 255);
  const int on_threshold[] = {0, 366, 733};
  TestPicture picture{width, height, {}};
  picture.pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      ColorRef c = 0;
      switch (kind(rng)) {
        case 0: c = kBlack; break;
        case 1: c = kWhite; break;
        case 2: c = MakeColor(component(rng), component(rng), component(rng)); break;
        case 3: c = ColorWithSum(on_threshold[component(rng) % 3]); break;
        default: c = ColorWithSum((x * 7 + y * 3) % 766); break;
      }
      picture.pixels[static_cast<std::size_t>(y) * width + x] = c;
    }
  }
  return picture;
}
