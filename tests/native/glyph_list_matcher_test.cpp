// The matcher over glyph lists of any size (up to every class at once) held
// to a plain search of every candidate, on random and real glyphs and cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/builtin_glyph_table_linux.h"
#include "engine/glyph_matcher.h"
#include "engine/rule_glyphs.h"
#include "engine/symbol_glyphs.h"
#include "engine/text_conversion.h"
#include "engine_test_support.h"

namespace {

// The plain search: every candidate, the lowest distance, then the lowest entry.
GlyphIndex PlainSearch(const std::vector<CellBits>& masks, const std::vector<GlyphIndex>& candidates,
                       const CellBits& cell) {
  int best_distance = CELL_PIXELS + 1;
  GlyphIndex best = 0;
  for (const GlyphIndex index : candidates) {
    const int distance = std::popcount(cell.low ^ masks[index].low) + std::popcount(cell.high ^ masks[index].high);
    if (distance < best_distance || (distance == best_distance && index < best)) {
      best_distance = distance;
      best = index;
    }
  }
  return best;
}

struct GlyphSetCase {
  std::string name;
  std::vector<CellBits> masks;
  std::vector<GlyphIndex> candidates;
};

// `count` random masks of every density; with `pool`, drawn from a few
// shapes with a pixel or two flipped, so that many tie.
GlyphSetCase RandomSet(const std::string& name, int count, bool pool, std::mt19937& rng) {
  GlyphSetCase set{name, {CellBits{}}, {}};
  std::vector<CellMask> shapes;
  for (int i = 0; i < 8; ++i) shapes.push_back(RandomMask(rng, 0.1 * i));
  std::uniform_int_distribution<int> pick(0, 7), pixel(0, CELL_PIXELS - 1);
  std::uniform_real_distribution<double> share(0, 1);
  for (int i = 0; i < count; ++i) {
    CellMask mask = pool ? shapes[pick(rng)] : RandomMask(rng, share(rng));
    if (pool && i % 2) mask[pixel(rng)] ^= 1;
    set.masks.push_back(CellBitsFromMask(mask));
    set.candidates.push_back(static_cast<GlyphIndex>(i + 1));
  }
  return set;
}

// The real glyphs: the default face's table and every class, as convert builds them.
GlyphSetCase RealSet(const std::string& name, const std::string& expression) {
  GlyphMaskTable table;
  CopyBuiltInGlyphTable(table);
  SymbolSet symbols;
  EXPECT_EQ(ReadSymbolSet(expression, symbols), "");
  SymbolGlyphs glyphs;
  EXPECT_EQ(BuildSymbolGlyphs(symbols, MissingGlyphs::kLeaveOut, table, glyphs), "");
  return {name, glyphs.list.masks, glyphs.candidates};
}

// Cells of a picture thresholded as a conversion does, and random ones.
std::vector<CellBits> CellsToTry(std::mt19937& rng, const GlyphSetCase& set) {
  std::vector<CellBits> cells;
  const TestPicture picture = MakeTestPicture(8 * 24, 13 * 8, 11);
  for (int y0 = 0; y0 + CELL_HEIGHT <= picture.height; y0 += CELL_HEIGHT) {
    std::vector<CellBits> band;
    ThresholdBandIntoCells(picture.pixels.data() + static_cast<std::size_t>(y0) * picture.width, picture.width,
                           CELL_HEIGHT, InkRule{366, false}, band);
    cells.insert(cells.end(), band.begin(), band.end());
  }
  std::uniform_real_distribution<double> share(0, 1);
  std::uniform_int_distribution<std::size_t> glyph(0, set.candidates.size() - 1);
  std::uniform_int_distribution<int> pixel(0, CELL_PIXELS - 1);
  for (int i = 0; i < 400; ++i) {
    cells.push_back(CellBitsFromMask(RandomMask(rng, share(rng))));
    // A glyph with a pixel flipped: near it, and near its neighbours.
    CellBits bits = set.masks[set.candidates[glyph(rng)]];
    const int j = pixel(rng);
    (j < 64 ? bits.low : bits.high) ^= std::uint64_t{1} << (j < 64 ? j : j - 64);
    cells.push_back(bits);
  }
  cells.push_back(CellBits{});
  cells.push_back(CellBits{~std::uint64_t{0}, (std::uint64_t{1} << 40) - 1});
  return cells;
}

TEST(GlyphListMatcher, ChoosesWhatThePlainSearchChooses) {
  std::mt19937 rng(5);
  const std::vector<GlyphSetCase> sets = {
      RandomSet("one glyph", 1, false, rng),
      RandomSet("95 random", 95, false, rng),
      RandomSet("700 random", 700, false, rng),
      RandomSet("700 with many ties", 700, true, rng),
      RealSet("all", "all"),
      RealSet("ascii+blocks+braille", "ascii+blocks+braille"),
      RealSet("blocks", "blocks"),
      RealSet("every class", "all+blocks+braille+box+geometric"),
  };
  for (const GlyphSetCase& set : sets) {
    for (const PopcountMethod method : {PopcountMethod::kSoftware, PopcountMethod::kHardware}) {
      const GlyphMatcher matcher(set.masks, set.candidates, method);
      for (const CellBits& cell : CellsToTry(rng, set)) {
        ASSERT_EQ(matcher.Match(cell), PlainSearch(set.masks, set.candidates, cell))
            << set.name << ", cell " << cell.low << " " << cell.high;
      }
    }
  }
}

// MatchSplit against a plain ranking of every candidate by its nearer distance
// to the two sides, then entry: on lists longer than the matcher reads at a
// time (ties among them) and on the real classes; the two sides the halves of
// the cell, or unrelated.
TEST(GlyphListMatcher, MatchSplitRanksAsThePlainRankingDoes) {
  std::mt19937 rng(17);
  const std::vector<GlyphSetCase> sets = {
      RandomSet("3 random", 3, false, rng),
      RandomSet("2500 random", 2500, false, rng),
      RandomSet("2500 with many ties", 2500, true, rng),
      RandomSet("1030 with many ties", 1030, true, rng),  // a last chunk of 6, fewer than asked
      RealSet("ascii+blocks+braille", "ascii+blocks+braille"),
      RealSet("every class", "all+blocks+braille+box+geometric"),
  };
  constexpr CellBits kWhole{~std::uint64_t{0}, (std::uint64_t{1} << 40) - 1};
  for (const GlyphSetCase& set : sets) {
    std::vector<CellBits> cells = CellsToTry(rng, set);
    cells.resize(std::min<std::size_t>(cells.size(), 300));
    for (const PopcountMethod method : {PopcountMethod::kSoftware, PopcountMethod::kHardware}) {
      const GlyphMatcher matcher(set.masks, set.candidates, method);
      for (std::size_t n = 0; n < cells.size(); ++n) {
        const CellBits& cell = cells[n];
        const CellBits other = n % 3 == 2 ? cells[n / 2] : CellBits{kWhole.low & ~cell.low, kWhole.high & ~cell.high};
        std::vector<std::pair<int, GlyphIndex>> ranked;
        for (const GlyphIndex index : set.candidates) {
          const auto distance = [&](const CellBits& bits) {
            return std::popcount(bits.low ^ set.masks[index].low) + std::popcount(bits.high ^ set.masks[index].high);
          };
          ranked.emplace_back(std::min(distance(cell), distance(other)), index);
        }
        std::sort(ranked.begin(), ranked.end());
        for (const std::size_t asked : {std::size_t{1}, std::size_t{8}, GlyphMatcher::kMostNearest}) {
          std::vector<GlyphIndex> nearest(asked);
          const GlyphMatcher::SplitMatch split = matcher.MatchSplit(cell, other, nearest);
          const std::string where = set.name + ", cell " + std::to_string(n) + ", " + std::to_string(asked) + " asked";
          ASSERT_EQ(split.cell, PlainSearch(set.masks, set.candidates, cell)) << where;
          ASSERT_EQ(split.other, PlainSearch(set.masks, set.candidates, other)) << where;
          ASSERT_EQ(split.nearest, std::min(asked, set.candidates.size())) << where;
          for (std::size_t i = 0; i < split.nearest; ++i) ASSERT_EQ(nearest[i], ranked[i].second) << where << ", " << i;
        }
      }
    }
  }
}

TEST(GlyphListMatcher, TiesGoToTheLowestEntryWhateverTheOrderGiven) {
  const CellBits mask{0xFF, 0};
  const std::vector<CellBits> masks = {CellBits{}, mask, CellBits{0xFF00, 0}, mask, mask};
  const std::vector<GlyphIndex> candidates = {4, 3, 2};
  EXPECT_EQ(GlyphMatcher(masks, candidates).Match(mask), 3);
  EXPECT_EQ(GlyphMatcher(masks, candidates).Match(CellBits{}), 2);  // 2, 3 and 4 all 8 away
}

TEST(GlyphListMatcher, RefusesNoCandidatesAndEntriesWithoutMasks) {
  const std::vector<CellBits> masks(3);
  EXPECT_THROW(GlyphMatcher(masks, std::vector<GlyphIndex>{}), std::invalid_argument);
  EXPECT_THROW(GlyphMatcher(masks, std::vector<GlyphIndex>{1, 3}), std::invalid_argument);
}

}  // namespace
