#pragma once
// The default face's glyph table, built into the native program: drawn at
// build time from the DejaVu Sans Mono file by the project's FreeType rule
// (cmake/make_glyph_table.cpp writes its source), so that a run with the
// default face opens neither fontconfig nor FreeType.
#include <array>

#include "engine/glyph_mask_table.h"

// The family the table is drawn from: the face the application's glyph font
// becomes in the project's Wine prefix.
inline constexpr const char* kBuiltInGlyphFace = "DejaVu Sans Mono";

// Rows 1..255 packed; row 0 is empty. Defined in the generated source.
extern const std::array<GlyphRows, kGlyphCodes> kBuiltInGlyphRows;

inline void CopyBuiltInGlyphTable(GlyphMaskTable& table) {
  for (int code = 1; code < kGlyphCodes; ++code) UnpackRows(kBuiltInGlyphRows[code], table.rows[code]);
}
