// The page draws with the default face only: its built-in glyphs.
#include "engine/builtin_face_glyphs.h"
#include "engine/face_glyphs.h"

std::string FaceGlyphMasks(std::span<const char32_t> characters, std::vector<std::optional<CellBits>>& masks) {
  masks = BuiltInFaceGlyphMasks(characters);
  return "";
}

std::string FaceGlyphMasksOf(const std::string& /*face*/, std::span<const char32_t> characters,
                             std::vector<std::optional<CellBits>>& masks) {
  return FaceGlyphMasks(characters, masks);
}
