#pragma once
// What the C interface's opaque handles hold. Each object keeps the message
// of its last failed call; nothing here is shared between objects except the
// glyph sets, which are never changed once made.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/art_conversion.h"
#include "engine/cell_colors.h"
#include "engine/glyph_mask_table.h"
#include "engine/glyph_matcher.h"
#include "engine/picture_conversion.h"
#include "engine/symbol_glyphs.h"
#include "engine/symbol_sets.h"
#include "lib/glyphwright.h"

// Glyphs and their matcher, made together and read-only afterwards, so that
// conversions on several threads and the art made with them can share them.
struct GlyphSet {
  explicit GlyphSet(SymbolGlyphs made) : glyphs(std::move(made)), matcher(glyphs.list.masks, glyphs.candidates) {}
  SymbolGlyphs glyphs;
  GlyphMatcher matcher;
};

struct gw_glyphs {
  std::string face;  // "" for the built-in face
  GlyphMaskTable table;
  SymbolSet symbols;
  MissingGlyphs missing = MissingGlyphs::kLeaveOut;
  std::shared_ptr<const GlyphSet> set;
  std::string message;
};

struct gw_options {
  PictureSettings picture;
  ArtColors colors;
  std::string message;
};

struct gw_picture {
  std::string path;                // a file read by each conversion, or
  std::vector<std::uint8_t> bytes; // a file's bytes held (when path is empty)
  int width = 0;
  int height = 0;
  bool loaded = false;
  std::string message;
};

struct gw_art {
  std::optional<PictureArt> art;
  std::shared_ptr<const GlyphSet> glyphs;  // those the art is drawn with
  bool inverted = false;                   // light ink on a dark ground: the page's and the picture's colors
  gw_progress_fn progress = nullptr;
  void* progress_user = nullptr;
  std::string message;
};
