#pragma once
// How an icon's pixels come out when the Windows build draws the icon on
// white (DrawIconEx over a white bitmap of the screen's 32 bits): an image
// whose alpha channel holds anything but zeros is blended over white by its
// alpha; any other image goes through its AND mask, which keeps the white
// where a bit is set, and then its colors are XORed over it, so that a set
// mask bit shows the color inverted (black for a white pixel).
#include <cstdint>

#include "imaging/color.h"

constexpr ColorRef BlendedOnWhite(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
  return MakeColor(OnWhite(red, alpha), OnWhite(green, alpha), OnWhite(blue, alpha));
}

constexpr ColorRef MaskedOnWhite(std::uint8_t red, std::uint8_t green, std::uint8_t blue, bool mask_set) {
  return mask_set ? MakeColor(255u - red, 255u - green, 255u - blue) : MakeColor(red, green, blue);
}
