#pragma once
// Block elements (U+2580..U+259F) and braille patterns (U+2800..U+28FF)
// drawn by rule, as terminals draw them themselves instead of taking them
// from the face (many monospace faces have no braille at all): the same
// masks in every build and with every face. A pixel is ink when its centre
// lies in the character's shape, each shape's region closed at its top and
// left edges and open at its bottom and right ones.
#include <optional>

#include "engine/cell_bits.h"

inline constexpr char32_t kFirstBlockElement = 0x2580, kLastBlockElement = 0x259F;
inline constexpr char32_t kFirstBraillePattern = 0x2800, kLastBraillePattern = 0x28FF;

// The mask of a block element or braille pattern; nothing for other characters.
std::optional<CellBits> RuleDrawnGlyph(char32_t character);
