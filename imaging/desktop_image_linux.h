#pragma once
// Pictures the project's own decoders do not read, through the desktop's
// image library (gdk-pixbuf): Windows bitmap and icon files, which the
// Windows build hands to the system loaders, and GIF, TIFF, WebP, PNM and
// TGA. Native build only.
#include <optional>
#include <string>
#include <vector>

#include "imaging/color.h"

// What becomes of transparent pixels: a bitmap's fourth byte is ignored, as
// the system bitmap loader ignores it; an icon, and any other picture, is
// drawn on white.
enum class Transparency { kIgnored, kOnWhite };

struct LoadedPicture {
  int width = 0;
  int height = 0;
  std::vector<ColorRef> pixels;  // row by row, top row first
};

// Nothing when the library does not read the file as one of those formats,
// when the picture it declares is larger than can be loaded (checked before
// it is decoded), or when decoding fails.
std::optional<LoadedPicture> LoadDesktopImage(const std::string& path, Transparency transparency);
