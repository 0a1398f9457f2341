/*
 * Picks the encoder for converted art by the format asked for, plain and colored art each having a
 * function of the same shape. FormatPictureArt looks at which kind the variant holds and hands
 * over to one of them. In both, text and HTML return from inside the switch, while PNG leaves it
 * to render a picture and then encode it. Failure travels as an empty optional with the reason in
 * error, and only the PNG path fails here.
 */
#include "output/art_formats.h"

#include "output/ansi_text.h"
#include "output/art_picture.h"
#include "output/color_art_page.h"
#include "output/html_page.h"
#include "output/png_writer.h"

namespace {

// The common end of both PNG paths: an empty optional, whether from rendering or from encoding,
// becomes the user's message, and a PNG has no console text.
std::optional<ArtBytes> PngBytes(std::optional<std::string> png, int cell_scale, std::string& error) {
  if (!png) {
    error = "the art is too large for a PNG picture at --cell-scale " + std::to_string(cell_scale);
    return std::nullopt;
  }
  return ArtBytes{std::move(*png), ""};
}

}  // namespace

std::optional<ArtBytes> FormatArt(const PictureText& art, const ArtFormat& format, const GlyphList& glyphs,
                                  const std::string& title, std::string& error) {
  switch (format.format) {
    case OutputFormat::kText:
      // Encoded twice: the first in the encoding asked for, the second in UTF-8 whatever that was,
      // both with the same row ends.
      return ArtBytes{
          EncodeGlyphText(art.glyphs, art.cells_per_row, glyphs.characters, format.encoding, format.newline),
          EncodeGlyphText(art.glyphs, art.cells_per_row, glyphs.characters, TextEncoding::kUtf8, format.newline)};
    case OutputFormat::kHtml:
      return ArtBytes{
          HtmlPage(EncodeGlyphText(art.glyphs, art.cells_per_row, glyphs.characters, TextEncoding::kUtf8, Newline::kLf),
                   title, format.inverted),
          ""};
    case OutputFormat::kPng:
      break;
  }
  const std::optional<GreyPicture> picture = RenderArtPicture(art.glyphs, glyphs, format.inverted, format.cell_scale);
  // The encoder runs only on a rendered picture; otherwise the missing picture is passed on as a
  // missing PNG.
  return PngBytes(picture ? EncodeGreyPng(*picture) : std::nullopt, format.cell_scale, error);
}

std::optional<ArtBytes> FormatColorArt(const ColorPictureArt& art, const ArtFormat& format,
                                       const GlyphList& glyphs, const std::string& title, std::string& error) {
  switch (format.format) {
    case OutputFormat::kText:
      return ArtBytes{EncodeAnsiText(art.art, art.mode, format.encoding, format.newline, glyphs.characters),
                      EncodeAnsiText(art.art, art.mode, TextEncoding::kUtf8, format.newline, glyphs.characters)};
    case OutputFormat::kHtml:
      return ArtBytes{ColorHtmlPage(art.art, art.mode, title, format.inverted, glyphs.characters), ""};
    case OutputFormat::kPng:
      break;
  }
  const std::optional<RgbPicture> picture =
      RenderColorArtPicture(art.art, art.mode, glyphs, format.inverted, format.cell_scale);
  return PngBytes(picture ? EncodeRgbPng(*picture) : std::nullopt, format.cell_scale, error);
}

std::optional<ArtBytes> FormatPictureArt(const PictureArt& art, const ArtFormat& format, const GlyphList& glyphs,
                                         const std::string& title, std::string& error) {
  if (const auto* text = std::get_if<PictureText>(&art.art)) return FormatArt(*text, format, glyphs, title, error);
  // std::get throws if the variant does not hold colored art, so a further kind of art needs its
  // own branch before this.
  return FormatColorArt(std::get<ColorPictureArt>(art.art), format, glyphs, title, error);
}

const char* FormatExtension(OutputFormat format) {
  switch (format) {
    case OutputFormat::kHtml:
      return "html";
    case OutputFormat::kPng:
      return "png";
    case OutputFormat::kText:
      // Text shares the return after the switch, which also gives a value outside the enumerators
      // a result.
      break;
  }
  return "txt";
}

std::string ArtPreMarkup(const PictureArt& art, const GlyphList& glyphs) {
  if (const auto* text = std::get_if<PictureText>(&art.art)) {
    std::string markup;
    // Plain text is escaped here as a whole, with LF row ends whatever format the caller writes
    // elsewhere.
    AppendHtmlEscaped(markup, EncodeGlyphText(text->glyphs, text->cells_per_row, glyphs.characters,
                                              TextEncoding::kUtf8, Newline::kLf));
    return markup;
  }
  const ColorPictureArt& colored = std::get<ColorPictureArt>(art.art);
  // Already escaped character by character; escaping it again would turn the spans' own tags into
  // visible text.
  return ColorHtmlMarkup(colored.art, colored.mode, glyphs.characters);
}
