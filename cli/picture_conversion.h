#pragma once
// From a picture to the text the matcher makes of it: resized when a size is
// asked for, inverted, thresholded at the given or the automatic threshold.
// Portable: the picture comes from a PictureSource.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/convert_options.h"
#include "imaging/picture_source.h"
#include "engine/glyph_matcher.h"
#include "imaging/decode_reduction.h"

// The largest JPEG decode reduction whose picture is still at least as large
// as the picture `size` asks for (nothing asked: none).
DecodeReduction ReductionFor(const TextSize& size);

// A picture held whole, as the matcher sees its colours.
struct HeldPicture {
  int width = 0;
  int height = 0;
  std::vector<ColorRef> pixels;  // row by row, top row first
};

// Reads the picture's rows (once), resized to the asked size, inverted when
// asked. Nothing, with `error` set, when the rows could not be read or the
// resized picture would be larger than a picture may be.
std::optional<HeldPicture> HoldPicture(PictureSource& picture, const PictureSettings& settings, std::string& error);

// The threshold for these pixels: the automatic one (Otsu's) or the given one.
int ThresholdFor(const PictureSettings& settings, std::span<const ColorRef> pixels);

struct PictureText {
  std::string text;       // one code per cell, CR LF after each row of cells
  int cells_per_row = 0;
  int threshold = 0;      // the threshold used
  int width = 0;          // the picture's size as converted (resized)
  int height = 0;
};

// Converts the picture, reading its rows once: from the decoder through the
// resampler (when a size is asked for) to the cell walk as they come, unless
// the automatic threshold needs the whole picture first.
std::optional<PictureText> ConvertPicture(PictureSource& picture, const PictureSettings& settings,
                                          const GlyphMatcher& matcher, std::string& error);
