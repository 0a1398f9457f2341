#pragma once
// A grey or color picture as the bytes of a PNG file, encoded in memory with libpng.
#include <optional>
#include <string>

#include "output/art_picture.h"

// 1-bit greyscale when every pixel is 0 or 255, as the art always is: a
// file several times smaller than 8-bit and an eighth of the data to
// compress. 8-bit greyscale otherwise. Nothing when the picture is empty,
// its pixels do not fill width x height, or libpng fails (out of memory).
// Safe to call from several threads at once.
std::optional<std::string> EncodeGreyPng(const GreyPicture& picture);

// Red, green, blue bytes, row by row, top row first.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// 8-bit RGB. Nothing as for EncodeGreyPng.
std::optional<std::string> EncodeRgbPng(const RgbPicture& picture);
