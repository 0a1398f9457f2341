/*
 * Scores each candidate glyph by how many of its bytes equal the cell's and returns the best code;
 * the two-argument form passes the full set on.
 */
#include "tests/support/glyph_matcher_reference.h"

std::uint8_t MatchCellBytes(const GlyphMaskTable& table, const CellMask& cell) {
  return MatchCellBytes(table, cell, AllowedCodesOf(CharacterSet::kAll));
}

std::uint8_t MatchCellBytes(const GlyphMaskTable& table, const CellMask& cell, const AllowedCodes& allowed) {
  // Below every real score, so even a glyph with no matching byte can win; 0 comes back when no
  // code is allowed.
  int best_score = -1;
  int best_code = 0;
  for (int code = 1; code < kGlyphCodes; ++code) {
    if (!allowed.test(code)) continue;
    int score = 0;
    for (int j = 0; j < CELL_PIXELS; ++j) score += cell[j] == table.rows[code][j];
    // Strictly greater: on a tie the lower code, found first, stays.
    if (score > best_score) {
      best_score = score;
      best_code = code;
    }
  }
  return static_cast<std::uint8_t>(best_code);
}
