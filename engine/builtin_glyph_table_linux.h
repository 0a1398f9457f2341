#pragma once
// The default face's glyph table, built into the native program: drawn at
// build time from the DejaVu Sans Mono file by the project's FreeType rule
// (cmake/make_glyph_table.cpp writes its source), so that a run with the
// default face opens neither fontconfig nor FreeType.
#include <array>
#include <span>

#include "engine/glyph_mask_table.h"

// The family the table is drawn from: the face the application's glyph font
// becomes in the project's Wine prefix.
inline constexpr const char* kBuiltInGlyphFace = "DejaVu Sans Mono";

// Rows 1..255 packed; row 0 is empty. Defined in the generated source.
extern const std::array<GlyphRows, kGlyphCodes> kBuiltInGlyphRows;

inline void CopyBuiltInGlyphTable(GlyphMaskTable& table) {
  for (int code = 1; code < kGlyphCodes; ++code) UnpackRows(kBuiltInGlyphRows[code], table.rows[code]);
}

// The face's glyphs of the classes drawn from it beyond code page 1252 (box
// drawing, geometric shapes), by rising character; the face's missing ones left out.
struct BuiltInFaceGlyph {
  char32_t character;
  GlyphRows rows;
};
extern const std::span<const BuiltInFaceGlyph> kBuiltInFaceGlyphs;
