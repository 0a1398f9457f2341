#pragma once
// The conversion pipeline every program calls: from a picture's rows to the
// text the matcher makes of them. The picture is resized when a size is asked
// for, and its pixels become ink by the ink rule (the given or the automatic
// threshold, inverted or not). Portable: the rows come from a PictureSource
// as they are decoded; only the automatic threshold holds the picture whole.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/black_white.h"
#include "engine/glyph_matcher.h"
#include "engine/resampling.h"
#include "imaging/decode_reduction.h"
#include "imaging/picture_source.h"

inline constexpr int kDefaultThreshold = 366;  // the slider's start value

// What the picture becomes before its cells are matched.
struct PictureSettings {
  int threshold = kDefaultThreshold;
  bool automatic_threshold = false;
  bool invert = false;
  TextSize size;  // nothing asked: full size
};

// The rule for a picture of these pixels: the given threshold, or the
// automatic one (Otsu's, of the sums as the rule reads them).
InkRule InkRuleFor(const PictureSettings& settings, std::span<const ColorRef> pixels);

// A picture held whole, as the matcher sees its colors (the rule inverts).
struct HeldPicture {
  int width = 0;
  int height = 0;
  std::vector<ColorRef> pixels;  // row by row, top row first
  bool whole_cells = false;      // resized to whole cells of 8 x 13 pixels (HeldSize::kWholeCells)
};

struct PictureText {
  GlyphText glyphs;       // the matcher's choice for each cell, CR LF after each row of cells
  int cells_per_row = 0;
  int threshold = 0;      // the threshold used
  int width = 0;          // the picture's size as converted (resized)
  int height = 0;
};

// One picture's way through the pipeline. Its size as converted is worked out
// once: from the picture's full size when its decoder hands that to
// Reduction() before decoding (a JPEG decoder, which then decodes at the
// largest reduction still at least that large), else from the size the
// picture opens at.
class PictureConversion {
 public:
  explicit PictureConversion(const PictureSettings& settings) : settings_(settings) {}
  PictureConversion(const PictureConversion&) = delete;
  PictureConversion& operator=(const PictureConversion&) = delete;

  const PictureSettings& settings() const { return settings_; }

  // For OpenPicture; it refers to this conversion. Empty when no size is asked for.
  DecodeReduction Reduction();

  // Converts the picture, reading its rows once: from the decoder through the
  // resampler (when a size is asked for) to the cell walk as they come, unless
  // the automatic threshold needs the whole picture first. Nothing, with
  // `error` set, when the rows could not be read or the resized picture would
  // be larger than a picture may be.
  std::optional<PictureText> Convert(PictureSource& picture, const GlyphMatcher& matcher, std::string& error);

  // How Hold sizes the picture: as converted, or, when a size is asked for,
  // stretched (by less than a cell each way) to fill the text's cells of that
  // size whole, 8 x 13 pixels each, the last column and row too. Art that
  // draws each cell from its own pixels then shows the picture over the
  // whole grid, as a terminal draws it, and no cell is shifted against it.
  enum class HeldSize { kAsConverted, kWholeCells };

  // Reads the picture's rows (once) at that size, or nothing as above.
  std::optional<HeldPicture> Hold(PictureSource& picture, std::string& error,
                                  HeldSize held_size = HeldSize::kAsConverted);

  // Whether the picture is held at whole cells: kWholeCells with a size asked.
  bool CutsWholeCells(HeldSize held_size) const;

  // The size Hold holds the picture at, or nothing as Convert.
  std::optional<PictureSize> HeldSizeOf(const PictureSource& picture, HeldSize held_size, std::string& error) const;

  // Takes rows [first_row, first_row + rows) of the picture, `width` colors each.
  using BandTaker = std::function<void(int first_row, int rows, int width, const ColorRef* pixels)>;

  // Reads the picture's rows (once) at `size` (HeldSizeOf's) without holding
  // it: each band of 13 rows, a row of cells, goes to `take` as soon as it is
  // in, the last band with the rows left. False, with `error` set, when the
  // rows could not be read.
  bool ReadInBands(PictureSource& picture, PictureSize size, const BandTaker& take, std::string& error);

 private:
  std::optional<PictureSize> SizeOf(const PictureSource& picture, std::string& error) const;

  // What a decoder was told: the full size it handed over, the divisor and
  // the size as converted worked out from the full size.
  struct Plan {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    unsigned divisor = 1;
    PictureSize size;
  };

  PictureSettings settings_;
  std::optional<Plan> plan_;
};
