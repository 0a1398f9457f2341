#include "engine/art_conversion.h"

#include <cstddef>
#include <vector>

#include "engine/black_white.h"
#include "engine/text_conversion.h"

int PictureArt::width() const {
  return std::visit([](const auto& made) { return made.width; }, art);
}

int PictureArt::height() const {
  return std::visit([](const auto& made) { return made.height; }, art);
}

int PictureArt::threshold() const {
  return std::visit([](const auto& made) { return made.threshold; }, art);
}

namespace {

// `fgbg` needs no more of the picture at a time than a row of cells: each
// band's cells are made as it comes, the picture is not held.
std::optional<ColorPictureArt> TwoColorArt(PictureSource& picture, PictureConversion& conversion, ColorMode mode,
                                           const GlyphMatcher& matcher, const GlyphList& glyphs, std::string& error) {
  const std::optional<PictureSize> size =
      conversion.HeldSizeOf(picture, PictureConversion::HeldSize::kWholeCells, error);
  if (!size) return std::nullopt;
  ColorPictureArt result{{CellsPerRow(size->width), CellRows(size->height), {}}, mode, -1, size->width, size->height};
  std::vector<ColoredCell>& cells = result.art.cells;
  cells.reserve(static_cast<std::size_t>(result.art.cells_per_row) * result.art.rows);
  const bool read = conversion.ReadInBands(
      picture, *size, [&](int first_row, int rows, int width, const ColorRef* pixels) {
        // A band is a picture whose first row of cells is the band's; the last
        // band's may be followed by a row wholly outside the picture.
        const ColoredArt band = TwoColorCells(ColorPicture{pixels, width, rows}, matcher, glyphs);
        const bool last = first_row + rows == size->height;
        const std::size_t kept = last ? band.cells.size() : static_cast<std::size_t>(band.cells_per_row);
        cells.insert(cells.end(), band.cells.begin(), band.cells.begin() + static_cast<std::ptrdiff_t>(kept));
      },
      error);
  if (!read) return std::nullopt;
  ReduceToColorMode(result.art, mode);
  return result;
}

}  // namespace

std::optional<ColorPictureArt> ConvertPictureInColor(PictureSource& picture, PictureConversion& conversion,
                                                     ColorCells cells, ColorMode mode, const GlyphMatcher& matcher,
                                                     const GlyphList& glyphs, std::string& error) {
  if (cells == ColorCells::kForegroundBackground) return TwoColorArt(picture, conversion, mode, matcher, glyphs, error);
  // Held as it is: the ink rule inverts for the matcher, the colors stay the picture's.
  // `fg` keeps the black-and-white conversion's glyphs, so its size too.
  std::optional<HeldPicture> held = conversion.Hold(picture, error);
  if (!held) return std::nullopt;
  ColorPictureArt result{{}, mode, -1, held->width, held->height};
  // The glyphs of the black-and-white conversion.
  const InkRule rule = InkRuleFor(conversion.settings(), held->pixels);
  result.threshold = rule.threshold;
  StreamingTextConversion text_conversion(held->width, held->height, rule, matcher);
  text_conversion.TakeRows(0, held->height, held->pixels.data());
  result.art = ForegroundColoredCells(ColorPicture{held->pixels.data(), held->width, held->height},
                                      text_conversion.Finish().glyphs, glyphs);
  ReduceToColorMode(result.art, mode);
  return result;
}

std::optional<PictureArt> ConvertPictureArt(PictureSource& picture, PictureConversion& conversion,
                                            const ArtColors& colors, const GlyphMatcher& matcher,
                                            const GlyphList& glyphs, std::string& error) {
  if (colors.mode == ColorMode::kNone) {
    std::optional<PictureText> text = conversion.Convert(picture, matcher, error);
    if (!text) return std::nullopt;
    return PictureArt{std::move(*text)};
  }
  std::optional<ColorPictureArt> colored =
      ConvertPictureInColor(picture, conversion, colors.cells, colors.mode, matcher, glyphs, error);
  if (!colored) return std::nullopt;
  return PictureArt{std::move(*colored)};
}
