#pragma once
// The ink rule, and the preview's use of it: every pixel becomes pure black
// (ink) or pure white.
#include <span>

#include "imaging/color.h"

// Light ink on a dark background: each component c becomes 255 - c. The
// unused top byte comes out zero.
constexpr ColorRef InvertedColor(ColorRef c) { return (c & 0xFFFFFFu) ^ 0xFFFFFFu; }

// Which pixels of a picture are ink: r + g + b <= threshold; inverted, the
// pixel is read as InvertedColor, so ink where r + g + b >= 765 - threshold.
// The rule is applied where the pixels lie, nothing is inverted in memory.
// Pixels outside the picture are never inverted: they stay background (see
// IsInk in imaging/color.h).
struct InkRule {
  // A threshold alone is the plain rule.
  constexpr InkRule(int threshold, bool invert = false) : threshold(threshold), invert(invert) {}

  int threshold;
  bool invert;
};

constexpr bool IsInk(ColorRef color, InkRule rule) {
  return IsInk(rule.invert ? InvertedColor(color) : color, rule.threshold);
}

constexpr ColorRef BlackWhiteOf(ColorRef color, InkRule rule) { return IsInk(color, rule) ? kBlack : kWhite; }

void ThresholdPixels(std::span<ColorRef> pixels, InkRule rule);
