#pragma once
// The glyph mask table of the native build: the glyph font's face found
// through fontconfig (or given as a file) and drawn with FreeType by the
// rule of the Windows build's text output under Wine.
#include <string>

#include "engine/glyph_mask_table.h"

// The face the application's glyph font becomes in the project's Wine prefix.
inline constexpr const char* kDefaultGlyphFace = "DejaVu Sans Mono";

// Fills rows 1..255 of `table` from `font`: a fontconfig name or a font file path (empty: the default face).
// Returns "" on success, or a one-line message for the user when the face is missing (fontconfig's match is not the family asked for), not monospace, or cannot be read (damaged file), or FreeType or fontconfig cannot be loaded; the table is then left untouched.
// `from_memo`, when given, tells whether the face and table were both taken from the cache.
std::string BuildGlyphMaskTableFromFont(const std::string& font, GlyphMaskTable& table, bool* from_memo = nullptr);
