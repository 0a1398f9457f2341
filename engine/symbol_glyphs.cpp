/*
 * Builds the list of glyph masks for a set of characters, with the entries of it a matcher may
 * choose. Both public functions run one Build and differ only in the face it asks. A first pass
 * sorts characters by where their mask comes from, the face is asked once for all it must supply,
 * and a second pass appends the masks beyond the code page.
 */
#include "engine/symbol_glyphs.h"

#include <algorithm>

#include "engine/face_glyphs.h"
#include "engine/rule_glyphs.h"

namespace {

// `face`: null for the face the engine started with.
std::string Build(const SymbolSet& set, MissingGlyphs missing, const GlyphMaskTable& table, const std::string* face,
                  SymbolGlyphs& glyphs) {
  glyphs = {GlyphList(table), {}};
  std::vector<char32_t> from_face;
  for (const char32_t c : set) {
    // A code of 0 passes neither test, and the second pass skips it too.
    if (const int code = Cp1252CodeOf(c); code > 0) {
      glyphs.candidates.push_back(static_cast<GlyphIndex>(code));
    } else if (code < 0 && !RuleDrawnGlyph(c)) {
      from_face.push_back(c);
    }
  }
  // Characters and codes rise together but for the page's 0x80..0x9F.
  std::sort(glyphs.candidates.begin(), glyphs.candidates.end());
  std::vector<std::optional<CellBits>> face_masks;
  if (std::string error = face ? FaceGlyphMasksOf(*face, from_face, face_masks) : FaceGlyphMasks(from_face, face_masks);
      !error.empty()) {
    return error;
  }
  std::size_t next_from_face = 0;
  // Must pick characters just as the first pass did: next_from_face pairs masks with from_face by
  // position alone.
  for (const char32_t c : set) {
    if (Cp1252CodeOf(c) >= 0) continue;
    std::optional<CellBits> mask = RuleDrawnGlyph(c);
    if (!mask) mask = face_masks[next_from_face++];
    if (!mask) {
      if (missing == MissingGlyphs::kRefuse) return "the glyph face has no glyph for " + CharacterName(c);
      continue;
    }
    // The new entry's index is the size before the push, so 0xFFFF is the last one accepted.
    if (glyphs.list.size() > 0xFFFF) return "more characters than a conversion can choose among";
    glyphs.candidates.push_back(static_cast<GlyphIndex>(glyphs.list.size()));
    glyphs.list.characters.push_back(c);
    glyphs.list.masks.push_back(*mask);
  }
  if (glyphs.candidates.empty()) return "the glyph face draws none of the characters asked for";
  return "";
}

}  // namespace

std::string BuildSymbolGlyphs(const SymbolSet& set, MissingGlyphs missing, const GlyphMaskTable& table,
                              SymbolGlyphs& glyphs) {
  return Build(set, missing, table, nullptr, glyphs);
}

std::string BuildSymbolGlyphsOfFace(const SymbolSet& set, MissingGlyphs missing, const GlyphMaskTable& table,
                                    const std::string& face, SymbolGlyphs& glyphs) {
  return Build(set, missing, table, &face, glyphs);
}
