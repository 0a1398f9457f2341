#pragma once
// The art in the form asked for: text in an encoding and with row ends of
// one's choice (with ANSI colors when the art has colors), an HTML page, or
// a PNG picture of the glyph masks.
#include <optional>
#include <string>

#include "engine/art_conversion.h"
#include "engine/glyph_list.h"
#include "engine/picture_conversion.h"
#include "output/text_encoding.h"

enum class OutputFormat { kText, kHtml, kPng };

struct ArtFormat {
  OutputFormat format = OutputFormat::kText;
  TextEncoding encoding = TextEncoding::kUtf8;  // text only; HTML is UTF-8 with LF
  Newline newline = Newline::kLf;
  int cell_scale = 1;     // PNG only: each pixel cell_scale x cell_scale
  bool inverted = false;  // light ink on a dark ground: the page's and the picture's colors
};

struct ArtBytes {
  std::string bytes;
  std::string console_text;  // text format only: the same text as UTF-8, for a console window
};

// Nothing, with `error` set, when the PNG would be too large.
std::optional<ArtBytes> FormatArt(const PictureText& art, const ArtFormat& format, const GlyphList& glyphs,
                                  const std::string& title, std::string& error);
std::optional<ArtBytes> FormatColorArt(const ColorPictureArt& art, const ArtFormat& format,
                                       const GlyphList& glyphs, const std::string& title, std::string& error);
std::optional<ArtBytes> FormatPictureArt(const PictureArt& art, const ArtFormat& format, const GlyphList& glyphs,
                                         const std::string& title, std::string& error);

// The content of the <pre> of the art's HTML page, escaped: the frames of
// an animated page are each one such.
std::string ArtPreMarkup(const PictureArt& art, const GlyphList& glyphs);

// The file name extension of a format's results: "txt", "html", "png".
const char* FormatExtension(OutputFormat format);
