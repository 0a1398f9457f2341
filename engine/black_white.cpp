#include "engine/black_white.h"

void ThresholdPixels(std::span<ColorRef> pixels, int threshold) {
  for (ColorRef& pixel : pixels) pixel = BlackWhiteOf(pixel, threshold);
}
