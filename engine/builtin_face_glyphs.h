#pragma once
// The masks of the default face's glyphs beyond code page 1252 that are built
// into the program (engine/builtin_glyph_table_linux.h): what the native
// program and the browser page draw with the default face.
#include <optional>
#include <span>
#include <vector>

#include "engine/cell_bits.h"

// One mask a character; nothing for a character the built-in glyphs lack.
std::vector<std::optional<CellBits>> BuiltInFaceGlyphMasks(std::span<const char32_t> characters);
