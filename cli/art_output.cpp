/*
 * Turns converted art into output bytes, choosing the form by options.format. Text and HTML return
 * from inside the switch, while PNG leaves it for the drawing and encoding steps below, the only
 * path that sets the error and returns nothing.
 */
#include "cli/art_output.h"

#include "output/art_picture.h"
#include "output/html_page.h"
#include "output/png_writer.h"
#include "output/text_encoding.h"

std::optional<ArtBytes> FormatArt(const PictureText& art, const ConvertOptions& options, const GlyphList& glyphs,
                                  const std::string& title, std::string& error) {
  const bool inverted = options.picture.invert;
  switch (options.format) {
    case OutputFormat::kText:
      return ArtBytes{EncodeGlyphText(art.glyphs, art.cells_per_row, glyphs.characters, options.encoding, options.newline),
                      EncodeGlyphText(art.glyphs, art.cells_per_row, glyphs.characters, TextEncoding::kUtf8,
                                      options.newline)};
    case OutputFormat::kHtml:
      // The encoding and newline options are not consulted here: the page's text is UTF-8 with LF
      // row ends whatever they say.
      return ArtBytes{
          HtmlPage(EncodeGlyphText(art.glyphs, art.cells_per_row, glyphs.characters, TextEncoding::kUtf8, Newline::kLf),
                   title, inverted),
          ""};
    case OutputFormat::kPng:
      break;
  }
  const std::optional<GreyPicture> picture = RenderArtPicture(art.glyphs, glyphs, inverted, options.cell_scale);
  // Drawing and encoding can each yield nothing; both cases end in the one message below.
  std::optional<std::string> png = picture ? EncodeGreyPng(*picture) : std::nullopt;
  if (!png) {
    error = "the art is too large for a PNG picture at --cell-scale " + std::to_string(options.cell_scale);
    return std::nullopt;
  }
  return ArtBytes{std::move(*png), ""};
}
