#pragma once
// Pictures the driver makes and sees: test pictures it writes for the
// application to load, and screenshots of what the application shows.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

// 0x00RRGGBB, so 0 is black and 0xFFFFFF white.
using Rgb = std::uint32_t;
constexpr Rgb MakeRgb(int r, int g, int b) {
  return (static_cast<Rgb>(r) << 16) | (static_cast<Rgb>(g) << 8) | static_cast<Rgb>(b);
}
constexpr int ComponentSum(Rgb c) { return static_cast<int>((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); }

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<Rgb> data;  // rows top-down

  Pixels() = default;
  Pixels(int w, int h, Rgb fill = 0) : width(w), height(h), data(static_cast<size_t>(w) * h, fill) {}
  static Pixels Generate(int w, int h, const std::function<Rgb(int x, int y)>& colorAt);

  Rgb& at(int x, int y) { return data[static_cast<size_t>(y) * width + x]; }
  Rgb at(int x, int y) const { return data[static_cast<size_t>(y) * width + x]; }
  Pixels Crop(const RECT& rect) const;  // rect in this picture's coordinates
};

// The threshold rule the application promises: ink (black) when the sum of
// the three components is at most the threshold, else white.
Pixels Thresholded(const Pixels& picture, int threshold);

// Number of pixels that differ, and the first of them (for messages).
struct Difference {
  size_t count = 0;
  POINT first{-1, -1};
  Rgb expected = 0;
  Rgb actual = 0;
};
Difference Compare(const Pixels& expected, const Pixels& actual);
std::string Describe(const Difference& difference);

// What is on the screen inside `rect` (screen pixels).
Pixels CaptureScreen(const RECT& rect);

// Writers for test pictures and screenshots; false when the file could not be written.
bool WriteBmp(const Pixels& picture, const std::string& path);  // 24-bit, bottom-up
bool WritePng(const Pixels& picture, const std::string& path);  // 8-bit RGB
bool WriteJpeg(const Pixels& picture, const std::string& path, int quality = 85);
// A binary PPM (P6, maximum 255); an empty picture when the file is not one.
Pixels ReadPpm(const std::string& path);

}  // namespace e2e
