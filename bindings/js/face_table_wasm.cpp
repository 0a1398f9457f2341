// Glyph sets in WebAssembly draw with the built-in face only: no font files
// or font configuration there.
#include "engine/builtin_glyph_table_linux.h"
#include "lib/face_table.h"

std::string FaceTable(const std::string& face, GlyphMaskTable& table) {
  if (!face.empty()) return "only the built-in face is available in WebAssembly, not '" + face + "'";
  CopyBuiltInGlyphTable(table);
  return "";
}
