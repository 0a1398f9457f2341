#include "engine/rule_glyphs.h"

namespace {

// A box of the cell in eighths of its width and height: [left, right) x [top, bottom).
struct Eighths {
  int left = 0, top = 0, right = 8, bottom = 8;
};

// The first pixel whose centre lies at or past `eighths` / 8 of `side` pixels:
// the least p with (p + 1/2) * 8 >= eighths * side.
int FirstPixelFrom(int eighths, int side) { return (2 * eighths * side - 8 + 15) / 16; }

void FillBox(CellBits& bits, const Eighths& box) {
  const int x0 = FirstPixelFrom(box.left, CELL_WIDTH), x1 = FirstPixelFrom(box.right, CELL_WIDTH);
  const int y0 = FirstPixelFrom(box.top, CELL_HEIGHT), y1 = FirstPixelFrom(box.bottom, CELL_HEIGHT);
  for (int y = y0; y < y1; ++y) {
    unsigned row = 0;
    for (int x = x0; x < x1; ++x) row |= 1u << x;
    SetCellRow(bits, y, static_cast<std::uint8_t>(row));
  }
}

// Shades: one pixel in four, every other pixel, three in four.
CellBits Shade(int level) {
  CellBits bits;
  for (int y = 0; y < CELL_HEIGHT; ++y) {
    unsigned row = 0;
    for (int x = 0; x < CELL_WIDTH; ++x) {
      const bool ink = level == 1 ? (x % 2 == 0 && y % 2 == 0) : level == 2 ? (x + y) % 2 == 0 : !(x % 2 == 1 && y % 2 == 1);
      row |= static_cast<unsigned>(ink) << x;
    }
    SetCellRow(bits, y, static_cast<std::uint8_t>(row));
  }
  return bits;
}

// Quadrants as bits: 1 upper left, 2 upper right, 4 lower left, 8 lower right.
CellBits Quadrants(unsigned which) {
  CellBits bits;
  if (which & 1) FillBox(bits, {0, 0, 4, 4});
  if (which & 2) FillBox(bits, {4, 0, 8, 4});
  if (which & 4) FillBox(bits, {0, 4, 4, 8});
  if (which & 8) FillBox(bits, {4, 4, 8, 8});
  return bits;
}

CellBits BlockElement(int offset) {
  CellBits bits;
  if (offset == 0) {
    FillBox(bits, {0, 0, 8, 4});  // upper half
  } else if (offset <= 8) {
    FillBox(bits, {0, 8 - offset, 8, 8});  // lower eighths, up to the full block
  } else if (offset <= 0xF) {
    FillBox(bits, {0, 0, 16 - offset, 8});  // left seven eighths down to one
  } else if (offset == 0x10) {
    FillBox(bits, {4, 0, 8, 8});  // right half
  } else if (offset <= 0x13) {
    bits = Shade(offset - 0x10);
  } else if (offset == 0x14) {
    FillBox(bits, {0, 0, 8, 1});  // upper one eighth
  } else if (offset == 0x15) {
    FillBox(bits, {7, 0, 8, 8});  // right one eighth
  } else {
    static constexpr unsigned kQuadrants[] = {4, 8, 1, 1 | 4 | 8, 1 | 8, 1 | 2 | 4, 1 | 2 | 8, 2, 2 | 4, 2 | 4 | 8};
    bits = Quadrants(kQuadrants[offset - 0x16]);
  }
  return bits;
}

// The eight dots in two columns of four: bits 0, 1, 2 and 6 of the pattern
// down the left column, 3, 4, 5 and 7 down the right. A dot is a square
// reaching one pixel each way from its centre, at 1/4 or 3/4 of the width
// and 1/8, 3/8, 5/8 or 7/8 of the height: the pixels whose centres lie
// inside are columns 1-2 or 5-6 and rows 1-2, 4-5, 7-8 or 10-11.
CellBits BraillePattern(unsigned pattern) {
  static constexpr int kColumn[8] = {0, 0, 0, 1, 1, 1, 0, 1};
  static constexpr int kRow[8] = {0, 1, 2, 0, 1, 2, 3, 3};
  static constexpr int kTopPixel[4] = {1, 4, 7, 10};
  CellBits bits;
  for (int dot = 0; dot < 8; ++dot) {
    if (!(pattern >> dot & 1)) continue;
    const auto columns = static_cast<std::uint8_t>(3u << (1 + 4 * kColumn[dot]));
    for (int y = kTopPixel[kRow[dot]]; y < kTopPixel[kRow[dot]] + 2; ++y) SetCellRow(bits, y, columns);
  }
  return bits;
}

}  // namespace

std::optional<CellBits> RuleDrawnGlyph(char32_t character) {
  if (character >= kFirstBlockElement && character <= kLastBlockElement) {
    return BlockElement(static_cast<int>(character - kFirstBlockElement));
  }
  if (character >= kFirstBraillePattern && character <= kLastBraillePattern) {
    return BraillePattern(static_cast<unsigned>(character - kFirstBraillePattern));
  }
  return std::nullopt;
}
