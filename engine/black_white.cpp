#include "engine/black_white.h"

void ThresholdPixels(std::span<ColorRef> pixels, int threshold) {
  for (ColorRef& pixel : pixels) pixel = BlackWhiteOf(pixel, threshold);
}

void InvertPixels(std::span<ColorRef> pixels) {
  for (ColorRef& pixel : pixels) pixel = InvertedColor(pixel);
}
