#pragma once
// One frame of moving art on a terminal, given what the last frame left
// there: only the cells whose glyph or colors changed are written, the cursor
// moved to the first cell of each run of changed cells, colors as the ANSI
// text writes them. The player and the terminal recording write frames so.
#include <span>
#include <string>

#include "engine/art_conversion.h"
#include "engine/cell_colors.h"
#include "engine/picture_conversion.h"
#include "output/text_encoding.h"

struct FrameStyle {
  ColorMode mode = ColorMode::kNone;
  TextEncoding encoding = TextEncoding::kUtf8;
  std::span<const char32_t> characters = CodePageCharacters();  // those of the cells' glyph entries
  int top = 0;   // the screen's row and column (from 0) of the art's first cell
  int left = 0;
};

// The escapes that turn the screen showing `previous` into `next`. Without a
// previous frame, or when its grid differs, the screen is cleared and `next`
// written whole. The bytes end in the terminal's own colors; empty when
// nothing changed.
std::string FrameDifference(const ColoredArt* previous, const ColoredArt& next, const FrameStyle& style);

// Black-and-white art as cells in the terminal's colors, so that it goes the
// same way: `glyphs` is rows of `cells_per_row` entries, each row followed by
// CR LF, as the conversion makes it.
ColoredArt UncoloredCells(std::u16string_view glyphs, int cells_per_row);

// Either kind of art as cells.
ColoredArt CellsOfArt(const PictureArt& art);
