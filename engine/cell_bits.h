#pragma once
// A cell or glyph mask as a 104-bit set: bit j of the cell (j = y * 8 + x) is
// bit j of `low` for j < 64 and bit j - 64 of `high` otherwise. Row y of the
// cell is therefore byte y of the pair read as one little-endian number.
#include <cstdint>

#include "engine/glyph_mask_table.h"

struct CellBits {
  std::uint64_t low = 0;
  std::uint64_t high = 0;  // only the low 40 bits are ever set

  friend bool operator==(const CellBits&, const CellBits&) = default;
};

inline CellBits CellBitsFromMask(const CellMask& mask) {
  CellBits bits;
  for (int j = 0; j < CELL_PIXELS; ++j) {
    if (!mask[j]) continue;
    if (j < 64) {
      bits.low |= std::uint64_t{1} << j;
    } else {
      bits.high |= std::uint64_t{1} << (j - 64);
    }
  }
  return bits;
}

// Row y of a cell, bit x for column x.
inline std::uint8_t CellRowOf(const CellBits& bits, int y) {
  return static_cast<std::uint8_t>(y < 8 ? bits.low >> (8 * y) : bits.high >> (8 * (y - 8)));
}

// Row y of a cell (bit x = column x) placed where CellBits keeps it.
inline void SetCellRow(CellBits& bits, int y, std::uint8_t row) {
  if (y < 8) {
    bits.low |= std::uint64_t{row} << (8 * y);
  } else {
    bits.high |= std::uint64_t{row} << (8 * (y - 8));
  }
}
