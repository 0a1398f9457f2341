#pragma once
// The automatic threshold: Otsu's method over the histogram of r + g + b.
#include <array>
#include <cstdint>
#include <span>

#include "imaging/color.h"

inline constexpr int kComponentSums = 766;  // r + g + b runs from 0 to 765
inline constexpr int kHighestThreshold = 733;

using SumHistogram = std::array<std::uint64_t, kComponentSums>;

// Counts each pixel at its component sum; a picture can be added band by band.
void AddToSumHistogram(SumHistogram& histogram, std::span<const ColorRef> pixels);
SumHistogram SumHistogramOf(std::span<const ColorRef> pixels);

// The t that maximises the between-class variance of {sum <= t} and
// {sum > t}, the lowest such t on ties, then limited to 0..733. A split with
// an empty class has variance 0, so a picture with nothing to separate (one
// color, or no pixels) gives 0: pure black stays ink, all else background.
// Compared exactly in integers; the total count must stay below 2^40.
int OtsuThreshold(const SumHistogram& histogram);
