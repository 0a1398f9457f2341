/*
 * Looks up each requested character by binary search in the built-in table, keeping results at the
 * characters' own indexes.
 */
#include "engine/builtin_face_glyphs.h"

#include <algorithm>

#include "engine/builtin_glyph_table_linux.h"

std::vector<std::optional<CellBits>> BuiltInFaceGlyphMasks(std::span<const char32_t> characters) {
  std::vector<std::optional<CellBits>> masks(characters.size());
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const auto found = std::lower_bound(
        kBuiltInFaceGlyphs.begin(), kBuiltInFaceGlyphs.end(), characters[i],
        [](const BuiltInFaceGlyph& glyph, char32_t character) { return glyph.character < character; });
    // The search stops at the first entry not below the character, so an absent one can land on
    // its successor.
    if (found == kBuiltInFaceGlyphs.end() || found->character != characters[i]) continue;
    CellMask mask{};
    UnpackRows(found->rows, mask);
    masks[i] = CellBitsFromMask(mask);
  }
  return masks;
}
