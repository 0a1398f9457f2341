/*
 * Turns code page 1252 codes into list entries with their characters and masks, and maps
 * characters and texts back and forth between the two numberings.
 */
#include "engine/glyph_list.h"

#include "engine/code_page_1252.h"

GlyphList::GlyphList(const GlyphMaskTable& table) {
  characters.resize(kGlyphCodes);
  masks.resize(kGlyphCodes);
  for (int code = 0; code < kGlyphCodes; ++code) {
    characters[code] = CodePage1252ToUnicode(static_cast<unsigned char>(code));
    masks[code] = CellBitsFromMask(table.rows[code]);
  }
}

std::span<const char32_t> CodePageCharacters() {
  // Built on the first call and kept, so the returned span stays valid.
  static const std::vector<char32_t> characters = GlyphList(GlyphMaskTable{}).characters;
  return characters;
}

int Cp1252CodeOf(char32_t character) {
  if (character < 0x80 || (character >= 0xA0 && character < 0x100)) return static_cast<int>(character);
  // Only these 32 codes need a search: U+20AC is found at 0x80 and gives 128.
  for (int code = 0x80; code < 0xA0; ++code) {
    if (CodePage1252ToUnicode(static_cast<unsigned char>(code)) == character) return code;
  }
  return -1;
}

std::string CodeText(std::u16string_view glyphs) {
  std::string text(glyphs.size(), '\0');
  for (std::size_t i = 0; i < glyphs.size(); ++i) text[i] = static_cast<char>(glyphs[i]);
  return text;
}

GlyphText GlyphTextOf(std::string_view codes) {
  GlyphText glyphs(codes.size(), u'\0');
  // Without the unsigned cast, a signed char 0xE9 would widen to 0xFFE9 instead of entry 233.
  for (std::size_t i = 0; i < codes.size(); ++i) glyphs[i] = static_cast<unsigned char>(codes[i]);
  return glyphs;
}
