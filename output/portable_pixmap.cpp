/*
 * Makes the two parts of a P6 picture, a text header and raw three-byte pixels; the header has to
 * come first in the output.
 */
#include "output/portable_pixmap.h"

std::string PortablePixmapHeader(int width, int height) {
  return "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
}

void AppendPortablePixmapRows(const ColorRef* pixels, std::size_t count, std::string& ppm) {
  for (std::size_t i = 0; i < count; ++i) {
    ppm.push_back(static_cast<char>(RedOf(pixels[i])));
    ppm.push_back(static_cast<char>(GreenOf(pixels[i])));
    ppm.push_back(static_cast<char>(BlueOf(pixels[i])));
  }
}
