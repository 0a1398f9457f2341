#pragma once
// Chooses, for one cell, the character code whose glyph mask agrees with the
// cell in the most of its 104 pixel positions; the lowest code wins a tie.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/cell_bits.h"
#include "engine/character_sets.h"
#include "engine/glyph_mask_table.h"

enum class PopcountMethod { kHardware, kSoftware };

// Whether this processor has the POPCNT instruction (the x86-64 and i686
// baselines do not promise it).
bool HardwarePopcountAvailable();
PopcountMethod FastestPopcountMethod();

// The same choice on bit sets: agreement = 104 - popcount(cell XOR mask).
class GlyphMatcher {
 public:
  explicit GlyphMatcher(const GlyphMaskTable& table, PopcountMethod method = FastestPopcountMethod());
  // Chooses among the allowed codes only (at least one of 1..255, else
  // std::invalid_argument); the lowest allowed code wins a tie.
  GlyphMatcher(const GlyphMaskTable& table, const AllowedCodes& allowed,
               PopcountMethod method = FastestPopcountMethod());

  std::uint8_t Match(const CellBits& cell) const { return codes_[match_(masks_.data(), cell)]; }
  PopcountMethod method() const { return method_; }
  // The allowed codes, lowest first.
  std::span<const std::uint8_t> codes() const { return {codes_.data() + 1, allowed_count_}; }

  using MatchFunction = std::uint8_t (*)(const CellBits* masks, const CellBits& cell);

 private:
  // Entries 1..255 hold the allowed codes' masks in rising code order, then
  // copies of the first one to fill: a copy ties with its original and comes
  // later, so it never wins, and every set keeps the one fixed loop. Entry 0
  // is never matched.
  std::array<CellBits, kGlyphCodes> masks_{};
  std::array<std::uint8_t, kGlyphCodes> codes_{};  // the code of each entry
  std::size_t allowed_count_ = 0;
  PopcountMethod method_;
  MatchFunction match_;
};
