/*
 * Selects an image slot and replaces each of its pixels with the black-or-white result for the
 * threshold.
 */
#include "tests/support/preview_reference_win.h"

#include "engine/black_white.h"
#include "imaging/drawing.h"

void RenderBlackWhitePixelByPixel(int slot, int threshold) {
  if (!SelectImage(slot)) return;
  const int last_x = CurrentImageWidth() - 1;
  const int last_y = CurrentImageHeight() - 1;
  // The pixel calls work on this target, so both loops stay before EndDrawing.
  BeginDrawing(CurrentImageTarget());
  for (int x = 0; x <= last_x; ++x) {
    for (int y = 0; y <= last_y; ++y) WritePixel(x, y, BlackWhiteOf(ReadPixel(x, y), threshold));
  }
  EndDrawing();
}
