#pragma once
// A picture into art, black and white or in color: the one conversion the
// console program and the browser page call. In color the held picture's
// colors give each cell's (engine/cell_colors.h).
#include <optional>
#include <string>
#include <variant>

#include "engine/cell_colors.h"
#include "engine/glyph_list.h"
#include "engine/glyph_matcher.h"
#include "engine/picture_conversion.h"
#include "imaging/picture_source.h"

struct ColorPictureArt {
  ColoredArt art;
  ColorMode mode = ColorMode::kTrueColor;
  int threshold = -1;  // the threshold used; -1 with `fgbg`, which has none
  int width = 0;      // the picture's size as converted (resized)
  int height = 0;
};

// How the art takes the picture's colors: none, or `mode`'s colors in the cells' way.
struct ArtColors {
  ColorMode mode = ColorMode::kNone;
  ColorCells cells = ColorCells::kForegroundBackground;
};

// The art of one picture: text without colors, colored cells with them.
struct PictureArt {
  std::variant<PictureText, ColorPictureArt> art;

  int width() const;      // the picture's size as converted
  int height() const;
  int threshold() const;  // -1 for two colors a cell, which use none
};

// The picture held whole at the asked size; with `fg` its glyphs are the ones
// the conversion chooses (threshold, invert, character set), with `fgbg` the
// two-color match. Colors come from the picture as it is, not inverted.
std::optional<ColorPictureArt> ConvertPictureInColor(PictureSource& picture, PictureConversion& conversion,
                                                     ColorCells cells, ColorMode mode, const GlyphMatcher& matcher,
                                                     const GlyphList& glyphs, std::string& error);

// The picture's art with the colors asked for; nothing, with `error` set, as
// PictureConversion::Convert.
std::optional<PictureArt> ConvertPictureArt(PictureSource& picture, PictureConversion& conversion,
                                            const ArtColors& colors, const GlyphMatcher& matcher,
                                            const GlyphList& glyphs, std::string& error);
