#include "engine/glyph_matcher.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "engine/processor_features.h"

#if defined(__x86_64__) || defined(__i386__)
#define GW_X86 1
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

// Each candidate's distance and entry in one key, so that sorting the keys
// orders by distance, then entry.
template <typename Popcount>
__attribute__((always_inline)) inline std::vector<GlyphIndex> RankNearest(std::span<const GlyphMatcher::Candidate> candidates,
                                                                         const CellBits& cell, const CellBits& other,
                                                                         std::size_t count, Popcount popcount) {
  std::vector<std::uint32_t> keys(candidates.size());
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    const CellBits& mask = candidates[k].mask;
    const int distance = std::min(popcount(cell.low ^ mask.low, cell.high ^ mask.high),
                                  popcount(other.low ^ mask.low, other.high ^ mask.high));
    keys[k] = static_cast<std::uint32_t>(distance) << 16 | candidates[k].index;
  }
  const std::size_t kept = std::min(count, keys.size());
  std::partial_sort(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(kept), keys.end());
  std::vector<GlyphIndex> nearest(kept);
  for (std::size_t i = 0; i < kept; ++i) nearest[i] = static_cast<GlyphIndex>(keys[i] & 0xFFFF);
  return nearest;
}

GlyphIndex MatchWithSoftwarePopcount(const GlyphMatcher& matcher, const CellBits& cell) {
  return SearchOutward(matcher, cell, SoftwarePopcount{});
}

std::vector<GlyphIndex> NearestWithSoftwarePopcount(const GlyphMatcher& matcher, const CellBits& cell,
                                                    const CellBits& other, std::size_t count) {
  return RankNearest(matcher.candidates(), cell, other, count, SoftwarePopcount{});
}

#ifdef GW_X86
// Compiled for POPCNT and called only when the processor has it.
__attribute__((target("popcnt"))) GlyphIndex MatchWithHardwarePopcount(const GlyphMatcher& matcher,
                                                                        const CellBits& cell) {
  return SearchOutward(matcher, cell, HardwarePopcount{});
}

__attribute__((target("popcnt"))) std::vector<GlyphIndex> NearestWithHardwarePopcount(const GlyphMatcher& matcher,
                                                                                       const CellBits& cell,
                                                                                       const CellBits& other,
                                                                                       std::size_t count) {
  return RankNearest(matcher.candidates(), cell, other, count, HardwarePopcount{});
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
    : method_(method), match_(MatchWithSoftwarePopcount), nearest_(NearestWithSoftwarePopcount) {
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
#ifdef GW_X86
  if (method == PopcountMethod::kHardware && HardwarePopcountAvailable()) {
    match_ = MatchWithHardwarePopcount;
    nearest_ = NearestWithHardwarePopcount;
  } else {
    method_ = PopcountMethod::kSoftware;
  }
#else
  method_ = PopcountMethod::kSoftware;
#endif
}
