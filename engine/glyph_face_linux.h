#pragma once
// The glyph mask table of a face chosen with --font (the default face's is
// built in: builtin_glyph_table_linux.h): found through fontconfig or given as
// a file, and drawn with FreeType by the rule of the Windows build's text
// output under Wine.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/glyph_mask_table.h"

// Whether the table is read from and written to the disk cache of tables
// (glyph_mask_cache_linux.h), or drawn with neither.
enum class MaskCache { kUse, kBypass };

// Fills rows 1..255 of `table` from `font`: a fontconfig name or a font file path.
// Returns "" on success, or a one-line message for the user when the face is missing (fontconfig's match is not the family asked for), not monospace, or cannot be read (damaged file), or FreeType or fontconfig cannot be loaded; the table is then left untouched.
std::string BuildGlyphMaskTableFromFont(const std::string& font, GlyphMaskTable& table,
                                        MaskCache cache = MaskCache::kUse);

// The face the engine started with: a name or file given with --font, ""
// for the default face, whose glyphs are built in (face_glyphs_linux.cpp).
std::string& ChosenGlyphFace();

// Draws `characters` from `font` by the same rule (no cache): one mask a
// character, nothing for a character the face has no glyph for. Returns ""
// or a message as above.
std::string DrawCharactersFromFont(const std::string& font, std::span<const char32_t> characters,
                                   std::vector<std::optional<CellMask>>& masks);
