#pragma once
// How the converted text is written out. The conversion makes one glyph
// entry per cell (entries 1..255 are the codes of code page 1252) and CR LF
// after each row. In UTF-8 each entry becomes its character, and one with
// none printable (control codes 1..31 and 127, the page's undefined 0x81,
// 0x8D, 0x8F, 0x90, 0x9D) becomes U+FFFD, so nothing a picture produces can
// act on a terminal.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/glyph_list.h"

enum class TextEncoding { kCp1252, kUtf8 };
enum class Newline { kCrLf, kLf };

// `character` where it prints; U+FFFD for a control character (C0, DEL, C1).
char32_t PrintableCharacter(char32_t character);

void AppendUtf8(std::string& out, char32_t character);

// `glyphs` is rows of `cells_per_row` glyph entries, each row followed by
// the entries of CR LF, as the conversion makes it; entry g shows
// characters[g]. The row length is needed because entries 10 and 13 can be
// cells too: only the CR LF at a row's end is a line break. A last row cut
// short (no CR LF) is encoded without a line break. In code page 1252 an
// entry whose character the page has no code for (the caller refuses such
// sets first) is written as '?'.
std::string EncodeGlyphText(std::u16string_view glyphs, int cells_per_row, std::span<const char32_t> characters,
                            TextEncoding encoding, Newline newline);
