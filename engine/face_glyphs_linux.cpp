#include "engine/face_glyphs.h"

#include <algorithm>
#include <string>

#include "engine/builtin_glyph_table_linux.h"
#include "engine/glyph_face_linux.h"

std::string& ChosenGlyphFace() {
  static std::string face;
  return face;
}

std::vector<std::optional<CellBits>> FaceGlyphMasks(std::span<const char32_t> characters) {
  std::vector<std::optional<CellBits>> masks(characters.size());
  if (ChosenGlyphFace().empty()) {
    // The default face: only its built-in glyphs, so that FreeType is never opened.
    for (std::size_t i = 0; i < characters.size(); ++i) {
      const auto found = std::lower_bound(
          kBuiltInFaceGlyphs.begin(), kBuiltInFaceGlyphs.end(), characters[i],
          [](const BuiltInFaceGlyph& glyph, char32_t character) { return glyph.character < character; });
      if (found == kBuiltInFaceGlyphs.end() || found->character != characters[i]) continue;
      CellMask mask{};
      UnpackRows(found->rows, mask);
      masks[i] = CellBitsFromMask(mask);
    }
    return masks;
  }
  std::vector<std::optional<CellMask>> drawn;
  // The face opened at start-up; one that cannot be opened now draws nothing.
  if (!DrawCharactersFromFont(ChosenGlyphFace(), characters, drawn).empty()) return masks;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    if (drawn[i]) masks[i] = CellBitsFromMask(*drawn[i]);
  }
  return masks;
}
