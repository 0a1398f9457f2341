#pragma once
// Colored art as terminal text: each cell's character in the text's
// encoding, colors as ANSI SGR escapes (one for each run of cells of the
// same colors), a reset at the end of every line, and no other escape: in
// code page 1252 a character without a printable code there is written as '?'.
#include <string>

#include "engine/cell_colors.h"
#include "output/text_encoding.h"

// 16 colors: SGR 30..37 and 90..97 (backgrounds 40..47, 100..107); 256:
// 38;5;N and 48;5;N; truecolor: 38;2;R;G;B and 48;2;R;G;B.
// `characters`: those of the cells' glyph entries.
std::string EncodeAnsiText(const ColoredArt& art, ColorMode mode, TextEncoding encoding, Newline newline,
                           std::span<const char32_t> characters = CodePageCharacters());

// The pieces of that text, for writers that place cells themselves (the
// frame-to-frame difference): the SGR escape from the colors `from` to `to`
// (`to` differs from `from` in a color), and one cell's character.
void AppendColorChange(std::string& out, const ColoredCell& from, const ColoredCell& to, ColorMode mode);
void AppendCellCharacter(std::string& out, GlyphIndex code, TextEncoding encoding,
                         std::span<const char32_t> characters = CodePageCharacters());
