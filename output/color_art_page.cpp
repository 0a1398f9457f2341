/*
 * Shows colored cells in two ways, as HTML spans and as an RGB picture of their glyph masks. Both
 * walk the cells row by row and resolve colors through ShownColor. The markup leaves the
 * terminal's own colors unstyled so that the page's show through, while the picture has to paint
 * them and so puts ink and paper in their place. Cell codes index the characters and masks
 * directly, so they must lie within the lists passed in.
 */
#include "output/color_art_page.h"

#include <algorithm>
#include <cstdio>

#include "output/art_picture.h"
#include "output/html_page.h"
#include "output/text_encoding.h"

namespace {

void AppendHex(std::string& out, ColorRef color) {
  // Seven characters and the terminator fill this exactly.
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", RedOf(color), GreenOf(color), BlueOf(color));
  out += hex;
}

// Empty when both colors are the terminal's, which tells the caller to write no span. The
// semicolon goes in only after a foreground, as in "color:#ff0000;background:#000000".
std::string SpanStyle(const ColoredCell& cell, ColorMode mode) {
  std::string style;
  if (cell.foreground != kTerminalColor) {
    style += "color:";
    AppendHex(style, ShownColor(cell.foreground, mode, 0));
  }
  if (cell.background != kTerminalColor) {
    style += style.empty() ? "background:" : ";background:";
    AppendHex(style, ShownColor(cell.background, mode, 0));
  }
  return style;
}

}  // namespace

std::string ColorHtmlPage(const ColoredArt& art, ColorMode mode, std::string_view title, bool inverted, std::span<const char32_t> characters) {
  return HtmlPageAround(ColorHtmlMarkup(art, mode, characters), title, inverted);
}

std::string ColorHtmlMarkup(const ColoredArt& art, ColorMode mode, std::span<const char32_t> characters) {
  std::string markup;
  std::string character;
  for (int row = 0; row < art.rows; ++row) {
    const ColoredCell* line = art.cells.data() + static_cast<std::size_t>(row) * art.cells_per_row;
    // No step here: the inner loop moves column to the run's end, which is at least one cell
    // further on.
    for (int column = 0; column < art.cells_per_row;) {
      // A run of cells of the same colors.
      int end = column + 1;
      // Every cell is compared with the run's first, so colors A A B make a run of two and a run
      // of one.
      while (end < art.cells_per_row && line[end].foreground == line[column].foreground &&
             line[end].background == line[column].background) {
        ++end;
      }
      const std::string style = SpanStyle(line[column], mode);
      if (!style.empty()) markup += "<span style=\"" + style + "\">";
      for (; column < end; ++column) {
        character.clear();
        // Each character goes through a scratch string so that it can be escaped apart from the
        // tags around it.
        AppendUtf8(character, PrintableCharacter(characters[line[column].code]));
        AppendHtmlEscaped(markup, character);
      }
      if (!style.empty()) markup += "</span>";
    }
    markup += '\n';
  }
  return markup;
}

std::optional<RgbPicture> RenderColorArtPicture(const ColoredArt& art, ColorMode mode, const GlyphList& glyphs,
                                                bool inverted, int cell_scale) {
  if (cell_scale < 1 || cell_scale > kMaxCellScale) return std::nullopt;
  const std::int64_t width = std::int64_t{art.cells_per_row} * CELL_WIDTH * cell_scale;
  const std::int64_t height = std::int64_t{art.rows} * CELL_HEIGHT * cell_scale;
  // Zero is tested first because the next test divides by height. The limit counts pixels, so at
  // three bytes each the buffer may reach 805306368 bytes.
  if (width == 0 || height == 0 || width > kMaxArtPicturePixels / height) return std::nullopt;
  const ColorRef ink = inverted ? kWhite : kBlack;
  const ColorRef paper = inverted ? kBlack : kWhite;
  RgbPicture picture{static_cast<int>(width), static_cast<int>(height), {}};
  picture.pixels.resize(static_cast<std::size_t>(width * height) * 3);
  std::uint8_t* out = picture.pixels.data();
  const auto line_bytes = static_cast<std::size_t>(width) * 3;
  for (int row = 0; row < art.rows; ++row) {
    const ColoredCell* cells = art.cells.data() + static_cast<std::size_t>(row) * art.cells_per_row;
    for (int cy = 0; cy < CELL_HEIGHT; ++cy) {
      // One line of pixels drawn, then copied for the rest of the scale.
      std::uint8_t* line = out;
      for (int column = 0; column < art.cells_per_row; ++column) {
        const unsigned mask_row = CellRowOf(glyphs.masks[cells[column].code], cy);
        // The last argument is what a terminal color becomes: ink for a foreground, paper for a
        // background.
        const ColorRef foreground = ShownColor(cells[column].foreground, mode, ink);
        const ColorRef background = ShownColor(cells[column].background, mode, paper);
        for (int cx = 0; cx < CELL_WIDTH; ++cx) {
          const ColorRef color = (mask_row >> cx & 1u) ? foreground : background;
          for (int k = 0; k < cell_scale; ++k) {
            *line++ = static_cast<std::uint8_t>(RedOf(color));
            *line++ = static_cast<std::uint8_t>(GreenOf(color));
            *line++ = static_cast<std::uint8_t>(BlueOf(color));
          }
        }
      }
      // `out` still marks the start of the line just drawn, as only `line` moved; at scale 3 it is
      // copied twice.
      for (int copy = 1; copy < cell_scale; ++copy) std::copy_n(out, line_bytes, out + copy * line_bytes);
      out += line_bytes * cell_scale;
    }
  }
  return picture;
}
