#pragma once
// Colored art as an HTML page and as a picture: the same colors the
// terminal text carries, the terminal's own colors being the page's.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/cell_colors.h"
#include "engine/glyph_list.h"
#include "output/png_writer.h"

// The page of HtmlPage, each run of cells of the same colors in one styled
// <span> (color and background), the text as UTF-8.
// `characters`: those of the cells' glyph entries.
std::string ColorHtmlPage(const ColoredArt& art, ColorMode mode, std::string_view title, bool inverted,
                          std::span<const char32_t> characters = CodePageCharacters());

// The <pre>'s content of that page: the runs' spans, a line feed after each row.
std::string ColorHtmlMarkup(const ColoredArt& art, ColorMode mode,
                            std::span<const char32_t> characters = CodePageCharacters());

// Each cell's glyph mask painted in its colors, each pixel cell_scale x
// cell_scale; the terminal's colors are black on white (white on black when
// `inverted`). Nothing on the terms of RenderArtPicture.
std::optional<RgbPicture> RenderColorArtPicture(const ColoredArt& art, ColorMode mode, const GlyphList& glyphs,
                                                bool inverted, int cell_scale);
