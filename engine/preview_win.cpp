#include "engine/preview_win.h"

#include <algorithm>
#include <vector>

#include "engine/black_white.h"
#include "imaging/drawing.h"
#include "imaging/image_slots.h"

namespace {

// Bounds the buffer for pictures larger than the preview.
constexpr int kBandRows = 512;

}  // namespace

void RenderBlackWhite(int slot, int threshold) {
  EndDrawing();
  if (!SelectImage(slot)) return;
  const int height = CurrentImageHeight();
  std::vector<ColorRef> pixels;
  for (int y0 = 0; y0 < height; y0 += kBandRows) {
    const int rows = std::min(kBandRows, height - y0);
    if (!ReadImageRows(slot, y0, rows, pixels)) return;
    ThresholdPixels(pixels, threshold);
    // An icon cannot be written, as it cannot be drawn on pixel by pixel.
    if (!WriteImageRows(slot, y0, rows, pixels)) return;
  }
}

void RenderPreview(int threshold) {
  SelectImage(IMAGE_PREVIEW);
  BeginDrawing(CurrentImageTarget());
  // Selecting the source for its handle leaves the drawing on the preview.
  DrawImageScaled(SelectImage(IMAGE_SOURCE), 0, 0, kPreviewWidth, kPreviewHeight);
  EndDrawing();
  RenderBlackWhite(IMAGE_PREVIEW, threshold);
}
