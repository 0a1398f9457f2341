// Block elements and braille patterns against their geometric definition:
// regions of the unit cell, a pixel inked when its centre lies inside one
// (closed at the top and left, open at the bottom and right).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/rule_glyphs.h"

namespace {

struct Region {
  double left, top, right, bottom;  // fractions of the cell's width and height
};

bool Covers(const std::vector<Region>& regions, int x, int y) {
  const double cx = (x + 0.5) / CELL_WIDTH, cy = (y + 0.5) / CELL_HEIGHT;
  for (const Region& r : regions) {
    if (cx >= r.left && cx < r.right && cy >= r.top && cy < r.bottom) return true;
  }
  return false;
}

std::string Picture(const CellBits& bits) {
  std::string out;
  for (int y = 0; y < CELL_HEIGHT; ++y) {
    for (int x = 0; x < CELL_WIDTH; ++x) out += (CellRowOf(bits, y) >> x & 1) ? '#' : '.';
    out += '\n';
  }
  return out;
}

CellBits Drawn(const std::vector<Region>& regions) {
  CellBits bits;
  for (int y = 0; y < CELL_HEIGHT; ++y) {
    unsigned row = 0;
    for (int x = 0; x < CELL_WIDTH; ++x) row |= static_cast<unsigned>(Covers(regions, x, y)) << x;
    SetCellRow(bits, y, static_cast<std::uint8_t>(row));
  }
  return bits;
}

// The shades as dither patterns: a pixel of each 2 x 2 square, two, three.
CellBits Shade(int level) {
  CellBits bits;
  for (int y = 0; y < CELL_HEIGHT; ++y) {
    unsigned row = 0;
    for (int x = 0; x < CELL_WIDTH; ++x) {
      const int place = (y % 2) * 2 + x % 2;  // 0 top left of the square, 3 bottom right
      const bool ink = level == 1 ? place == 0 : level == 2 ? (place == 0 || place == 3) : place != 3;
      row |= static_cast<unsigned>(ink) << x;
    }
    SetCellRow(bits, y, static_cast<std::uint8_t>(row));
  }
  return bits;
}

TEST(RuleGlyphs, BlockElementsAreTheirRegions) {
  const Region ul{0, 0, 0.5, 0.5}, ur{0.5, 0, 1, 0.5}, ll{0, 0.5, 0.5, 1}, lr{0.5, 0.5, 1, 1};
  std::vector<std::pair<char32_t, std::vector<Region>>> cases = {
      {0x2580, {{0, 0, 1, 0.5}}},        {0x2588, {{0, 0, 1, 1}}},     {0x2590, {{0.5, 0, 1, 1}}},
      {0x2594, {{0, 0, 1, 0.125}}},      {0x2595, {{0.875, 0, 1, 1}}}, {0x2596, {ll}},
      {0x2597, {lr}},                    {0x2598, {ul}},               {0x2599, {ul, ll, lr}},
      {0x259A, {ul, lr}},                {0x259B, {ul, ur, ll}},       {0x259C, {ul, ur, lr}},
      {0x259D, {ur}},                    {0x259E, {ur, ll}},           {0x259F, {ur, ll, lr}},
  };
  for (int n = 1; n <= 7; ++n) {
    cases.push_back({static_cast<char32_t>(0x2580 + n), {{0, 1 - n / 8.0, 1, 1}}});  // lower n eighths
    cases.push_back({static_cast<char32_t>(0x2590 - n), {{0, 0, n / 8.0, 1}}});      // left n eighths
  }
  for (const auto& [character, regions] : cases) {
    const std::optional<CellBits> drawn = RuleDrawnGlyph(character);
    ASSERT_TRUE(drawn) << std::hex << static_cast<unsigned>(character);
    EXPECT_EQ(Picture(*drawn), Picture(Drawn(regions))) << "U+" << std::hex << static_cast<unsigned>(character);
  }
  for (int level = 1; level <= 3; ++level) {
    EXPECT_EQ(Picture(*RuleDrawnGlyph(0x2590 + level)), Picture(Shade(level))) << "shade " << level;
  }
}

// Halves and quadrants share their edges: the upper and lower halves make the
// full block with no pixel in both.
TEST(RuleGlyphs, HalvesTileTheCell) {
  const CellBits upper = *RuleDrawnGlyph(0x2580), lower = *RuleDrawnGlyph(0x2584), full = *RuleDrawnGlyph(0x2588);
  EXPECT_EQ((upper.low & lower.low) | (upper.high & lower.high), 0u);
  EXPECT_EQ((CellBits{upper.low | lower.low, upper.high | lower.high}), full);
}

// Dot n of the pattern U+2800 + 2^(n-1): columns of dots 1, 2, 3, 7 and 4, 5,
// 6, 8; each a square one pixel each way from its centre at 1/4 or 3/4 of the
// width and 1/8, 3/8, 5/8 or 7/8 of the height.
TEST(RuleGlyphs, BraillePatternsAreTheirDots) {
  const double dot_x[8] = {0.25, 0.25, 0.25, 0.75, 0.75, 0.75, 0.25, 0.75};
  const double dot_y[8] = {0.125, 0.375, 0.625, 0.125, 0.375, 0.625, 0.875, 0.875};
  for (unsigned pattern = 0; pattern < 256; ++pattern) {
    std::vector<Region> regions;
    for (int dot = 0; dot < 8; ++dot) {
      if (!(pattern >> dot & 1)) continue;
      regions.push_back({dot_x[dot] - 1.0 / CELL_WIDTH, dot_y[dot] - 1.0 / CELL_HEIGHT, dot_x[dot] + 1.0 / CELL_WIDTH,
                         dot_y[dot] + 1.0 / CELL_HEIGHT});
    }
    const std::optional<CellBits> drawn = RuleDrawnGlyph(0x2800 + pattern);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(Picture(*drawn), Picture(Drawn(regions))) << "pattern " << pattern;
  }
}

TEST(RuleGlyphs, OtherCharactersAreTheFaces) {
  for (const char32_t c : {char32_t{'A'}, char32_t{0x257F}, char32_t{0x25A0}, char32_t{0x27FF}, char32_t{0x2900}}) {
    EXPECT_FALSE(RuleDrawnGlyph(c)) << std::hex << static_cast<unsigned>(c);
  }
}

}  // namespace
