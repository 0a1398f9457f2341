#pragma once
// Pictures made for the scenarios: their content is known pixel for pixel,
// so what the application shows can be predicted exactly.
#include "pictures.h"

namespace e2e {

// The preview's size: a picture of exactly this size is thresholded as it is.
inline constexpr int kPreviewWidth = 285;
inline constexpr int kPreviewHeight = 273;
// The trackbar's value at start, the threshold until the user moves it.
inline constexpr int kStartThreshold = 366;

// The sum of red, green and blue runs through every value from 0 to 765, in
// diagonal bands, so every threshold meets pixels exactly at it.
inline Pixels AllSumsPicture(int width = kPreviewWidth, int height = kPreviewHeight) {
  return Pixels::Generate(width, height, [](int x, int y) {
    const int sum = (x * 7 + y * 13) % 766;
    const int r = sum < 255 ? sum : 255;
    const int g = sum - r < 255 ? sum - r : 255;
    const int b = sum - r - g;
    return MakeRgb(r, g, b);
  });
}

// Shapes a glyph matcher and an eye can tell apart: a dark disc and dark
// bars on a light ground with a soft vertical gradient.
inline Pixels ShapesPicture(int width = kPreviewWidth, int height = kPreviewHeight) {
  return Pixels::Generate(width, height, [width, height](int x, int y) {
    const int dx = x - width / 3;
    const int dy = y - height / 2;
    const bool disc = dx * dx + dy * dy < (height / 4) * (height / 4);
    const bool bar = (x / 9) % 4 == 0 && x > width / 2;
    if (disc || bar) return MakeRgb(20, 30, 40 + y % 50);
    const int light = 150 + (105 * y) / (height > 1 ? height - 1 : 1);
    return MakeRgb(light, light, 255 - y % 40);
  });
}

}  // namespace e2e
