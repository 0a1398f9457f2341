#pragma once
// Colors compared as people see them: sRGB into OKLab, and the terminal
// palettes' nearest entry by OKLab distance. Integer arithmetic throughout
// (the sRGB curve is a table made by the compiler), so every build chooses
// the same entries.
#include <array>
#include <cstdint>

#include "imaging/color.h"

// OKLab times 65536: l from 0 (black) to 65536 (white), a and b about
// -0.4 to 0.4 times 65536.
struct OkLab {
  std::int32_t l = 0;
  std::int32_t a = 0;
  std::int32_t b = 0;
};

// The sRGB component's linear light times 2^20 (0 to 1048576).
std::uint32_t LinearOfComponent(std::uint8_t component);

// The sRGB component whose linear light is nearest `linear` (times 2^20);
// the lower one on a tie.
std::uint8_t ComponentOfLinear(std::uint32_t linear);

OkLab OkLabOf(ColorRef color);

// The squared distance of two OKLab colors (units of 1/65536 squared).
constexpr std::int64_t OkLabDistance(const OkLab& p, const OkLab& q) {
  const std::int64_t dl = p.l - q.l;
  const std::int64_t da = p.a - q.a;
  const std::int64_t db = p.b - q.b;
  return dl * dl + da * da + db * db;
}

// The 256 entries of xterm's palette: 0..15 the standard sixteen (xterm's
// own values), 16..231 a 6 x 6 x 6 cube, 232..255 a grey ramp.
ColorRef XtermColor(int entry);

// The palettes a terminal offers: 16 colors (entries 0..15), or 256 where
// the choice is among the cube and the ramp (16..255), whose values every
// terminal shows alike; the first sixteen follow each terminal's theme.
enum class ColorPalette { k16, k256 };

// The palette's entry nearest to `color` in OKLab; the lowest entry wins a tie.
int NearestPaletteEntry(ColorRef color, ColorPalette palette);
