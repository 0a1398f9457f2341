#pragma once
// A picture into colored art and the art into the bytes of the format asked
// for: the held picture's colors give each cell's (engine/cell_colors.h).
#include <optional>
#include <string>

#include "cli/art_output.h"
#include "cli/convert_options.h"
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

// The picture held whole at the asked size; with `fg` its glyphs are the ones
// the conversion chooses (threshold, invert, character set), with `fgbg` the
// two-color match. Colors come from the picture as it is, not inverted.
std::optional<ColorPictureArt> ConvertPictureInColor(PictureSource& picture, PictureConversion& conversion,
                                                     const ConvertOptions& options,
                                                     ColorMode mode, const GlyphMatcher& matcher,
                                                     const GlyphList& glyphs, std::string& error);

// Nothing, with `error` set, when the PNG would be too large.
std::optional<ArtBytes> FormatColorArt(const ColorPictureArt& art, const ConvertOptions& options,
                                       const GlyphList& glyphs, const std::string& title, std::string& error);
