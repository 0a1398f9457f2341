#pragma once
// Which character codes the matcher may choose.
#include <bitset>

#include "engine/glyph_mask_table.h"

// Bit c set: code c may be chosen. Bit 0 is never set (code 0 is never matched).
using AllowedCodes = std::bitset<kGlyphCodes>;

enum class CharacterSet {
  kAll,        // 1..255, today's matching
  kPrintable,  // codes with a printable character in code page 1252
  kAscii,      // 32..126
};

// kPrintable leaves out the control codes 1..31 and 127, the undefined 0x81,
// 0x8D, 0x8F, 0x90 and 0x9D, and also 0xA0 and 0xAD: the no-break space looks
// like the space (which wins any tie with it, being lower) but many tools do
// not treat it as one, and the soft hyphen is a format character that many
// terminals and editors draw with no width at all, which would shift a row.
AllowedCodes AllowedCodesOf(CharacterSet set);
