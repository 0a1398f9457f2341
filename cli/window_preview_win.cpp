#include "cli/window_preview.h"

#include "imaging/drawing.h"
#include "imaging/image_slots.h"

std::optional<std::vector<ColorRef>> WindowPreviewColors(PictureSource& /*picture*/) {
  // The window is not there to make the preview picture; start it white, as
  // the window does. Only an icon, drawn with its transparency, shows it.
  if (!NewImage(IMAGE_PREVIEW, kPreviewWidth, kPreviewHeight)) return std::nullopt;
  BeginDrawing(CurrentImageTarget());
  FillBox(0, 0, kPreviewWidth, kPreviewHeight, kWhite);
  // Selecting the source for its handle leaves the drawing on the preview.
  DrawImageScaled(SelectImage(IMAGE_SOURCE), 0, 0, kPreviewWidth, kPreviewHeight);
  EndDrawing();
  std::vector<ColorRef> pixels;
  if (!ReadImageRows(IMAGE_PREVIEW, 0, kPreviewHeight, pixels)) return std::nullopt;
  return pixels;
}
