// Conversion options: the picture's size, its ink rule and its colors.
#include "lib/call_guard.h"
#include "lib/library_objects.h"

extern "C" {

gw_status gw_options_new(gw_options** out) { return NewObject(out); }

void gw_options_free(gw_options* options) { delete options; }

gw_status gw_options_set_size(gw_options* options, int columns, int rows, int shrink_only) {
  return Guarded(options, [&](gw_options& self) {
    // Both sides are checked before either is stored: 80 columns with 40000 rows is refused with
    // 40000 in the message, and the earlier size stays.
    for (const int side : {columns, rows}) {
      if (side < 0 || side > GW_SIDE_MAX) {
        return Failed(&self, GW_ERROR_ARGUMENT,
                      "columns and rows must be from 0 (not asked) to " + std::to_string(GW_SIDE_MAX) + ", not " +
                          std::to_string(side));
      }
    }
    self.picture.size = TextSize{columns, rows, shrink_only != 0};
    return GW_OK;
  });
}

gw_status gw_options_set_threshold(gw_options* options, int threshold) {
  return Guarded(options, [&](gw_options& self) {
    // GW_THRESHOLD_AUTO is -1, below the range, so it has to be let through before the range is
    // tested.
    if (threshold != GW_THRESHOLD_AUTO && (threshold < 0 || threshold > GW_THRESHOLD_MAX)) {
      return Failed(&self, GW_ERROR_ARGUMENT,
                    "the threshold must be from 0 to " + std::to_string(GW_THRESHOLD_MAX) +
                        " or GW_THRESHOLD_AUTO, not " + std::to_string(threshold));
    }
    self.picture.automatic_threshold = threshold == GW_THRESHOLD_AUTO;
    // The automatic choice sets only the flag. After 200 and then GW_THRESHOLD_AUTO, the number
    // field still holds 200, so readers must look at the flag first.
    if (threshold != GW_THRESHOLD_AUTO) self.picture.threshold = threshold;
    return GW_OK;
  });
}

gw_status gw_options_set_invert(gw_options* options, int invert) {
  return Guarded(options, [&](gw_options& self) {
    self.picture.invert = invert != 0;
    return GW_OK;
  });
}

gw_status gw_options_set_color(gw_options* options, gw_color_mode mode, gw_color_cells cells) {
  return Guarded(options, [&](gw_options& self) {
    // Indexed by the caller's value, so the order must follow gw_color_mode: GW_COLOR_256 is 2 and
    // picks k256. A new mode needs an entry here and a higher bound in the check below.
    static constexpr ColorMode kModes[] = {ColorMode::kNone, ColorMode::k16, ColorMode::k256, ColorMode::kTrueColor};
    // Read as integers: a C caller may pass any value in the enumeration's place.
    const int mode_value = static_cast<int>(mode), cells_value = static_cast<int>(cells);
    // This check keeps the index inside the table; a mode of 4 or -1 is answered with an error
    // instead of being looked up.
    if (mode_value < 0 || mode_value > 3) {
      return Failed(&self, GW_ERROR_ARGUMENT, "unknown color mode " + std::to_string(mode_value));
    }
    if (cells_value < 0 || cells_value > 1) {
      return Failed(&self, GW_ERROR_ARGUMENT, "unknown color cells " + std::to_string(cells_value));
    }
    // Mode and cells are replaced together after both checks, so a bad value in one leaves the
    // earlier pair whole.
    self.colors = {kModes[mode_value],
                   cells_value == GW_CELLS_FG ? ColorCells::kForeground : ColorCells::kForegroundBackground};
    return GW_OK;
  });
}

const char* gw_options_message(const gw_options* options) { return MessageOf(options); }

}  // extern "C"
