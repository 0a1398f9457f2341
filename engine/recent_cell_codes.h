#pragma once
// Photographs repeat cells: flat areas give the same all-ink or
// all-background cell again and again. A cell's code depends on nothing but
// the cell, so remembering recent cells skips most matching and changes no
// byte of the text.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/glyph_matcher.h"

class RecentCellCodes {
 public:
  // 2^slot_bits cells are remembered, one per slot of a hash of the cell.
  explicit RecentCellCodes(const GlyphMatcher& matcher, int slot_bits = 12)
      : matcher_(matcher), slot_bits_(slot_bits), entries_(new Entry[std::size_t{1} << slot_bits]) {}

  GlyphIndex Match(const CellBits& cell) {
    Entry& entry = entries_[SlotOf(cell)];
    const auto code = static_cast<GlyphIndex>(entry.high_and_code >> kCodeShift);
    if (code != 0 && entry.low == cell.low && (entry.high_and_code & kHighBits) == cell.high) return code;
    const GlyphIndex matched = matcher_.Match(cell);
    entry = {cell.low, cell.high | std::uint64_t{matched} << kCodeShift};
    return matched;
  }

 private:
  // The glyph's entry rides in the top 16 bits of the cell's high word,
  // which a cell never sets: 16 bytes a slot instead of 24, so the slots of
  // a large picture take 64 KB of fresh pages, not 96.
  static constexpr int kCodeShift = 48;
  static constexpr std::uint64_t kHighBits = (std::uint64_t{1} << (CELL_PIXELS - 64)) - 1;
  static_assert(CELL_PIXELS - 64 <= kCodeShift, "a cell's high word leaves its top 16 bits free");
  struct Entry {
    std::uint64_t low = 0;
    std::uint64_t high_and_code = 0;  // entry 0: empty, since a match is never entry 0
  };

  std::size_t SlotOf(const CellBits& cell) const {
    if (slot_bits_ == 0) return 0;
    const std::uint64_t mixed = (cell.low * 0x9E3779B97F4A7C15ull) ^ (cell.high * 0xC2B2AE3D27D4EB4Full);
    return static_cast<std::size_t>(mixed >> (64 - slot_bits_));
  }

  const GlyphMatcher& matcher_;
  int slot_bits_;
  std::unique_ptr<Entry[]> entries_;
};
