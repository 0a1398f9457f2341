#pragma once
// The glyph list and the matcher's candidates for a set of characters: the
// codes of code page 1252 from the glyph mask table, block elements and
// braille patterns drawn by rule, other characters from the face.
#include <string>
#include <vector>

#include "engine/glyph_list.h"
#include "engine/glyph_mask_table.h"
#include "engine/symbol_sets.h"

struct SymbolGlyphs {
  GlyphList list;                      // the table's codes, then the set's other characters
  std::vector<GlyphIndex> candidates;  // the entries of the set, rising
};

// How characters the face has no glyph for are taken: left out of a class
// (a class holds what the face draws of it), refused when listed one by one.
enum class MissingGlyphs { kLeaveOut, kRefuse };

// "" when the set gives at least one glyph, else a one-line message.
std::string BuildSymbolGlyphs(const SymbolSet& set, MissingGlyphs missing, const GlyphMaskTable& table,
                              SymbolGlyphs& glyphs);
// The same with the characters beyond the table drawn from `face` ("" for
// the default face; FaceGlyphMasksOf) rather than the face the engine started with.
std::string BuildSymbolGlyphsOfFace(const SymbolSet& set, MissingGlyphs missing, const GlyphMaskTable& table,
                                    const std::string& face, SymbolGlyphs& glyphs);
