#pragma once
// Binary PPM (P6), the plain picture format the console program writes what
// it sees in.
#include <cstddef>
#include <string>

#include "imaging/color.h"

std::string PortablePixmapHeader(int width, int height);
// Appends `count` colors as red, green, blue bytes.
void AppendPortablePixmapRows(const ColorRef* pixels, std::size_t count, std::string& ppm);
