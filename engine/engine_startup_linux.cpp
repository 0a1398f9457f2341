#include "engine/engine_startup.h"

#include "engine/glyph_face_linux.h"
#include "imaging/decoder_registry.h"
#include "imaging/jpeg_decoder.h"
#include "imaging/png_decoder.h"

std::string StartEngine(const std::string& face) {
  ResetImageDecoders();
  RegisterJpegDecoder();
  RegisterPngDecoder();
  // A face that cannot be used leaves the table as it was, so it is filled in
  // place: no second table of 26 KB to clear and copy on every start.
  return BuildGlyphMaskTableFromFont(face, TheGlyphMaskTable());
}
