#include "engine/art_conversion.h"

#include <algorithm>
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
  using HeldSize = PictureConversion::HeldSize;
  const std::optional<PictureSize> size = conversion.HeldSizeOf(picture, HeldSize::kWholeCells, error);
  if (!size) return std::nullopt;
  const bool whole_cells = conversion.CutsWholeCells(HeldSize::kWholeCells);
  ColorPictureArt result{EmptyArt(ColorPicture{nullptr, size->width, size->height, whole_cells}), mode, -1,
                         size->width, size->height};
  std::vector<ColoredCell>& cells = result.art.cells;
  const bool read = conversion.ReadInBands(
      picture, *size, [&](int first_row, int rows, int width, const ColorRef* pixels) {
        // A band is a picture whose first row of cells is the band's; without
        // whole cells the last band's may be followed by a row wholly outside
        // the picture.
        const ColoredArt band = TwoColorCells(ColorPicture{pixels, width, rows, whole_cells}, matcher, glyphs);
        const std::size_t at = static_cast<std::size_t>(first_row / CELL_HEIGHT) * result.art.cells_per_row;
        std::copy_n(band.cells.begin(), std::min(band.cells.size(), cells.size() - at), cells.begin() + at);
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
