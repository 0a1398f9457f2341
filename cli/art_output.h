#pragma once
// The converted text in the form asked for: text in an encoding and with row
// ends of one's choice, an HTML page, or a PNG picture of the glyph masks.
#include <optional>
#include <string>

#include "cli/convert_options.h"
#include "engine/glyph_list.h"
#include "engine/picture_conversion.h"

struct ArtBytes {
  std::string bytes;
  std::string console_text;  // text format only: the same text as UTF-8, for a console window
};

// Nothing, with `error` set, when the PNG would be too large.
std::optional<ArtBytes> FormatArt(const PictureText& art, const ConvertOptions& options, const GlyphList& glyphs,
                                  const std::string& title, std::string& error);
