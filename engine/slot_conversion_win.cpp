#include "engine/slot_conversion_win.h"

#include "imaging/drawing.h"

ConversionResult ConvertSlotToText(int slot, int threshold, const ProgressCallback& on_progress) {
  if (!HasImage(slot)) return {};
  SelectImage(slot);
  const int width = CurrentImageWidth();
  const int height = CurrentImageHeight();
  EndDrawing();
  const GlyphMatcher matcher(TheGlyphMaskTable());
  const RowReader read_rows = [slot, width](int y0, int rows, std::vector<ColorRef>& pixels) {
    // A picture that cannot be read counts as white, as it does pixel by pixel.
    if (!ReadImageRows(slot, y0, rows, pixels)) pixels.assign(static_cast<std::size_t>(width) * rows, kInvalidColor);
  };
  return ConvertRowsToText(width, height, threshold, matcher, read_rows, on_progress);
}
