#pragma once
// The conversion behind "Create ASCII": the text of the picture in `slot`,
// with the progress bar, the status text and one handled message every 20
// cells, a beep at the end, the final percentage and "Finished". Win32 only.
#include <string>

#include "engine/conversion_progress.h"

std::string ConvertImageToText(int slot, int threshold);

// One in-loop update: the bar, the status text, and one pending message
// handled with its event dropped.
void ShowConversionProgress(const ConversionProgress& progress);
