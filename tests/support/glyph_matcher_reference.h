#pragma once
// The plain matcher: 255 codes x 104 byte comparisons per cell. The product
// matches on bit sets (engine/glyph_matcher.h); this is the reference that
// matcher is checked and measured against.
#include <cstdint>

#include "engine/character_sets.h"
#include "engine/glyph_mask_table.h"

std::uint8_t MatchCellBytes(const GlyphMaskTable& table, const CellMask& cell);
// The same over the allowed codes only; the lowest allowed code wins a tie.
std::uint8_t MatchCellBytes(const GlyphMaskTable& table, const CellMask& cell, const AllowedCodes& allowed);
