/*
 * Draws rows of glyph codes as a grey picture by looking up each code's mask and enlarging its
 * pixels. The text is first split into rows to find the picture's size, which is checked before
 * anything is allocated. Pixels start as background, and each mask line is drawn once and then
 * duplicated downwards.
 */
#include "output/art_picture.h"

#include <algorithm>
#include <cstddef>

namespace {

// The rows are views into `text` and last only as long as it does. "ab\r\n\ncd" gives "ab", "" and
// "cd"; a line end at the very end adds no empty row.
std::vector<std::u16string_view> SplitRows(std::u16string_view text) {
  std::vector<std::u16string_view> rows;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    if (lf == std::u16string_view::npos) {
      rows.push_back(text);
      break;
    }
    // The test of lf keeps a leading LF from reading before the view.
    const std::size_t end = lf > 0 && text[lf - 1] == '\r' ? lf - 1 : lf;
    rows.push_back(text.substr(0, end));
    text.remove_prefix(lf + 1);
  }
  return rows;
}

}  // namespace

std::optional<GreyPicture> RenderArtPicture(std::u16string_view glyphs, const GlyphList& list, bool inverted,
                                            int cell_scale) {
  if (cell_scale < 1 || cell_scale > kMaxCellScale) return std::nullopt;
  const std::vector<std::u16string_view> rows = SplitRows(glyphs);
  std::size_t longest = 0;
  for (const std::u16string_view row : rows) longest = std::max(longest, row.size());
  // Sizes in 64 bits: the text's length is not bounded.
  const std::int64_t width = static_cast<std::int64_t>(longest) * CELL_WIDTH * cell_scale;
  const std::int64_t height = static_cast<std::int64_t>(rows.size()) * CELL_HEIGHT * cell_scale;
  // Zero is ruled out before the division, and dividing avoids a product that could overflow: at
  // height 1300 the width may reach 206488. Passing also means both sides fit an int.
  if (width == 0 || height == 0 || width > kMaxArtPicturePixels / height) return std::nullopt;

  const std::uint8_t ink = inverted ? 255 : 0;
  const std::uint8_t background = inverted ? 0 : 255;
  GreyPicture picture{static_cast<int>(width), static_cast<int>(height), {}};
  picture.pixels.assign(static_cast<std::size_t>(width * height), background);
  const auto line_size = static_cast<std::size_t>(width);
  const auto scale = static_cast<std::size_t>(cell_scale);
  std::uint8_t* line = picture.pixels.data();
  for (const std::u16string_view row : rows) {
    for (int cy = 0; cy < CELL_HEIGHT; ++cy) {
      // One line of pixels drawn, then copied for the rest of the scale;
      // beyond the row's last cell it stays background.
      std::uint8_t* out = line;
      for (const char16_t glyph : row) {
        // A code beyond the list is drawn as an empty cell.
        const unsigned mask_row = glyph < list.size() ? CellRowOf(list.masks[glyph], cy) : 0u;
        for (int cx = 0; cx < CELL_WIDTH; ++cx) {
          // The lowest bit is the leftmost pixel: a mask row of 5 inks pixels 0 and 2.
          out = std::fill_n(out, scale, (mask_row >> cx & 1u) ? ink : background);
        }
      }
      for (std::size_t copy = 1; copy < scale; ++copy) std::copy_n(line, line_size, line + copy * line_size);
      line += scale * line_size;
    }
  }
  return picture;
}
