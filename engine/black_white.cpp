/*
 * Overwrites the caller's pixels in place, each judged on its own.
 */
#include "engine/black_white.h"

void ThresholdPixels(std::span<ColorRef> pixels, InkRule rule) {
  for (ColorRef& pixel : pixels) pixel = BlackWhiteOf(pixel, rule);
}
