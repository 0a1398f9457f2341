/*
 * Copies the built-in table for an empty face name, otherwise builds one from the font.
 */
#include "lib/face_table.h"

#include "engine/builtin_glyph_table_linux.h"
#include "engine/glyph_face_linux.h"

std::string FaceTable(const std::string& face, GlyphMaskTable& table) {
  if (face.empty()) {
    CopyBuiltInGlyphTable(table);
    return "";
  }
  return BuildGlyphMaskTableFromFont(face, table);
}
