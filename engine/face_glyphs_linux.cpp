/*
 * Takes built-in glyphs for the default face and draws whatever is still lacking through FreeType
 * in one batch.
 */
#include "engine/face_glyphs.h"

#include "engine/builtin_face_glyphs.h"
#include "engine/builtin_glyph_table_linux.h"
#include "engine/glyph_face_linux.h"

std::string& ChosenGlyphFace() {
  static std::string face;
  return face;
}

std::string FaceGlyphMasks(std::span<const char32_t> characters, std::vector<std::optional<CellBits>>& masks) {
  return FaceGlyphMasksOf(ChosenGlyphFace(), characters, masks);
}

std::string FaceGlyphMasksOf(const std::string& face, std::span<const char32_t> characters,
                             std::vector<std::optional<CellBits>>& masks) {
  const bool default_face = face.empty();
  // The default face's built-in glyphs first, so that FreeType is opened only
  // for a character listed one by one that they lack.
  masks = default_face ? BuiltInFaceGlyphMasks(characters) : std::vector<std::optional<CellBits>>(characters.size());
  std::vector<char32_t> to_draw;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    if (!masks[i]) to_draw.push_back(characters[i]);
  }
  if (to_draw.empty()) return "";
  std::vector<std::optional<CellMask>> drawn;
  const std::string error =
      DrawCharactersFromFont(default_face ? kBuiltInGlyphFace : face, to_draw, drawn);
  // On failure masks keeps the built-in glyphs already found, so it may be partly filled.
  if (!error.empty()) return error;
  // drawn runs parallel to to_draw, so next advances at every gap, even one the face has no glyph
  // for: with gaps at 1 and 3, drawn[1] belongs to masks[3].
  std::size_t next = 0;
  for (std::optional<CellBits>& mask : masks) {
    if (mask) continue;
    if (drawn[next]) mask = CellBitsFromMask(*drawn[next]);
    ++next;
  }
  return "";
}
