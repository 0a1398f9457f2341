/*
 * Turns the two counters into a percentage and a status line in truncating integer arithmetic.
 */
#include "engine/conversion_progress.h"

std::int64_t EstimatedCellTotal(int width, int height) {
  // Widened before multiplying; 100 x 100 gives 10000 / 103 = 97.
  return static_cast<std::int64_t>(width) * height / 103;
}

std::int64_t ProgressPercentage(const ConversionProgress& progress) {
  if (progress.total <= 0) return 100;
  return progress.count * 100 / progress.total;
}

std::string FormatStatusText(const ConversionProgress& progress) {
  return std::to_string(progress.count) + " of " + std::to_string(progress.total) + " loops " +
         std::to_string(ProgressPercentage(progress)) + " %";
}
