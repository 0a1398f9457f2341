/*
 * Sends the same cells through a slow byte matcher and through the bit matcher with each popcount
 * method the processor offers, then compares the codes they chose. The software popcount run is
 * the common reference: the other two are checked against it, the byte matcher on the leading
 * cells only. Cells are unpacked for the byte matcher before its clock starts, so its figure
 * covers matching alone.
 */
#include "matcher_bench.h"

#include <algorithm>
#include <cstdio>

#include "bench_support.h"
#include "engine/glyph_matcher.h"
#include "tests/support/glyph_matcher_reference.h"

namespace {

// The byte matcher takes about 100 times as long, so it gets fewer cells.
constexpr std::size_t kByteMatcherCells = 20000;

// Unpacks a cell into one byte per pixel. Pixel j is bit j of low for j below 64 and bit j - 64 of
// high from there on, so pixel 70 is bit 6 of high. The split also keeps each shift count below
// 64.
CellMask MaskOf(const CellBits& bits) {
  CellMask mask{};
  for (int j = 0; j < CELL_PIXELS; ++j) mask[j] = ((j < 64 ? bits.low >> j : bits.high >> (j - 64)) & 1) ? 1 : 0;
  return mask;
}

struct MatcherRun {
  double ns_per_cell = 0;
  std::vector<std::uint8_t> codes;  // the code of every cell, to check the methods agree
};

// Calls match with each index from 0 to count - 1 and keeps the codes. They are sized before the
// timing, so no run pays for allocation, and a repeated run overwrites the same entries.
template <typename Match>
MatcherRun TimeMatcher(std::size_t count, Match match) {
  MatcherRun result;
  result.codes.resize(count);
  const RunTime time = TimeRuns([&] {
    for (std::size_t i = 0; i < count; ++i) result.codes[i] = match(i);
  });
  result.ns_per_cell = time.cpu * 1e9 / static_cast<double>(count);
  return result;
}

// Compares only as many codes as the shorter list has; an empty list agrees with anything.
bool SamePrefix(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  return std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin());
}

}  // namespace

bool RunMatcherBench(const GlyphMaskTable& table, const std::vector<CellBits>& cells, const std::string& label) {
  std::printf("matcher on %s (%zu cells), CPU time per cell\n", label.c_str(), cells.size());
  const std::size_t byte_count = std::min(cells.size(), kByteMatcherCells);
  std::vector<CellMask> masks;
  for (std::size_t i = 0; i < byte_count; ++i) masks.push_back(MaskOf(cells[i]));
  const MatcherRun bytes = TimeMatcher(byte_count, [&](std::size_t i) { return MatchCellBytes(table, masks[i]); });

  const GlyphMatcher software(table, PopcountMethod::kSoftware);
  const MatcherRun soft = TimeMatcher(cells.size(), [&](std::size_t i) { return software.Match(cells[i]); });
  // With 100000 cells, the first 20000 are compared here.
  bool agree = SamePrefix(soft.codes, bytes.codes);

  if (HardwarePopcountAvailable()) {
    const GlyphMatcher hardware(table, PopcountMethod::kHardware);
    const MatcherRun hard = TimeMatcher(cells.size(), [&](std::size_t i) { return hardware.Match(cells[i]); });
    // Both bit matchers saw all cells, so the whole lists must be equal, lengths included.
    agree = agree && hard.codes == soft.codes;
    std::printf("  bit matcher, hardware popcount   %9.1f ns/cell\n", hard.ns_per_cell);
  } else {
    std::printf("  bit matcher, hardware popcount   (this processor has no POPCNT)\n");
  }
  std::printf("  bit matcher, software popcount   %9.1f ns/cell\n", soft.ns_per_cell);
  std::printf("  byte matcher (255 x 104 bytes)   %9.1f ns/cell (first %zu cells)\n", bytes.ns_per_cell, byte_count);
  std::printf("  codes of the three matchers      %s\n", agree ? "identical" : "DIFFERENT");
  return agree;
}
