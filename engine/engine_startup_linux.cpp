#include "engine/engine_startup.h"

#include "engine/builtin_glyph_table_linux.h"
#include "engine/glyph_face_linux.h"
#include "imaging/project_decoders.h"

std::string StartEngine(const std::string& face) {
  RegisterProjectDecoders();
  ChosenGlyphFace() = face;
  if (face.empty()) {
    CopyBuiltInGlyphTable(TheGlyphMaskTable());
    return "";
  }
  // A face that cannot be used leaves the table as it was, so it is filled in place.
  return BuildGlyphMaskTableFromFont(face, TheGlyphMaskTable());
}
