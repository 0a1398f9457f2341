#include "engine/engine_startup.h"

#include "engine/glyph_face_linux.h"
#include "imaging/decoder_registry.h"
#include "imaging/jpeg_decoder.h"
#include "imaging/png_decoder.h"

std::string StartEngine(const std::string& face) {
  ResetImageDecoders();
  RegisterJpegDecoder();
  RegisterPngDecoder();
  // A face that cannot be used leaves the table as it was.
  GlyphMaskTable table;
  const std::string error = BuildGlyphMaskTableFromFont(face, table);
  if (error.empty()) TheGlyphMaskTable() = table;
  return error;
}
