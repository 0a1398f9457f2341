/*
 * Turns one picture into colored cells and then into the bytes of the chosen format.
 * ConvertPictureInColor holds the whole picture, picks glyphs either from its ink or from each
 * cell's two colors, and reduces the colors to the mode. FormatColorArt takes that result and
 * encodes it as text, a page or a PNG. Both return nothing on failure.
 */
#include "cli/color_art.h"

#include "engine/black_white.h"
#include "engine/text_conversion.h"
#include "output/ansi_text.h"
#include "output/color_art_page.h"

std::optional<ColorPictureArt> ConvertPictureInColor(PictureSource& picture, PictureConversion& conversion,
                                                     const ConvertOptions& options, ColorMode mode,
                                                     const GlyphMatcher& matcher, const GlyphList& glyphs,
                                                     std::string& error) {
  // Held as it is: the ink rule inverts for the matcher, the colors stay the picture's.
  std::optional<HeldPicture> held = conversion.Hold(picture, error);
  if (!held) return std::nullopt;
  ColorPictureArt result{{}, mode, -1, held->width, held->height};
  // Built from a pointer into held's pixels, so held has to stay alive until the cells are made.
  const ColorPicture colors{held->pixels.data(), held->width, held->height};
  if (options.color_cells == ColorCells::kForeground) {
    // The glyphs of the black-and-white conversion.
    const InkRule rule = InkRuleFor(options.picture, held->pixels);
    result.threshold = rule.threshold;
    StreamingTextConversion text_conversion(held->width, held->height, rule, matcher);
    // The picture is already in memory, so all its rows go in as one block before Finish gives the
    // glyphs.
    text_conversion.TakeRows(0, held->height, held->pixels.data());
    result.art = ForegroundColoredCells(colors, text_conversion.Finish().glyphs, glyphs);
  } else {
    result.art = TwoColorCells(colors, matcher, glyphs);
  }
  // Done last, so that both branches work from the picture's full colors and only finished cells
  // are reduced.
  ReduceToColorMode(result.art, mode);
  return result;
}

std::optional<ArtBytes> FormatColorArt(const ColorPictureArt& art, const ConvertOptions& options,
                                       const GlyphList& glyphs, const std::string& title, std::string& error) {
  const bool inverted = options.picture.invert;
  switch (options.format) {
    case OutputFormat::kText:
      return ArtBytes{EncodeAnsiText(art.art, art.mode, options.encoding, options.newline, glyphs.characters),
                      EncodeAnsiText(art.art, art.mode, TextEncoding::kUtf8, options.newline, glyphs.characters)};
    case OutputFormat::kHtml:
      return ArtBytes{ColorHtmlPage(art.art, art.mode, title, inverted, glyphs.characters), ""};
    case OutputFormat::kPng:
      break;
  }
  // An art that cannot be rendered and a picture that cannot be encoded end in the same message
  // below.
  const std::optional<RgbPicture> picture =
      RenderColorArtPicture(art.art, art.mode, glyphs, inverted, options.cell_scale);
  std::optional<std::string> png = picture ? EncodeRgbPng(*picture) : std::nullopt;
  if (!png) {
    error = "the art is too large for a PNG picture at --cell-scale " + std::to_string(options.cell_scale);
    return std::nullopt;
  }
  return ArtBytes{std::move(*png), ""};
}
