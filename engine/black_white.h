#pragma once
// The preview's rule: every pixel becomes pure black (ink) or pure white.
#include <span>

#include "imaging/color.h"

constexpr ColorRef BlackWhiteOf(ColorRef colour, int threshold) { return IsInk(colour, threshold) ? kBlack : kWhite; }

void ThresholdPixels(std::span<ColorRef> pixels, int threshold);
