#pragma once
// The preview's rule: every pixel becomes pure black (ink) or pure white.
#include <span>

#include "imaging/color.h"

constexpr ColorRef BlackWhiteOf(ColorRef colour, int threshold) { return IsInk(colour, threshold) ? kBlack : kWhite; }

void ThresholdPixels(std::span<ColorRef> pixels, int threshold);

// Light ink on a dark background: each component c becomes 255 - c, so an
// inverted pixel is ink when r + g + b >= 765 - threshold. The unused top byte
// comes out zero; pixels outside the picture are not inverted (they stay
// background), so callers invert picture pixels only.
constexpr ColorRef InvertedColor(ColorRef c) { return (c & 0xFFFFFFu) ^ 0xFFFFFFu; }

void InvertPixels(std::span<ColorRef> pixels);
