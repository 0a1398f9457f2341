#pragma once
// The two-color cells' split methods against the full search over glyphs
// and colors: how near the painted art comes to the picture, and the time.
#include <string>
#include <vector>

#include "engine/glyph_mask_table.h"

// Prints, for each picture (a binary PPM), the root mean square RGB error of
// each split method's art and of the full search's, and the CPU time of each.
bool RunColorBench(const GlyphMaskTable& table, const std::vector<std::string>& pictures);
