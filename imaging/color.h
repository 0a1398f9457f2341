#pragma once
// Colors are 32-bit values laid out 0x00BBGGRR, the same as a Win32 COLORREF,
// so portable code and the GDI layer share them without conversion.
#include <cstdint>

using ColorRef = std::uint32_t;

// What a pixel read outside a picture gives; its three components are 255 each.
inline constexpr ColorRef kInvalidColor = 0xFFFFFFFFu;
inline constexpr ColorRef kWhite = 0xFFFFFFu;
inline constexpr ColorRef kBlack = 0u;

// Components are added without masking; callers pass 0..255.
constexpr ColorRef MakeColor(unsigned r, unsigned g, unsigned b) { return r + g * 256u + b * 65536u; }
constexpr unsigned RedOf(ColorRef c) { return c & 255u; }
constexpr unsigned GreenOf(ColorRef c) { return (c >> 8) & 255u; }
constexpr unsigned BlueOf(ColorRef c) { return (c >> 16) & 255u; }

// The ink rule shared by the preview and the conversion: ink when r + g + b <= threshold.
constexpr unsigned ComponentSum(ColorRef c) { return RedOf(c) + GreenOf(c) + BlueOf(c); }
constexpr bool IsInk(ColorRef c, int threshold) { return static_cast<int>(ComponentSum(c)) <= threshold; }

// A partly transparent component over white, rounded to nearest: what the
// icon drawing gives, and how pictures read with their transparency are shown.
constexpr unsigned OnWhite(unsigned component, unsigned alpha) {
  return (component * alpha + 255u * (255u - alpha) + 127u) / 255u;
}
