#pragma once
// The recorded shape of every character code: which of the 104 pixels of its
// 8 x 13 cell come out pure black in the glyph font.
#include <array>
#include <cstdint>

inline constexpr int CELL_WIDTH = 8;
inline constexpr int CELL_HEIGHT = 13;
inline constexpr int CELL_PIXELS = CELL_WIDTH * CELL_HEIGHT;
inline constexpr int kGlyphCodes = 256;  // row 0 is never written and never matched

using CellMask = std::array<std::uint8_t, CELL_PIXELS>;  // index j = y * 8 + x; 1 ink, 0 background

struct GlyphMaskTable {
  std::array<CellMask, kGlyphCodes> rows{};
};

// A mask packed into bits, as the built-in table and the disk cache keep it:
// byte y is row y of the cell, bit x its column x (CellBits's bytes).
using GlyphRows = std::array<std::uint8_t, CELL_HEIGHT>;

inline GlyphRows PackedRows(const CellMask& mask) {
  GlyphRows rows{};
  for (int j = 0; j < CELL_PIXELS; ++j) rows[j / CELL_WIDTH] |= static_cast<std::uint8_t>((mask[j] ? 1 : 0) << (j % CELL_WIDTH));
  return rows;
}

inline void UnpackRows(const GlyphRows& rows, CellMask& mask) {
  for (int j = 0; j < CELL_PIXELS; ++j) mask[j] = (rows[j / CELL_WIDTH] >> (j % CELL_WIDTH)) & 1;
}

// The process-wide table: created zero-filled at start-up, filled once by
// BuildGlyphMaskTable, read-only afterwards.
GlyphMaskTable& TheGlyphMaskTable();
