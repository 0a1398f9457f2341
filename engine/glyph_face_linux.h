#pragma once
// The glyph masks of the native build, rendered with FreeType from a face
// found through fontconfig. Native build only.
#include <string>

#include "engine/glyph_mask_table.h"

// The face the application's glyph font becomes in the project's Wine prefix.
inline constexpr const char* kDefaultGlyphFace = "DejaVu Sans Mono";

// Fills rows 1..255 of `table` from `font`: a fontconfig name or a font file
// path (empty: the default face). Returns "" on success, or a one-line message
// for the user when the face is missing, not monospace or cannot be read; the
// table is then left untouched.
std::string BuildGlyphMaskTableFromFont(const std::string& font, GlyphMaskTable& table);
