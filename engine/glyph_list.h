#pragma once
// The glyphs a conversion may draw with, beyond the 255 codes of the glyph
// mask table: each one's character and mask. Entries 0 to 255 are the codes
// of code page 1252 (entry c is code c, so the one-byte text of a table's
// codes is also a text of entries); characters outside that page follow
// from entry 256 on, in rising code point order. A cell of the converted
// text is the entry of its glyph.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/cell_bits.h"
#include "engine/glyph_mask_table.h"

using GlyphIndex = std::uint16_t;
// One entry a cell, each row of cells followed by CR LF (13, 10), as the
// one-byte text is laid out.
using GlyphText = std::u16string;

inline constexpr GlyphIndex kFirstExtraGlyph = kGlyphCodes;

struct GlyphList {
  std::vector<char32_t> characters;  // the Unicode character of each entry
  std::vector<CellBits> masks;

  GlyphList() = default;
  // The table's 256 codes, and nothing beyond them.
  GlyphList(const GlyphMaskTable& table);  // NOLINT: a table is a list of its codes
  std::size_t size() const { return masks.size(); }
};

// The characters of entries 0..255: code page 1252's.
std::span<const char32_t> CodePageCharacters();

// The code page 1252 code of `character`, or -1 when the page has none.
int Cp1252CodeOf(char32_t character);

// The one-byte text of a text whose entries are all codes (below 256).
std::string CodeText(std::u16string_view glyphs);
// The entries of a one-byte text.
GlyphText GlyphTextOf(std::string_view codes);
