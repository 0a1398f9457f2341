/*
 * Finds two-color art by brute force and measures how far painted art is from its picture. For
 * each cell the search tries the allowed glyphs, averaging the pixels in one pass and summing the
 * error in a second, and keeps the glyph with the least error. PaintInLinearMeans then replaces
 * the winner's colors. PaintedSquaredError works on finished art and shares only the per-pixel
 * difference with the search.
 */
#include "tests/support/two_color_reference.h"

#include <algorithm>

#include "engine/color_space.h"
#include "engine/text_conversion.h"

namespace {

// Index 0 is the lowest byte, the order in which MakeColor takes its arguments: 0x030201 gives 1,
// 2, 3.
int Component(ColorRef c, int i) { return static_cast<int>((c >> (8 * i)) & 255u); }

// One pixel adds at most 3 * 255 * 255 = 195075; the 64-bit type is for the sums over many pixels.
std::int64_t SquaredDifference(ColorRef p, ColorRef q) {
  std::int64_t sum = 0;
  for (int i = 0; i < 3; ++i) sum += (Component(p, i) - Component(q, i)) * (Component(p, i) - Component(q, i));
  return sum;
}

// Adding half the count rounds to nearest, halves upwards: a sum of 5 over 2 pixels gives (5 + 1)
// / 2 = 3. The count must not be 0.
ColorRef RoundedMean(const std::int64_t sums[3], std::int64_t count) {
  unsigned mean[3];
  for (int i = 0; i < 3; ++i) mean[i] = static_cast<unsigned>((sums[i] + count / 2) / count);
  return MakeColor(mean[0], mean[1], mean[2]);
}

// Calls visit(color, ink) for each pixel of the cell inside the picture, with
// whether glyph `code` inks it.
template <typename Visit>
void ForEachPixel(const ColorPicture& picture, const GlyphMaskTable& table, int column, int row, int code,
                  Visit visit) {
  for (int y = 0; y < CELL_HEIGHT; ++y) {
    for (int x = 0; x < CELL_WIDTH; ++x) {
      const int px = column * CELL_WIDTH + x, py = row * CELL_HEIGHT + y;
      // Cells at the right and bottom edges can reach past the picture; skipping those pixels
      // keeps them out of sums and counts.
      if (px >= picture.width || py >= picture.height) continue;
      const ColorRef c = picture.pixels[static_cast<std::size_t>(py) * picture.width + px];
      visit(c, table.rows[code][y * CELL_WIDTH + x] != 0);
    }
  }
}

// The glyph's colors as the program draws them: the means in linear light
// of the pixels under its ink and under the rest.
void PaintInLinearMeans(const ColorPicture& picture, const GlyphMaskTable& table, int column, int row,
                        ColoredCell& cell) {
  std::int64_t sums[2][3] = {};
  std::int64_t counts[2] = {};
  ForEachPixel(picture, table, column, row, cell.code, [&](ColorRef c, bool ink) {
    const int group = ink ? 0 : 1;
    for (int i = 0; i < 3; ++i) sums[group][i] += LinearOfComponent(static_cast<std::uint8_t>(Component(c, i)));
    ++counts[group];
  });
  const auto mean = [&](int group) {
    std::uint8_t components[3];
    for (int i = 0; i < 3; ++i) {
      const std::int64_t mean = (sums[group][i] + counts[group] / 2) / counts[group];
      components[i] = ComponentOfLinear(static_cast<std::uint32_t>(mean));
    }
    return MakeColor(components[0], components[1], components[2]);
  };
  // When one group is empty, both colors become the mean of the other, so neither call divides by
  // a count of 0.
  cell.foreground = counts[0] ? mean(0) : mean(1);
  cell.background = counts[1] ? mean(1) : cell.foreground;
}

}  // namespace

ColoredArt TwoColorFullSearch(const ColorPicture& picture, const GlyphMaskTable& table, const AllowedCodes& allowed) {
  ColoredArt art{CellsPerRow(picture.width), CellRows(picture.height), {}};
  art.cells.resize(static_cast<std::size_t>(art.cells_per_row) * art.rows);
  for (int row = 0; row < art.rows; ++row) {
    for (int column = 0; column < art.cells_per_row; ++column) {
      ColoredCell& out = art.cells[static_cast<std::size_t>(row) * art.cells_per_row + column];
      // Negative means that no glyph has been scored yet; a real error is 0 or more.
      std::int64_t best_error = -1;
      for (int code = 1; code < kGlyphCodes; ++code) {
        if (!allowed.test(code)) continue;
        std::int64_t sums[2][3] = {};
        std::int64_t counts[2] = {};
        ForEachPixel(picture, table, column, row, code, [&](ColorRef c, bool ink) {
          const int group = ink ? 0 : 1;
          for (int i = 0; i < 3; ++i) sums[group][i] += Component(c, i);
          ++counts[group];
        });
        // Which pixels lie inside the picture doesn't depend on the glyph, so no later code could
        // find any either. The cell keeps its default value and best_error stays -1.
        if (counts[0] + counts[1] == 0) break;
        // For a fixed glyph the rounded mean of a group is the byte color with the least squared
        // error, so each glyph is judged with its best two colors.
        const ColorRef ink = counts[0] ? RoundedMean(sums[0], counts[0]) : RoundedMean(sums[1], counts[1]);
        const ColorRef rest = counts[1] ? RoundedMean(sums[1], counts[1]) : ink;
        std::int64_t error = 0;
        ForEachPixel(picture, table, column, row, code,
                     [&](ColorRef c, bool inked) { error += SquaredDifference(c, inked ? ink : rest); });
        // A glyph and its exact inverse split the pixels alike with the colors swapped and so have
        // equal errors; the strict comparison keeps the one tried first.
        if (best_error < 0 || error < best_error) {
          best_error = error;
          out = ColoredCell{static_cast<std::uint8_t>(code), ink, rest};
        }
      }
      // Only the colors change here, not the code, so best_error need not equal the error of the
      // cell as painted.
      if (best_error >= 0) PaintInLinearMeans(picture, table, column, row, out);
    }
  }
  return art;
}

// The art must have been made for a picture of this size: the cell index comes from the picture's
// coordinates and isn't checked against art.cells.
std::int64_t PaintedSquaredError(const ColorPicture& picture, const ColoredArt& art, const GlyphMaskTable& table) {
  std::int64_t error = 0;
  for (int py = 0; py < picture.height; ++py) {
    for (int px = 0; px < picture.width; ++px) {
      const ColoredCell& cell =
          art.cells[static_cast<std::size_t>(py / CELL_HEIGHT) * art.cells_per_row + px / CELL_WIDTH];
      const bool ink = table.rows[cell.code][(py % CELL_HEIGHT) * CELL_WIDTH + px % CELL_WIDTH] != 0;
      const ColorRef painted = ink ? ShownColor(cell.foreground, ColorMode::kTrueColor, kBlack)
                                   : ShownColor(cell.background, ColorMode::kTrueColor, kWhite);
      error += SquaredDifference(picture.pixels[static_cast<std::size_t>(py) * picture.width + px], painted);
    }
  }
  return error;
}
