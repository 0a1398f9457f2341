#include "engine/face_glyphs.h"

#include <string>

#include "engine/builtin_face_glyphs.h"
#include "engine/glyph_face_linux.h"

std::string& ChosenGlyphFace() {
  static std::string face;
  return face;
}

std::vector<std::optional<CellBits>> FaceGlyphMasks(std::span<const char32_t> characters) {
  // The default face: only its built-in glyphs, so that FreeType is never opened.
  if (ChosenGlyphFace().empty()) return BuiltInFaceGlyphMasks(characters);
  std::vector<std::optional<CellBits>> masks(characters.size());
  std::vector<std::optional<CellMask>> drawn;
  // The face opened at start-up; one that cannot be opened now draws nothing.
  if (!DrawCharactersFromFont(ChosenGlyphFace(), characters, drawn).empty()) return masks;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    if (drawn[i]) masks[i] = CellBitsFromMask(*drawn[i]);
  }
  return masks;
}
