#include "engine/engine_startup.h"

#include "engine/builtin_glyph_table_linux.h"
#include "engine/glyph_face_linux.h"
#include "imaging/decoder_registry.h"
#include "imaging/jpeg_decoder.h"
#include "imaging/png_decoder.h"

std::string StartEngine(const std::string& face) {
  ResetImageDecoders();
  RegisterJpegDecoder();
  RegisterPngDecoder();
  ChosenGlyphFace() = face;
  if (face.empty()) {
    CopyBuiltInGlyphTable(TheGlyphMaskTable());
    return "";
  }
  // A face that cannot be used leaves the table as it was, so it is filled in place.
  return BuildGlyphMaskTableFromFont(face, TheGlyphMaskTable());
}
