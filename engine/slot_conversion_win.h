#pragma once
// Conversion of the picture in an image slot into text, without touching any
// control: progress goes to the callback. Win32 only.
#include "engine/text_conversion.h"

// The fast path: the picture read band by band in bulk, matched on bits.
// An empty slot gives an empty result. The slot becomes the current image;
// no drawing is active afterwards.
ConversionResult ConvertSlotToText(int slot, int threshold, const ProgressCallback& on_progress = {});
