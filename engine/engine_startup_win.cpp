// Each step may rely on everything before it: the glyph font needs the font
// layer and the display's dots per inch, the masks need the image layer.
#include "engine/engine_startup.h"

#include "engine/glyph_masks.h"
#include "imaging/decoder_registry.h"
#include "imaging/drawing.h"
#include "imaging/image_slots.h"
#include "imaging/jpeg_decoder.h"
#include "imaging/png_decoder.h"

std::string StartEngine(const std::string& /*face*/) {
  InitDrawingLayer();
  InitFontLayer();
  ResetImageDecoders();
  InitImageLayer();
  RegisterJpegDecoder();
  RegisterPngDecoder();
  TheGlyphMaskTable() = GlyphMaskTable{};
  NewFont(FONT_GLYPH, "Lucida Console", 10);
  BuildGlyphMaskTable();
  return "";
}
