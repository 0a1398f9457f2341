// The page draws with the default face only: its built-in glyphs.
#include "engine/builtin_face_glyphs.h"
#include "engine/face_glyphs.h"

std::vector<std::optional<CellBits>> FaceGlyphMasks(std::span<const char32_t> characters) {
  return BuiltInFaceGlyphMasks(characters);
}
