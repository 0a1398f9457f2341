#include "cli/art_output.h"

#include "output/art_picture.h"
#include "output/html_page.h"
#include "output/png_writer.h"
#include "output/text_encoding.h"

std::optional<ArtBytes> FormatArt(const PictureText& art, const ConvertOptions& options, const GlyphMaskTable& table,
                                  const std::string& title, std::string& error) {
  const bool inverted = options.picture.invert;
  switch (options.format) {
    case OutputFormat::kText:
      return ArtBytes{EncodeText(art.text, art.cells_per_row, options.encoding, options.newline),
                      EncodeText(art.text, art.cells_per_row, TextEncoding::kUtf8, options.newline)};
    case OutputFormat::kHtml:
      return ArtBytes{
          HtmlPage(EncodeText(art.text, art.cells_per_row, TextEncoding::kUtf8, Newline::kLf), title, inverted), ""};
    case OutputFormat::kPng:
      break;
  }
  const std::optional<GreyPicture> picture = RenderArtPicture(art.text, table, inverted, options.cell_scale);
  std::optional<std::string> png = picture ? EncodeGreyPng(*picture) : std::nullopt;
  if (!png) {
    error = "the art is too large for a PNG picture at --cell-scale " + std::to_string(options.cell_scale);
    return std::nullopt;
  }
  return ArtBytes{std::move(*png), ""};
}
