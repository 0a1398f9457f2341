#pragma once
// Progress of a conversion as the progress bar and the status text show it.
#include <cstdint>
#include <string>

// Counters are 64-bit so that width x height and count x 100 cannot overflow.
struct ConversionProgress {
  std::int64_t count = 0;  // cells converted so far
  std::int64_t total = 0;  // the estimate, (width x height) div 103

  friend bool operator==(const ConversionProgress&, const ConversionProgress&) = default;
};

// The estimate of the number of cells. It divides by 103, not by the 104
// pixels of a cell, so the percentage passes 100 near the end.
std::int64_t EstimatedCellTotal(int width, int height);

// count x 100 / total, rounded down. A picture of fewer than 103 pixels has an
// estimate of 0; whatever it has converted is then reported as 100.
std::int64_t ProgressPercentage(const ConversionProgress& progress);

// "785 of 755 loops 103 %".
std::string FormatStatusText(const ConversionProgress& progress);

// The bar and the status text are updated, and one message handled, at
// counts 5, 25, 45, ...
constexpr bool IsProgressUpdateCount(std::int64_t count) { return count % 20 == 5; }
