/*
 * Passes the picture's rows straight to a resampler as they are read, without collecting them
 * here; a failed read gives no colors.
 */
#include "cli/window_preview.h"

#include "engine/resampling.h"
#include "imaging/image_slots.h"

std::optional<std::vector<ColorRef>> WindowPreviewColors(PictureSource& picture) {
  StreamingResampler resampler(picture.width(), picture.height(), kPreviewWidth, kPreviewHeight);
  if (!picture.ReadRows(
          [&](int first_row, int rows, const ColorRef* pixels) { resampler.TakeRows(first_row, rows, pixels); })) {
    return std::nullopt;
  }
  return resampler.Finish();
}
