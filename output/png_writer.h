#pragma once
// A grey picture as the bytes of a PNG file, encoded in memory with libpng.
#include <optional>
#include <string>

#include "output/art_picture.h"

// 1-bit greyscale when every pixel is 0 or 255, as the art always is: a
// file several times smaller than 8-bit and an eighth of the data to
// compress. 8-bit greyscale otherwise. Nothing when the picture is empty,
// its pixels do not fill width x height, or libpng fails (out of memory).
// Safe to call from several threads at once.
std::optional<std::string> EncodeGreyPng(const GreyPicture& picture);
