#include "engine/glyph_matcher.h"

#include <algorithm>
#include <array>
#include <bit>
#include <stdexcept>

#include "engine/processor_features.h"

// The matcher with a population-count instruction: on x86 compiled for POPCNT
// and chosen when the processor has it; in WebAssembly always there.
#if defined(__x86_64__) || defined(__i386__)
#define GW_POPCOUNT_INSTRUCTION 1
#define GW_POPCOUNT_TARGET __attribute__((target("popcnt")))
#elif defined(__wasm__)
#define GW_POPCOUNT_INSTRUCTION 1
#define GW_POPCOUNT_TARGET
#endif

namespace {

// Bit count of a and b together without POPCNT. b has at most 40 bits set, so
// after the 2-bit step each 4-bit field of a + b holds at most 8 and the two
// words can share the remaining steps.
inline int SoftwarePopcount2(std::uint64_t a, std::uint64_t b) {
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

struct SoftwarePopcount {
  int operator()(std::uint64_t a, std::uint64_t b) const { return SoftwarePopcount2(a, b); }
};

// The POPCNT instruction once inlined into a function compiled for it.
struct HardwarePopcount {
  __attribute__((always_inline)) int operator()(std::uint64_t a, std::uint64_t b) const {
    return __builtin_popcountll(a) + __builtin_popcountll(b);
  }
};

int InkOf(const CellBits& bits) { return std::popcount(bits.low) + std::popcount(bits.high); }

}  // namespace

template <typename Popcount>
__attribute__((always_inline)) inline GlyphIndex SearchOutward(const GlyphMatcher& matcher, const CellBits& cell, Popcount popcount) {
  const int ink = popcount(cell.low, cell.high);
  int best_distance = CELL_PIXELS + 1;
  GlyphIndex best = 0;
  const GlyphMatcher::Candidate* candidates = matcher.candidates_.data();
  const auto search = [&](int count) {
    for (int k = matcher.ink_start_[count]; k < matcher.ink_start_[count + 1]; ++k) {
      const int distance = popcount(cell.low ^ candidates[k].mask.low, cell.high ^ candidates[k].mask.high);
      // Lowest distance wins, then the lowest entry.
      if (distance < best_distance || (distance == best_distance && candidates[k].index < best)) {
        best_distance = distance;
        best = candidates[k].index;
      }
    }
  };
  for (int step = 0; step <= best_distance && step <= CELL_PIXELS; ++step) {
    if (ink - step >= 0) search(ink - step);
    if (step > 0 && ink + step <= CELL_PIXELS) search(ink + step);
  }
  return best;
}

namespace {

// Each candidate's distance and entry in one key, so that the order of the
// keys is by distance, then entry; the least kept in order as they come.
// `kHalves`: the two are a whole cell's halves, so that a glyph's distance to
// `other` is the cell's pixels less its distance to `cell`.
template <bool kHalves, typename Popcount>
__attribute__((always_inline)) inline GlyphMatcher::SplitMatch RankCandidates(
    std::span<const GlyphMatcher::Candidate> candidates, const CellBits& cell, const CellBits& other,
    std::span<GlyphIndex> nearest, Popcount popcount) {
  const std::size_t count = std::min({nearest.size(), GlyphMatcher::kMostNearest, candidates.size()});
  std::array<std::uint32_t, GlyphMatcher::kMostNearest> kept;
  std::size_t filled = 0;
  // Each side's best as Match finds it: lowest distance, then lowest entry.
  std::uint32_t best_for_cell = ~0u, best_for_other = ~0u;
  for (const GlyphMatcher::Candidate& candidate : candidates) {
    const CellBits& mask = candidate.mask;
    const auto to_cell = static_cast<std::uint32_t>(popcount(cell.low ^ mask.low, cell.high ^ mask.high));
    const auto to_other = kHalves ? CELL_PIXELS - to_cell
                                  : static_cast<std::uint32_t>(popcount(other.low ^ mask.low, other.high ^ mask.high));
    best_for_cell = std::min(best_for_cell, to_cell << 16 | candidate.index);
    best_for_other = std::min(best_for_other, to_other << 16 | candidate.index);
    const std::uint32_t key = std::min(to_cell, to_other) << 16 | candidate.index;
    if (count == 0 || (filled == count && key >= kept[count - 1])) continue;
    std::size_t at = filled < count ? filled++ : count - 1;
    for (; at > 0 && kept[at - 1] > key; --at) kept[at] = kept[at - 1];
    kept[at] = key;
  }
  for (std::size_t i = 0; i < count; ++i) nearest[i] = static_cast<GlyphIndex>(kept[i] & 0xFFFF);
  return {static_cast<GlyphIndex>(best_for_cell & 0xFFFF), static_cast<GlyphIndex>(best_for_other & 0xFFFF), count};
}

template <typename Popcount>
__attribute__((always_inline)) inline GlyphMatcher::SplitMatch MatchAndRank(
    std::span<const GlyphMatcher::Candidate> candidates, const CellBits& cell, const CellBits& other,
    std::span<GlyphIndex> nearest, Popcount popcount) {
  constexpr std::uint64_t kHighBits = (std::uint64_t{1} << (CELL_PIXELS - 64)) - 1;
  const bool halves = (cell.low & other.low) == 0 && (cell.high & other.high) == 0 &&
                      (cell.low | other.low) == ~std::uint64_t{0} && (cell.high | other.high) == kHighBits;
  return halves ? RankCandidates<true>(candidates, cell, other, nearest, popcount)
                : RankCandidates<false>(candidates, cell, other, nearest, popcount);
}

GlyphIndex MatchWithSoftwarePopcount(const GlyphMatcher& matcher, const CellBits& cell) {
  return SearchOutward(matcher, cell, SoftwarePopcount{});
}

GlyphMatcher::SplitMatch MatchSplitWithSoftwarePopcount(const GlyphMatcher& matcher, const CellBits& cell,
                                                        const CellBits& other, std::span<GlyphIndex> nearest) {
  return MatchAndRank(matcher.candidates(), cell, other, nearest, SoftwarePopcount{});
}

#ifdef GW_POPCOUNT_INSTRUCTION
GW_POPCOUNT_TARGET GlyphIndex MatchWithHardwarePopcount(const GlyphMatcher& matcher,
                                                                        const CellBits& cell) {
  return SearchOutward(matcher, cell, HardwarePopcount{});
}

GW_POPCOUNT_TARGET GlyphMatcher::SplitMatch MatchSplitWithHardwarePopcount(
    const GlyphMatcher& matcher, const CellBits& cell, const CellBits& other, std::span<GlyphIndex> nearest) {
  return MatchAndRank(matcher.candidates(), cell, other, nearest, HardwarePopcount{});
}
#endif

std::vector<GlyphIndex> CodesOf(const AllowedCodes& allowed) {
  std::vector<GlyphIndex> codes;
  for (int code = 1; code < kGlyphCodes; ++code) {
    if (allowed.test(code)) codes.push_back(static_cast<GlyphIndex>(code));
  }
  if (codes.empty()) throw std::invalid_argument("no character code is allowed");
  return codes;
}

}  // namespace

bool HardwarePopcountAvailable() { return TheProcessorFeatures().popcnt; }

PopcountMethod FastestPopcountMethod() {
  static const PopcountMethod method =
      HardwarePopcountAvailable() ? PopcountMethod::kHardware : PopcountMethod::kSoftware;
  return method;
}

GlyphMatcher::GlyphMatcher(const GlyphMaskTable& table, PopcountMethod method)
    : GlyphMatcher(table, AllowedCodesOf(CharacterSet::kAll), method) {}

GlyphMatcher::GlyphMatcher(const GlyphMaskTable& table, const AllowedCodes& allowed, PopcountMethod method)
    : GlyphMatcher(GlyphList(table).masks, CodesOf(allowed), method) {}

GlyphMatcher::GlyphMatcher(std::span<const CellBits> masks, std::span<const GlyphIndex> candidates,
                           PopcountMethod method)
    : method_(method), match_(MatchWithSoftwarePopcount), match_split_(MatchSplitWithSoftwarePopcount) {
  for (const GlyphIndex index : candidates) {
    if (index >= masks.size()) throw std::invalid_argument("a candidate glyph has no mask");
    candidates_.push_back({masks[index], index});
  }
  if (candidates_.empty()) throw std::invalid_argument("no glyph is allowed");
  std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& a, const Candidate& b) {
    const int ink_a = InkOf(a.mask), ink_b = InkOf(b.mask);
    return ink_a != ink_b ? ink_a < ink_b : a.index < b.index;
  });
  std::size_t k = 0;
  for (int count = 0; count <= CELL_PIXELS + 1; ++count) {
    ink_start_[count] = static_cast<std::uint16_t>(k);
    while (k < candidates_.size() && InkOf(candidates_[k].mask) == count) ++k;
  }
#ifdef GW_POPCOUNT_INSTRUCTION
  if (method == PopcountMethod::kHardware && HardwarePopcountAvailable()) {
    match_ = MatchWithHardwarePopcount;
    match_split_ = MatchSplitWithHardwarePopcount;
  } else {
    method_ = PopcountMethod::kSoftware;
  }
#else
  method_ = PopcountMethod::kSoftware;
#endif
}
