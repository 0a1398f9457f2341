#pragma once
// The text of an image slot by the plain method: ReadPixel for every pixel of
// every cell and the byte matcher. The reference ConvertSlotToText
// (engine/slot_conversion_win.h) is checked and measured against. Win32 only.
#include "engine/text_conversion.h"

ConversionResult ConvertSlotToTextPixelByPixel(int slot, int threshold, const ProgressCallback& on_progress = {});
