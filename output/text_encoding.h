#pragma once
// How the converted text is written out. The conversion makes one byte per
// cell (codes 1..255, code page 1252) and CR LF after each row; that is the
// cp1252 / CR LF form. In UTF-8 each code becomes its code page 1252
// character, and a code with none printable there (control codes 1..31 and
// 127, the undefined 0x81, 0x8D, 0x8F, 0x90, 0x9D) becomes U+FFFD, so nothing
// a picture produces can act on a terminal.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/glyph_list.h"

enum class TextEncoding { kCp1252, kUtf8 };
enum class Newline { kCrLf, kLf };

// The character code page 1252 shows for `code`; U+FFFD where it has no
// printable one (code 0 included).
char32_t Cp1252Character(std::uint8_t code);
// `character` where it prints; U+FFFD for a control character (C0, DEL, C1).
char32_t PrintableCharacter(char32_t character);

void AppendUtf8(std::string& out, char32_t character);

// `text` is rows of `cells_per_row` codes, each row followed by CR LF, as the
// conversion makes it. The row length is needed because codes 10 and 13 can
// be cells too: only the CR LF at a row's end is a line break. A last row
// cut short (no CR LF) is encoded without a line break.
std::string EncodeText(std::string_view text, int cells_per_row, TextEncoding encoding, Newline newline);

// The same for a text of glyph entries, entry g showing characters[g]. In
// code page 1252 an entry whose character the page has no code for (the
// caller refuses such sets first) is written as '?'.
std::string EncodeGlyphText(std::u16string_view glyphs, int cells_per_row, std::span<const char32_t> characters,
                            TextEncoding encoding, Newline newline);
