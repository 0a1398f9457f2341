#pragma once
// Records the glyph masks of codes 1 to 255 by drawing each one in font slot 20
// into the 8 x 13 picture of image slot 5. Win32 only.
#include "engine/glyph_mask_table.h"

void BuildGlyphMaskTable();
