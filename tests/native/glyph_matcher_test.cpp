#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/glyph_list.h"
#include "engine/glyph_matcher.h"
#include "engine/recent_cell_codes.h"
#include "engine_test_support.h"
#include "tests/support/glyph_matcher_reference.h"

namespace {

// Masks drawn from a small pool, each with a few pixels flipped: many codes
// share a mask or sit at the same distance from a cell, so ties are common.
GlyphMaskTable TableWithManyTies(std::mt19937& rng) {
  std::vector<CellMask> pool;
  for (int i = 0; i < 6; ++i) pool.push_back(RandomMask(rng, 0.05 * i));
  std::uniform_int_distribution<int> pick(0, static_cast<int>(pool.size()) - 1);
  std::uniform_int_distribution<int> pixel(0, CELL_PIXELS - 1);
  std::uniform_int_distribution<int> flips(0, 2);
  GlyphMaskTable table;
  for (int code = 1; code < kGlyphCodes; ++code) {
    table.rows[code] = pool[pick(rng)];
    for (int f = flips(rng); f > 0; --f) table.rows[code][pixel(rng)] ^= 1;
  }
  return table;
}

// Cells near the table's masks (ties) and cells of any density.
CellMask RandomCell(std::mt19937& rng, const GlyphMaskTable& table) {
  std::uniform_int_distribution<int> kind(0, 3);
  switch (kind(rng)) {
    case 0: return CellMask{};
    case 1: {
      std::uniform_int_distribution<int> code(1, kGlyphCodes - 1);
      std::uniform_int_distribution<int> pixel(0, CELL_PIXELS - 1);
      CellMask cell = table.rows[code(rng)];
      cell[pixel(rng)] ^= 1;
      return cell;
    }
    default: return RandomMask(rng, std::uniform_real_distribution<double>(0, 1)(rng));
  }
}

std::vector<PopcountMethod> MethodsOnThisMachine() {
  std::vector<PopcountMethod> methods{PopcountMethod::kSoftware};
  if (HardwarePopcountAvailable()) methods.push_back(PopcountMethod::kHardware);
  return methods;
}

TEST(GlyphMatcher, BitMatcherAgreesWithByteMatcherOnRandomTablesAndCells) {
  std::mt19937 rng(20240601);
  for (int round = 0; round < 40; ++round) {
    const GlyphMaskTable table = round % 2 ? TableWithManyTies(rng) : TableOfRandomDensities(rng);
    for (PopcountMethod method : MethodsOnThisMachine()) {
      const GlyphMatcher matcher(table, method);
      ASSERT_EQ(matcher.method(), method);
      for (int n = 0; n < 300; ++n) {
        const CellMask cell = RandomCell(rng, table);
        ASSERT_EQ(matcher.Match(CellBitsFromMask(cell)), MatchCellBytes(table, cell))
            << "round " << round << ", cell " << n << ", hardware " << (method == PopcountMethod::kHardware);
      }
    }
  }
}

// A cell split in two as the color cells split it: the two halves of a whole
// cell, of a cell cut by the picture's edges, or two unrelated sets. Each
// side's glyph is Match's, and the nearest are the plain ranking's.
TEST(GlyphMatcher, MatchSplitIsEachSidesMatchAndThePlainRanking) {
  std::mt19937 rng(20261218);
  std::uniform_int_distribution<int> columns(1, CELL_WIDTH), rows(1, CELL_HEIGHT), kind(0, 2);
  for (int round = 0; round < 20; ++round) {
    const GlyphMaskTable table = round % 2 ? TableWithManyTies(rng) : TableOfRandomDensities(rng);
    const GlyphList list(table);
    for (PopcountMethod method : MethodsOnThisMachine()) {
      const GlyphMatcher matcher(table, method);
      for (int n = 0; n < 100; ++n) {
        const CellBits cell = CellBitsFromMask(RandomCell(rng, table));
        CellBits inside;
        const int split_kind = kind(rng);
        if (split_kind == 0) {
          inside = {~std::uint64_t{0}, (std::uint64_t{1} << (CELL_PIXELS - 64)) - 1};
        } else {
          const int width = columns(rng), height = rows(rng);
          for (int j = 0; j < CELL_PIXELS; ++j) {
            if (j % CELL_WIDTH < width && j / CELL_WIDTH < height) {
              (j < 64 ? inside.low : inside.high) |= std::uint64_t{1} << (j % 64);
            }
          }
        }
        const CellBits part{cell.low & inside.low, cell.high & inside.high};
        const CellBits other = split_kind == 2 ? CellBitsFromMask(RandomCell(rng, table))
                                               : CellBits{inside.low & ~part.low, inside.high & ~part.high};
        // Every code by its nearer distance, then code.
        std::vector<std::pair<int, GlyphIndex>> ranked;
        for (int code = 1; code < kGlyphCodes; ++code) {
          const CellBits& mask = list.masks[code];
          const auto distance = [&](const CellBits& bits) {
            return std::popcount(bits.low ^ mask.low) + std::popcount(bits.high ^ mask.high);
          };
          ranked.emplace_back(std::min(distance(part), distance(other)), static_cast<GlyphIndex>(code));
        }
        std::sort(ranked.begin(), ranked.end());
        for (const std::size_t asked : {std::size_t{0}, std::size_t{3}, std::size_t{8}, std::size_t{20}}) {
          std::vector<GlyphIndex> nearest(asked, 0);
          const GlyphMatcher::SplitMatch split = matcher.MatchSplit(part, other, nearest);
          const std::string where = "round " + std::to_string(round) + ", cell " + std::to_string(n) + ", kind " +
                                    std::to_string(split_kind) + ", " + std::to_string(asked) + " asked";
          ASSERT_EQ(split.cell, matcher.Match(part)) << where;
          ASSERT_EQ(split.other, matcher.Match(other)) << where;
          ASSERT_EQ(split.nearest, std::min(asked, GlyphMatcher::kMostNearest)) << where;
          for (std::size_t i = 0; i < split.nearest; ++i) ASSERT_EQ(nearest[i], ranked[i].second) << where << ", " << i;
        }
      }
    }
  }
}

// Every set, and random sets from a single code to almost all, on tables
// with many ties: the bit matcher restricted to a set agrees with the byte
// matcher restricted to it.
TEST(GlyphMatcher, RestrictedMatcherAgreesWithRestrictedByteMatcher) {
  std::mt19937 rng(20241213);
  std::vector<std::pair<std::string, AllowedCodes>> sets = {
      {"all", AllowedCodesOf(CharacterSet::kAll)},
      {"printable", AllowedCodesOf(CharacterSet::kPrintable)},
      {"ascii", AllowedCodesOf(CharacterSet::kAscii)},
      {"only 255", AllowedCodes().set(255)},
      {"only 1", AllowedCodes().set(1)},
  };
  for (double share : {0.02, 0.3, 0.9}) {
    AllowedCodes random;
    std::bernoulli_distribution allow(share);
    for (int code = 1; code < kGlyphCodes; ++code) random.set(code, allow(rng));
    random.set(200);
    sets.push_back({"random " + std::to_string(share), random});
  }
  for (int round = 0; round < 10; ++round) {
    const GlyphMaskTable table = round % 2 ? TableWithManyTies(rng) : TableOfRandomDensities(rng);
    for (const auto& [name, allowed] : sets) {
      for (PopcountMethod method : MethodsOnThisMachine()) {
        const GlyphMatcher matcher(table, allowed, method);
        for (int n = 0; n < 100; ++n) {
          const CellMask cell = RandomCell(rng, table);
          const std::uint8_t code = matcher.Match(CellBitsFromMask(cell));
          ASSERT_EQ(code, MatchCellBytes(table, cell, allowed)) << name << ", round " << round << ", cell " << n;
          ASSERT_TRUE(allowed.test(code)) << name;
        }
      }
    }
  }
}

TEST(GlyphMatcher, RestrictedTiesGoToTheLowestAllowedCode) {
  GlyphMaskTable table;
  for (auto& row : table.rows) row.fill(1);
  // Codes 20, 40 and 90 share the cell's mask exactly; 33 is one pixel off.
  CellMask cell{};
  cell[3] = cell[60] = cell[100] = 1;
  for (int code : {20, 40, 90, 33}) table.rows[code] = cell;
  table.rows[33][0] = 1;
  struct Case {
    std::string name;
    AllowedCodes allowed;
    int expected;
  };
  const Case cases[] = {
      {"all", AllowedCodesOf(CharacterSet::kAll), 20},
      {"ascii", AllowedCodesOf(CharacterSet::kAscii), 40},
      {"without 40", AllowedCodesOf(CharacterSet::kAscii).reset(40), 90},
      {"only 33 of the near ones", AllowedCodes().set(33).set(200), 33},
      {"only 200 (far)", AllowedCodes().set(200), 200},
  };
  for (const Case& c : cases) {
    for (PopcountMethod method : MethodsOnThisMachine()) {
      EXPECT_EQ(GlyphMatcher(table, c.allowed, method).Match(CellBitsFromMask(cell)), c.expected) << c.name;
    }
    EXPECT_EQ(MatchCellBytes(table, cell, c.allowed), c.expected) << c.name;
  }
  // Code 0 alone is not a choice.
  EXPECT_THROW(GlyphMatcher(table, AllowedCodes()), std::invalid_argument);
  EXPECT_THROW(GlyphMatcher(table, AllowedCodes().set(0)), std::invalid_argument);
}

TEST(GlyphMatcher, TiesGoToTheLowestCode) {
  GlyphMaskTable table;
  for (auto& row : table.rows) row.fill(1);
  // Codes 10 and 200 share the cell's mask exactly; 5 is one pixel off.
  CellMask cell{};
  cell[0] = cell[50] = cell[103] = 1;
  table.rows[10] = cell;
  table.rows[200] = cell;
  table.rows[5] = cell;
  table.rows[5][7] = 1;
  for (PopcountMethod method : MethodsOnThisMachine()) {
    EXPECT_EQ(GlyphMatcher(table, method).Match(CellBitsFromMask(cell)), 10);
  }
  EXPECT_EQ(MatchCellBytes(table, cell), 10);
}

TEST(GlyphMatcher, AllZeroTableGivesCodeOneForEveryCell) {
  const GlyphMaskTable table;
  std::mt19937 rng(7);
  for (PopcountMethod method : MethodsOnThisMachine()) {
    const GlyphMatcher matcher(table, method);
    for (double share : {0.0, 0.3, 1.0}) EXPECT_EQ(matcher.Match(CellBitsFromMask(RandomMask(rng, share))), 1);
  }
}

TEST(GlyphMatcher, BackgroundCellTakesTheLowestCodeWithFewestInk) {
  GlyphMaskTable table;
  for (int code = 1; code < kGlyphCodes; ++code) {
    table.rows[code].fill(0);
    for (int j = 0; j < 1 + code % 7; ++j) table.rows[code][j] = 1;
  }
  // Codes 7, 14, 21, ... have the fewest ink pixels (one); 7 is the lowest.
  EXPECT_EQ(GlyphMatcher(table).Match(CellBits{}), 7);
  EXPECT_EQ(MatchCellBytes(table, CellMask{}), 7);
}

TEST(GlyphMatcher, CellBitsKeepPixelIndexOrder) {
  CellMask mask{};
  mask[0] = mask[63] = mask[64] = mask[103] = 1;
  const CellBits bits = CellBitsFromMask(mask);
  EXPECT_EQ(bits.low, (std::uint64_t{1} << 63) | 1u);
  EXPECT_EQ(bits.high, (std::uint64_t{1} << 39) | 1u);
  CellBits rows;
  SetCellRow(rows, 0, 0x01);
  SetCellRow(rows, 7, 0x80);
  SetCellRow(rows, 8, 0x01);
  SetCellRow(rows, 12, 0x80);
  EXPECT_EQ(rows, bits);
}

TEST(GlyphMatcher, UsesHardwarePopcountWhenTheProcessorHasIt) {
  const GlyphMatcher matcher{GlyphMaskTable{}};
  EXPECT_EQ(matcher.method() == PopcountMethod::kHardware, HardwarePopcountAvailable());
}

}  // namespace

namespace {

// With one slot every cell collides with the one before: a cell that differs
// only in its last rows, or only in its first, must not take the other's code.
TEST(RecentCellCodes, CollidingCellsKeepTheirOwnCodes) {
  std::mt19937 rng(31);
  const GlyphMaskTable table = TableOfRandomDensities(rng);
  const GlyphMatcher matcher(table);
  for (int slot_bits : {0, 1, 12}) {
    RecentCellCodes codes(matcher, slot_bits);
    for (int n = 0; n < 2000; ++n) {
      CellBits cell = CellBitsFromMask(RandomMask(rng, 0.3));
      if (n % 3 == 1) cell.low = 0;                          // same first rows as other cells
      if (n % 3 == 2) cell.high = 0;                         // same last rows
      ASSERT_EQ(codes.Match(cell), matcher.Match(cell)) << "cell " << n << ", slot bits " << slot_bits;
      ASSERT_EQ(codes.Match(cell), matcher.Match(cell)) << "cell " << n << " again";
    }
  }
}

}  // namespace
