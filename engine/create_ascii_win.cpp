#include "engine/create_ascii_win.h"

#include <windows.h>

#include "engine/slot_conversion_win.h"
#include "ui/control_ids.h"
#include "ui/window_layer.h"

namespace {

void ShowPercentage(const ConversionProgress& progress) {
  // The bar's range is 0 to 100; it clamps the percentages past 100.
  SetControlState(ID_PROGRESS, static_cast<INT_PTR>(ProgressPercentage(progress)));
}

}  // namespace

void ShowConversionProgress(const ConversionProgress& progress) {
  ShowPercentage(progress);
  SetControlText(ID_STATUS, FormatStatusText(progress));
  // Keeps the window alive; whatever event the message makes is dropped,
  // so no second command can start inside this one.
  PollEvent();
}

std::string ConvertImageToText(int slot, int threshold) {
  ConversionResult result = ConvertSlotToText(slot, threshold, ShowConversionProgress);
  Beep(100, 100);
  ShowPercentage(result.progress);
  SetControlText(ID_STATUS, "Finished");
  return std::move(result.text);
}
