#pragma once
#include <string>
#include <vector>

#include "engine/cell_bits.h"
#include "engine/glyph_mask_table.h"

// Prints nanoseconds per cell of the bit matcher with and without the
// hardware popcount and of the byte matcher, on the given cells. False when
// the matchers disagree on a cell.
bool RunMatcherBench(const GlyphMaskTable& table, const std::vector<CellBits>& cells, const std::string& label);
