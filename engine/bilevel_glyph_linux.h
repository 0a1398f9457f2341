#pragma once
// One character drawn into an 8 x 13 cell the way the Windows build's text
// output draws it under Wine: a bi-level FreeType glyph at the pixel size of
// the glyph font, its top left where the text metrics put it.
#include "engine/font_libraries_linux.h"
#include "engine/glyph_mask_table.h"

// The glyph font is 10 points at 96 dpi, asked for as a character height of
// -13: the em is 13 pixels.
inline constexpr int kGlyphPixelSize = 13;

// Raise it with any change to how the masks are drawn: tables cached on disk
// under another number are drawn again.
inline constexpr int kGlyphDrawingRule = 1;

// The text metrics in whole pixels, as a face set to kGlyphPixelSize reports them.
struct CellTextMetrics {
  long ascent = 0;   // baseline below the top of the cell
  long descent = 0;  // glyphs are cut off this far below the baseline
};

// Needs a scalable TrueType or OpenType face (OS/2 and hhea tables) already set to kGlyphPixelSize.
CellTextMetrics TextMetricsOf(const FreetypeFunctions& ft, FT_Face face);

// Sets the ink of `ch` in `mask` (cleared first). A character the face lacks
// draws its glyph 0. False when FreeType cannot load or draw the glyph.
bool DrawCharacterInCell(const FreetypeFunctions& ft, FT_Face face, const CellTextMetrics& metrics, char32_t ch,
                         CellMask& mask);
