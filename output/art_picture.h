#pragma once
// The converted text drawn as a picture: each cell shows the glyph mask of
// its code, exactly what the matcher compared, whatever fonts a viewer has.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/glyph_list.h"
#include "engine/glyph_mask_table.h"

// One byte per pixel, 0 black to 255 white, row by row, top row first.
struct GreyPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

inline constexpr int kMaxCellScale = 16;
// 256 MB of pixels: far beyond any picture that loads, small enough to allocate.
inline constexpr std::int64_t kMaxArtPicturePixels = std::int64_t{1} << 28;

// Rows of `glyphs` end at CR LF or a lone LF (a final row needs neither); any
// other entry, a lone CR included, is the glyph of one cell, drawn as its mask
// in an 8 x 13 cell, ink 0 and background 255 (swapped when `inverted`), each
// pixel enlarged to cell_scale x cell_scale. The picture is as wide as the
// longest row; shorter rows are filled with background. Nothing when the
// picture would have no pixels or more than kMaxArtPicturePixels, or when
// cell_scale is outside 1..kMaxCellScale (the caller checks that first).
std::optional<GreyPicture> RenderArtPicture(std::u16string_view glyphs, const GlyphList& list, bool inverted,
                                            int cell_scale);
