#include "engine/art_conversion.h"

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

std::optional<ColorPictureArt> ConvertPictureInColor(PictureSource& picture, PictureConversion& conversion,
                                                     ColorCells cells, ColorMode mode, const GlyphMatcher& matcher,
                                                     const GlyphList& glyphs, std::string& error) {
  // Held as it is: the ink rule inverts for the matcher, the colors stay the picture's.
  // `fg` keeps the black-and-white conversion's glyphs, so its size too.
  const bool two_colors = cells == ColorCells::kForegroundBackground;
  using HeldSize = PictureConversion::HeldSize;
  std::optional<HeldPicture> held =
      conversion.Hold(picture, error, two_colors ? HeldSize::kWholeCells : HeldSize::kAsConverted);
  if (!held) return std::nullopt;
  ColorPictureArt result{{}, mode, -1, held->width, held->height};
  const ColorPicture colors{held->pixels.data(), held->width, held->height, held->whole_cells};
  if (!two_colors) {
    // The glyphs of the black-and-white conversion.
    const InkRule rule = InkRuleFor(conversion.settings(), held->pixels);
    result.threshold = rule.threshold;
    StreamingTextConversion text_conversion(held->width, held->height, rule, matcher);
    text_conversion.TakeRows(0, held->height, held->pixels.data());
    result.art = ForegroundColoredCells(colors, text_conversion.Finish().glyphs, glyphs);
  } else {
    result.art = TwoColorCells(colors, matcher, glyphs);
  }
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
