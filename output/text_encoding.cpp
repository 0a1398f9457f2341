/*
 * Turns rows of glyph entries into bytes. EncodeGlyphText takes a row at a time, looks each entry
 * up in the character list and writes a code page 1252 byte or, through PrintableCharacter and
 * AppendUtf8, UTF-8. Line breaks follow from the position in the row, not from an entry's value.
 */
#include "output/text_encoding.h"

#include <algorithm>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

char32_t PrintableCharacter(char32_t character) {
  return character < 0x20 || (character >= 0x7F && character < 0xA0) ? kReplacement : character;
}

// U+2588 takes the three-byte branch and becomes E2 96 88.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string EncodeGlyphText(std::u16string_view glyphs, int cells_per_row, std::span<const char32_t> characters,
                            TextEncoding encoding, Newline newline) {
  // With a row length of 0 no cells are taken, but two entries are still dropped each pass, so the
  // loop ends.
  const std::size_t row_length = static_cast<std::size_t>(std::max(cells_per_row, 0));
  const std::string_view line_break = newline == Newline::kCrLf ? "\r\n" : "\n";
  std::string out;
  // Most characters of the sets take at most three bytes in UTF-8.
  out.reserve(encoding == TextEncoding::kUtf8 ? glyphs.size() * 3 : glyphs.size());
  while (!glyphs.empty()) {
    const std::u16string_view cells = glyphs.substr(0, row_length);
    for (const char16_t glyph : cells) {
      const char32_t character = glyph < characters.size() ? characters[glyph] : kReplacement;
      if (encoding == TextEncoding::kCp1252) {
        const int code = Cp1252CodeOf(character);
        out += code < 0 ? '?' : static_cast<char>(code);
      } else {
        AppendUtf8(out, PrintableCharacter(character));
      }
    }
    glyphs.remove_prefix(cells.size());
    // With two cells a row, "ab", CR LF, "cd" gets a break after "ab" and none after "cd".
    if (glyphs.empty()) break;
    // The two entries after a row's cells are its CR LF.
    glyphs.remove_prefix(std::min<std::size_t>(2, glyphs.size()));
    out += line_break;
  }
  return out;
}
