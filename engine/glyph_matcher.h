#pragma once
// Chooses, for one cell, the character code whose glyph mask agrees with the
// cell in the most of its 104 pixel positions; the lowest code wins a tie.
#include <array>
#include <cstdint>

#include "engine/cell_bits.h"
#include "engine/glyph_mask_table.h"

// The plain method: 255 codes x 104 byte comparisons. Kept as the reference
// the fast matcher is checked and measured against.
std::uint8_t MatchCellBytes(const GlyphMaskTable& table, const CellMask& cell);

enum class PopcountMethod { kHardware, kSoftware };

// Whether this processor has the POPCNT instruction (the x86-64 and i686
// baselines do not promise it).
bool HardwarePopcountAvailable();
PopcountMethod FastestPopcountMethod();

// The same choice on bit sets: agreement = 104 - popcount(cell XOR mask).
class GlyphMatcher {
 public:
  explicit GlyphMatcher(const GlyphMaskTable& table, PopcountMethod method = FastestPopcountMethod());

  std::uint8_t Match(const CellBits& cell) const { return match_(masks_.data(), cell); }
  PopcountMethod method() const { return method_; }

  using MatchFunction = std::uint8_t (*)(const CellBits* masks, const CellBits& cell);

 private:
  std::array<CellBits, GLYPH_CODES> masks_{};  // indexed by code; entry 0 is never matched
  PopcountMethod method_;
  MatchFunction match_;
};
