#pragma once
// A cell or glyph mask as a 104-bit set: bit j of the cell (j = y * 8 + x) is
// bit j of `low` for j < 64 and bit j - 64 of `high` otherwise. Row y of the
// cell is therefore byte y of the pair read as one little-endian number.
#include <bit>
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

// Bits set in a and b together by halving steps, for builds without a
// population-count instruction (a library call per word otherwise). After the
// 2-bit step every 4-bit field of either word holds at most 4, so the two
// words share the remaining steps.
inline int CountBitsBySteps(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t k1 = 0x5555555555555555ull;
  constexpr std::uint64_t k2 = 0x3333333333333333ull;
  constexpr std::uint64_t k4 = 0x0F0F0F0F0F0F0F0Full;
  a -= (a >> 1) & k1;
  b -= (b >> 1) & k1;
  a = (a & k2) + ((a >> 2) & k2);
  b = (b & k2) + ((b >> 2) & k2);
  a += b;
  a = (a & k4) + ((a >> 4) & k4);
  return static_cast<int>((a * 0x0101010101010101ull) >> 56);
}

// The pixels set in a cell: by the instruction where every processor the
// build runs on has it (WebAssembly always), else by steps.
inline int CountCellBits(const CellBits& bits) {
#if defined(__POPCNT__) || defined(__wasm__)
  return std::popcount(bits.low) + std::popcount(bits.high);
#else
  return CountBitsBySteps(bits.low, bits.high);
#endif
}
