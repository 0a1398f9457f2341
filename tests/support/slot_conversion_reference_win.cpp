/*
 * Makes an image slot the drawing target and runs the plain converter over it, with ReadPixel as
 * the pixel source.
 */
#include "tests/support/slot_conversion_reference_win.h"

#include "engine/glyph_mask_table.h"
#include "imaging/drawing.h"
#include "tests/support/text_conversion_reference.h"

ConversionResult ConvertSlotToTextPixelByPixel(int slot, int threshold, const ProgressCallback& on_progress) {
  // An empty slot gives a default result and no progress calls.
  if (!HasImage(slot)) return {};
  SelectImage(slot);
  const int width = CurrentImageWidth();
  const int height = CurrentImageHeight();
  // Without a drawing target (an icon) every ReadPixel gives kInvalidColor.
  BeginDrawing(CurrentImageTarget());
  ConversionResult result = ConvertPixelsToText(width, height, threshold, TheGlyphMaskTable(),
                                                [](int x, int y) { return ReadPixel(x, y); }, on_progress);
  // Ended only after the conversion, whose reader needs the target.
  EndDrawing();
  return result;
}
