#pragma once
// Chooses, for one cell, the glyph whose mask agrees with the cell in the
// most of its 104 pixel positions; the lowest entry (code) wins a tie.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/cell_bits.h"
#include "engine/character_sets.h"
#include "engine/glyph_list.h"
#include "engine/glyph_mask_table.h"

enum class PopcountMethod { kHardware, kSoftware };

// Whether this processor has a population-count instruction: POPCNT on x86
// (the x86-64 and i686 baselines do not promise it), always in WebAssembly.
bool HardwarePopcountAvailable();
PopcountMethod FastestPopcountMethod();

// The choice on bit sets: agreement = 104 - popcount(cell XOR mask).
class GlyphMatcher {
 public:
  explicit GlyphMatcher(const GlyphMaskTable& table, PopcountMethod method = FastestPopcountMethod());
  // Chooses among the allowed codes only (at least one of 1..255, else
  // std::invalid_argument); Match gives the code.
  GlyphMatcher(const GlyphMaskTable& table, const AllowedCodes& allowed,
               PopcountMethod method = FastestPopcountMethod());
  // Chooses among the `candidates` entries of `masks` (at least one, else
  // std::invalid_argument); Match gives the entry.
  GlyphMatcher(std::span<const CellBits> masks, std::span<const GlyphIndex> candidates,
               PopcountMethod method = FastestPopcountMethod());

  GlyphIndex Match(const CellBits& cell) const { return match_(*this, cell); }
  // For a cell split in two, `cell` and `other`, in one pass over the
  // candidates: the glyph Match gives each, and into `nearest` the candidates
  // nearest either in bits (the nearer of the two for each glyph), nearest
  // first, the lower entry first at the same distance: as many as it holds,
  // up to kMostNearest, or as there are candidates.
  static constexpr std::size_t kMostNearest = 16;
  struct SplitMatch {
    GlyphIndex cell = 0;
    GlyphIndex other = 0;
    std::size_t nearest = 0;  // how many entries of `nearest` are filled
  };
  SplitMatch MatchSplit(const CellBits& cell, const CellBits& other, std::span<GlyphIndex> nearest) const {
    return match_split_(by_entry_, cell, other, nearest);
  }
  PopcountMethod method() const { return method_; }

  // A glyph's mask and entry, in the order the search reads them.
  struct Candidate {
    CellBits mask;
    GlyphIndex index = 0;
  };
  // The glyphs it chooses among, by ink count, then entry.
  std::span<const Candidate> candidates() const { return candidates_; }
  using MatchFunction = GlyphIndex (*)(const GlyphMatcher& matcher, const CellBits& cell);
  using MatchSplitFunction = SplitMatch (*)(std::span<const Candidate> by_entry, const CellBits& cell,
                                            const CellBits& other, std::span<GlyphIndex> nearest);

 private:
  // Any glyph's distance to a cell is at least the difference of their ink
  // counts, so the candidates are kept by ink count (then entry) and the
  // search goes outward from the cell's count, stopping where that
  // difference exceeds the best distance found.
  std::vector<Candidate> candidates_;
  std::array<std::uint16_t, CELL_PIXELS + 2> ink_start_{};  // candidates of ink n: [ink_start_[n], ink_start_[n + 1])
  // The same by entry alone, for MatchSplit, which reads them all.
  std::vector<Candidate> by_entry_;
  PopcountMethod method_;
  MatchFunction match_;
  MatchSplitFunction match_split_;

  template <typename Popcount>
  friend GlyphIndex SearchOutward(const GlyphMatcher& matcher, const CellBits& cell, Popcount popcount);
};
