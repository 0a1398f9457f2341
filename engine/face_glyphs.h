#pragma once
// The masks of characters outside code page 1252 (the glyph mask table holds
// the page's) in the glyph face the engine started with, drawn by the same
// rule as the table: natively the built-in glyphs of the default face or
// FreeType with a face chosen by name, in the Windows build GDI's Unicode
// text output in the glyph font. Block elements and braille patterns are
// not the face's (rule_glyphs.h).
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/cell_bits.h"

// One mask a character; nothing for a character the face has no glyph for.
// Returns "" or, when the face cannot be drawn from, a one-line message.
std::string FaceGlyphMasks(std::span<const char32_t> characters, std::vector<std::optional<CellBits>>& masks);

// The same from the face named `face` ("" for the default face) rather than
// the one the engine started with: a library's glyph sets each keep their
// own. The Windows build draws its glyph font whatever the name.
std::string FaceGlyphMasksOf(const std::string& face, std::span<const char32_t> characters,
                             std::vector<std::optional<CellBits>>& masks);
