#include "engine/glyph_matcher.h"

#include <algorithm>
#include <array>
#include <cstring>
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

struct SoftwarePopcount {
  int operator()(std::uint64_t a, std::uint64_t b) const { return CountBitsBySteps(a, b); }
};

// The POPCNT instruction once inlined into a function compiled for it.
struct HardwarePopcount {
  __attribute__((always_inline)) int operator()(std::uint64_t a, std::uint64_t b) const {
    return __builtin_popcountll(a) + __builtin_popcountll(b);
  }
};

// How many of `distances` are at most `limit`: in blocks that a byte counts,
// which the compiler turns into vector instructions.
std::size_t CountWithin(const std::uint8_t* distances, std::size_t size, std::uint8_t limit) {
  std::size_t total = 0;
  for (std::size_t from = 0; from < size; from += 255) {
    const std::size_t end = std::min(size, from + 255);
    std::uint8_t part = 0;
    for (std::size_t k = from; k < end; ++k) part += distances[k] <= limit;
    total += part;
  }
  return total;
}

// The least distance within which `wanted` (at most `size`) of `distances`
// lie, all of them in [least, greatest]: by halving that range, as counting
// over bytes is quick (a tally per distance was slower).
int ReachOf(const std::uint8_t* distances, std::size_t size, std::size_t wanted, int least, int greatest) {
  while (least < greatest) {
    const int middle = (least + greatest) / 2;
    if (CountWithin(distances, size, static_cast<std::uint8_t>(middle)) >= wanted) {
      greatest = middle;
    } else {
      least = middle + 1;
    }
  }
  return least;
}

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

// The candidates in order of entry, a chunk at a time: first every
// distance, in a loop of bit counts alone; then each side's best (the first
// of the least distance, as entries rise), the distance within which the
// nearest lie, and those within it, kept in order by keys of distance and
// entry. With the bookkeeping out of the counting loop and few branches that
// photos make unpredictable, this takes less than half the time of keeping
// each candidate in order as it comes.
template <typename Popcount>
__attribute__((always_inline)) inline GlyphMatcher::SplitMatch RankCandidates(
    std::span<const GlyphMatcher::Candidate> candidates, const CellBits& cell, const CellBits& other, bool halves,
    std::span<GlyphIndex> nearest, Popcount popcount) {
  constexpr std::size_t kChunk = 1024;
  std::array<std::uint8_t, kChunk> to_cell, to_other, nearer;
  std::array<std::uint16_t, kChunk> near_places;
  const std::size_t count = std::min({nearest.size(), GlyphMatcher::kMostNearest, candidates.size()});
  std::array<std::uint32_t, GlyphMatcher::kMostNearest> kept;
  std::size_t filled = 0;
  int reach = CELL_PIXELS;  // a candidate farther than this is not among the nearest
  int best_to_cell = CELL_PIXELS + 1, best_to_other = CELL_PIXELS + 1;
  GlyphMatcher::SplitMatch match{0, 0, count};
  for (std::size_t start = 0; start < candidates.size(); start += kChunk) {
    const std::size_t size = std::min(kChunk, candidates.size() - start);
    const GlyphMatcher::Candidate* chunk = candidates.data() + start;
    for (std::size_t k = 0; k < size; ++k) {
      to_cell[k] = static_cast<std::uint8_t>(popcount(cell.low ^ chunk[k].mask.low, cell.high ^ chunk[k].mask.high));
    }
    if (halves) {
      for (std::size_t k = 0; k < size; ++k) to_other[k] = static_cast<std::uint8_t>(CELL_PIXELS - to_cell[k]);
    } else {
      for (std::size_t k = 0; k < size; ++k) {
        to_other[k] =
            static_cast<std::uint8_t>(popcount(other.low ^ chunk[k].mask.low, other.high ^ chunk[k].mask.high));
      }
    }
    std::uint8_t least_to_cell = 255, least_to_other = 255, least_nearer = 255, greatest_nearer = 0;
    for (std::size_t k = 0; k < size; ++k) {
      least_to_cell = std::min(least_to_cell, to_cell[k]);
      least_to_other = std::min(least_to_other, to_other[k]);
      nearer[k] = std::min(to_cell[k], to_other[k]);
      least_nearer = std::min(least_nearer, nearer[k]);
      greatest_nearer = std::max(greatest_nearer, nearer[k]);
    }
    const auto first_at = [&](const std::array<std::uint8_t, kChunk>& distances, std::uint8_t distance) {
      const auto* at = static_cast<const std::uint8_t*>(std::memchr(distances.data(), distance, size));
      return chunk[at - distances.data()].index;
    };
    if (least_to_cell < best_to_cell) {
      best_to_cell = least_to_cell;
      match.cell = first_at(to_cell, least_to_cell);
    }
    if (least_to_other < best_to_other) {
      best_to_other = least_to_other;
      match.other = first_at(to_other, least_to_other);
    }
    if (count == 0) continue;
    // The chunk's own nearest lie within its reach, the whole's within both.
    reach = std::min(reach, ReachOf(nearer.data(), size, std::min(count, size), least_nearer, greatest_nearer));
    // Those within reach, gathered without a branch, then kept in order.
    std::size_t near_count = 0;
    for (std::size_t k = 0; k < size; ++k) {
      near_places[near_count] = static_cast<std::uint16_t>(k);
      near_count += nearer[k] <= reach;
    }
    for (std::size_t n = 0; n < near_count; ++n) {
      const std::size_t k = near_places[n];
      const std::uint32_t key = std::uint32_t{nearer[k]} << 16 | chunk[k].index;
      if (filled == count && key >= kept[count - 1]) continue;
      std::size_t at = filled < count ? filled++ : count - 1;
      for (; at > 0 && kept[at - 1] > key; --at) kept[at] = kept[at - 1];
      kept[at] = key;
    }
    if (filled == count) reach = std::min(reach, static_cast<int>(kept[count - 1] >> 16));
  }
  for (std::size_t i = 0; i < count; ++i) nearest[i] = static_cast<GlyphIndex>(kept[i] & 0xFFFF);
  return match;
}

template <typename Popcount>
__attribute__((always_inline)) inline GlyphMatcher::SplitMatch MatchAndRank(
    std::span<const GlyphMatcher::Candidate> candidates, const CellBits& cell, const CellBits& other,
    std::span<GlyphIndex> nearest, Popcount popcount) {
  constexpr std::uint64_t kHighBits = (std::uint64_t{1} << (CELL_PIXELS - 64)) - 1;
  const bool halves = (cell.low & other.low) == 0 && (cell.high & other.high) == 0 &&
                      (cell.low | other.low) == ~std::uint64_t{0} && (cell.high | other.high) == kHighBits;
  return RankCandidates(candidates, cell, other, halves, nearest, popcount);
}

GlyphIndex MatchWithSoftwarePopcount(const GlyphMatcher& matcher, const CellBits& cell) {
  return SearchOutward(matcher, cell, SoftwarePopcount{});
}

GlyphMatcher::SplitMatch MatchSplitWithSoftwarePopcount(std::span<const GlyphMatcher::Candidate> by_entry,
                                                        const CellBits& cell, const CellBits& other,
                                                        std::span<GlyphIndex> nearest) {
  return MatchAndRank(by_entry, cell, other, nearest, SoftwarePopcount{});
}

#ifdef GW_POPCOUNT_INSTRUCTION
GW_POPCOUNT_TARGET GlyphIndex MatchWithHardwarePopcount(const GlyphMatcher& matcher,
                                                                        const CellBits& cell) {
  return SearchOutward(matcher, cell, HardwarePopcount{});
}

GW_POPCOUNT_TARGET GlyphMatcher::SplitMatch MatchSplitWithHardwarePopcount(
    std::span<const GlyphMatcher::Candidate> by_entry, const CellBits& cell, const CellBits& other,
    std::span<GlyphIndex> nearest) {
  return MatchAndRank(by_entry, cell, other, nearest, HardwarePopcount{});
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
  by_entry_ = candidates_;
  std::sort(by_entry_.begin(), by_entry_.end(), [](const Candidate& a, const Candidate& b) { return a.index < b.index; });
  std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& a, const Candidate& b) {
    const int ink_a = CountCellBits(a.mask), ink_b = CountCellBits(b.mask);
    return ink_a != ink_b ? ink_a < ink_b : a.index < b.index;
  });
  std::size_t k = 0;
  for (int count = 0; count <= CELL_PIXELS + 1; ++count) {
    ink_start_[count] = static_cast<std::uint16_t>(k);
    while (k < candidates_.size() && CountCellBits(candidates_[k].mask) == count) ++k;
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
