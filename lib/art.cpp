// Conversions into art, the art's cells and its formats.
#include <cstdlib>
#include <cstring>
#include <limits>

#include "imaging/pixel_buffer.h"
#include "imaging/pixel_memory_source.h"
#include "lib/call_guard.h"
#include "lib/library_objects.h"
#include "lib/picture_opening.h"
#include "lib/watched_picture.h"
#include "output/art_formats.h"
#include "output/text_encoding.h"

namespace {

// Holds for PNG output alone: gw_art_format leaves the scale unchecked for the other formats.
constexpr int kMaxCellScale = 16;

// Both conversions call this before they read either handle. The message goes to the art, the
// object that gw_art_message reads.
gw_status CheckConverting(gw_art& art, const gw_glyphs* glyphs, const gw_options* options) {
  if (!glyphs) return Failed(&art, GW_ERROR_NULL, "no glyphs given");
  if (!options) return Failed(&art, GW_ERROR_NULL, "no options given");
  return GW_OK;
}

// Converts `picture` into the art, which keeps only a whole result.
gw_status Convert(gw_art& art, const gw_glyphs& glyphs, const gw_options& options, PictureSource& picture,
                  PictureConversion& conversion) {
  art.art.reset();
  WatchedPicture watched(picture, art.progress, art.progress_user);
  // Shares ownership of the set for the whole conversion. The art keeps a reference too, because
  // gw_art_cells and gw_art_format look up characters in it, perhaps after the gw_glyphs handle is
  // gone.
  const std::shared_ptr<const GlyphSet> set = glyphs.set;
  std::string error;
  std::optional<PictureArt> made =
      ConvertPictureArt(watched, conversion, options.colors, set->matcher, set->glyphs.list, error);
  // Asked before the result is looked at: a cancelled run that comes back empty must not be
  // reported as a picture error, and one that comes back with art is still not kept.
  if (watched.cancelled()) return Failed(&art, GW_CANCELLED, "the conversion was cancelled by its progress callback");
  if (!made) return Failed(&art, GW_ERROR_PICTURE, "cannot convert the picture: " + error);
  art.art = std::move(made);
  art.glyphs = set;
  // Formatting happens in a later call that is given no options, so the art has to remember this.
  art.inverted = options.picture.invert;
  return GW_OK;
}

std::optional<PixelLayout> LayoutOf(gw_pixel_format format) {
  // Switched on as an int because a C caller can pass any number; one outside the four gives
  // nothing, which the caller reports as an unknown format.
  switch (static_cast<int>(format)) {
    case GW_PIXELS_RGB:
      return PixelLayout::kRgb;
    case GW_PIXELS_RGBA:
      return PixelLayout::kRgba;
    case GW_PIXELS_BGR:
      return PixelLayout::kBgr;
    case GW_PIXELS_BGRA:
      return PixelLayout::kBgra;
    default:
      return std::nullopt;
  }
}

// "" when width x height pixels of `layout`, rows `stride` apart, fit in `size` bytes and may be converted.
std::string CheckPixelMemory(int width, int height, std::size_t stride, std::size_t size, PixelLayout layout) {
  // Comes before the casts to unsigned below, which would turn a width of -1 into 4294967295.
  if (width <= 0 || height <= 0) {
    return "the picture must have at least one pixel a side, not " + std::to_string(width) + " x " +
           std::to_string(height);
  }
  if (ExceedsImageLimits(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height))) {
    return "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels is larger than can be converted (32767 a side, 2^27 pixels in all)";
  }
  const std::size_t row = static_cast<std::size_t>(width) * BytesPerPixel(layout);
  if (stride < row) {
    return "the stride of " + std::to_string(stride) + " bytes is shorter than a row of " + std::to_string(row);
  }
  // Only the rows before the last take a whole stride, since nothing is read after the last row's
  // pixels. The height is at least 1 here, so this cannot wrap.
  const std::size_t rows_before_last = static_cast<std::size_t>(height) - 1;
  // Divides instead of multiplying, so the test itself cannot overflow; once it passes, the sum
  // below fits in a size_t. A one-row picture skips it, which also avoids dividing by zero.
  if (rows_before_last > 0 && stride > (std::numeric_limits<std::size_t>::max() - row) / rows_before_last) {
    return "the stride of " + std::to_string(stride) + " bytes is too large";
  }
  // For example, 3 rows of 10 RGB pixels with a stride of 32 need 32 * 2 + 30 = 94 bytes, not 96.
  const std::size_t needed = stride * rows_before_last + row;
  if (size < needed) {
    return "the " + std::to_string(size) + " bytes given are fewer than the picture's " + std::to_string(needed);
  }
  return "";
}

// A cell color as the interface gives it: 0xRRGGBB in truecolor, an index
// or the terminal's otherwise.
std::uint32_t InterfaceColor(CellColor color, ColorMode mode) {
  // The terminal's color is a marker, not a mix of channels, so it must leave before the repacking
  // below, even in truecolor.
  if (color == kTerminalColor || mode != ColorMode::kTrueColor) return color;
  // Red 0x12, green 0x34 and blue 0x56 become 0x123456, whichever way CellColor packs them.
  return (std::uint32_t{RedOf(color)} << 16) | (std::uint32_t{GreenOf(color)} << 8) | BlueOf(color);
}

// The characters of colored cells alone, laid out as the conversion lays out text.
PictureText TextOfCells(const ColoredArt& art) {
  PictureText text;
  text.cells_per_row = art.cells_per_row;
  // Room for the cells plus two characters of line end a row: 3 rows of 80 cells reserve 246.
  text.glyphs.reserve(art.cells.size() + 2 * static_cast<std::size_t>(art.rows));
  for (int row = 0; row < art.rows; ++row) {
    for (int column = 0; column < art.cells_per_row; ++column) {
      text.glyphs += static_cast<char16_t>(art.cells[static_cast<std::size_t>(row) * art.cells_per_row + column].code);
    }
    text.glyphs += u"\r\n";
  }
  return text;
}

// Copies the bytes into a block of their own, so they do not depend on the art afterwards. `out`
// is written only after the allocation succeeds; on failure it stays as it was.
gw_status Give(gw_art& art, std::string bytes, gw_bytes* out) {
  // Asks for at least one byte, because malloc(0) may return null, which would be taken for a lack
  // of memory.
  auto* data = static_cast<std::uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
  if (!data) return Failed(&art, GW_ERROR_OUT_OF_MEMORY, "out of memory");
  std::memcpy(data, bytes.data(), bytes.size());
  out->data = data;
  out->size = bytes.size();
  return GW_OK;
}

}  // namespace

extern "C" {

gw_status gw_art_new(gw_art** out) { return NewObject(out); }

// Null is fine, as delete ignores it. The glyph set goes too if this art held the last reference
// to it.
void gw_art_free(gw_art* art) { delete art; }

gw_status gw_art_set_progress(gw_art* art, gw_progress_fn progress, void* user) {
  return Guarded(art, [&](gw_art& self) {
    // Both are kept until they are set again and serve each later conversion, so `user` must stay
    // usable for as long.
    self.progress = progress;
    self.progress_user = user;
    return GW_OK;
  });
}

gw_status gw_art_convert_pixels(gw_art* art, const gw_glyphs* glyphs, const gw_options* options, const void* pixels,
                                size_t size, int width, int height, size_t stride, gw_pixel_format format) {
  return Guarded(art, [&](gw_art& self) {
    // Reset ahead of the checks, so that even a call refused for a null argument leaves no earlier
    // result to be mistaken for its own.
    self.art.reset();
    if (const gw_status status = CheckConverting(self, glyphs, options); status != GW_OK) return status;
    if (!pixels) return Failed(&self, GW_ERROR_NULL, "no pixels given");
    const std::optional<PixelLayout> layout = LayoutOf(format);
    if (!layout) return Failed(&self, GW_ERROR_ARGUMENT, "unknown pixel format " + std::to_string(int(format)));
    // Must pass before the source is built: PixelMemorySource is given the pointer and the stride
    // but not `size`, so it cannot check its reads against the end of the memory.
    if (std::string error = CheckPixelMemory(width, height, stride, size, *layout); !error.empty()) {
      return Failed(&self, GW_ERROR_SIZE, error);
    }
    PixelMemorySource picture(static_cast<const std::uint8_t*>(pixels), width, height, stride, *layout);
    PictureConversion conversion(options->picture);
    return Convert(self, *glyphs, *options, picture, conversion);
  });
}

gw_status gw_art_convert_picture(gw_art* art, const gw_glyphs* glyphs, const gw_options* options,
                                 const gw_picture* picture) {
  return Guarded(art, [&](gw_art& self) {
    self.art.reset();
    if (const gw_status status = CheckConverting(self, glyphs, options); status != GW_OK) return status;
    if (!picture) return Failed(&self, GW_ERROR_NULL, "no picture given");
    if (!picture->loaded) return Failed(&self, GW_ERROR_STATE, "the picture has nothing loaded");
    // Declared before the opened picture, so it is destroyed after it on each way out, exceptions
    // included.
    const DecoderLoadEnd end;
    // Made before the picture is opened, because the opening takes the conversion's Reduction().
    PictureConversion conversion(options->picture);
    const std::unique_ptr<PictureSource> opened = OpenLoadedPicture(*picture, conversion.Reduction());
    if (!opened) {
      // A path means the picture is read from its file again, so a failure is a file error;
      // without one the bytes in memory are at fault.
      return Failed(&self, picture->path.empty() ? GW_ERROR_PICTURE : GW_ERROR_FILE,
                    picture->path.empty() ? "the picture's bytes cannot be loaded"
                                          : "cannot load the picture '" + picture->path + "' again");
    }
    return Convert(self, *glyphs, *options, *opened, conversion);
  });
}

// The art is const in this and the next three queries, so they record no message and report a
// failure by status alone, with the outputs untouched.
gw_status gw_art_size(const gw_art* art, int* columns, int* rows) {
  if (!art || !columns || !rows) return GW_ERROR_NULL;
  if (!art->art) return GW_ERROR_STATE;
  // Text art stores no row count, so it is worked out from the length: 1968 characters at 80 cells
  // a row give 1968 / 82 = 24 rows.
  if (const auto* text = std::get_if<PictureText>(&art->art->art)) {
    *columns = text->cells_per_row;
    // Each row of cells ends in CR LF.
    *rows = text->cells_per_row > 0
                ? static_cast<int>(text->glyphs.size() / (static_cast<std::size_t>(text->cells_per_row) + 2))
                : 0;
  } else {
    const ColoredArt& cells = std::get<ColorPictureArt>(art->art->art).art;
    *columns = cells.cells_per_row;
    *rows = cells.rows;
  }
  return GW_OK;
}

gw_status gw_art_details(const gw_art* art, int* width, int* height, int* threshold) {
  if (!art || !width || !height || !threshold) return GW_ERROR_NULL;
  if (!art->art) return GW_ERROR_STATE;
  *width = art->art->width();
  *height = art->art->height();
  *threshold = art->art->threshold();
  return GW_OK;
}

gw_status gw_art_color_mode(const gw_art* art, gw_color_mode* mode) {
  if (!art || !mode) return GW_ERROR_NULL;
  if (!art->art) return GW_ERROR_STATE;
  const auto* colored = std::get_if<ColorPictureArt>(&art->art->art);
  // Indexed by the value of ColorMode, so the entries must stay in that enum's order. Plain text
  // has no mode and answers GW_COLOR_NONE.
  static constexpr gw_color_mode kModes[] = {GW_COLOR_NONE, GW_COLOR_16, GW_COLOR_256, GW_COLOR_TRUECOLOR};
  *mode = colored ? kModes[static_cast<int>(colored->mode)] : GW_COLOR_NONE;
  return GW_OK;
}

// Writes columns * rows cells, row after row without line ends. `capacity` counts cells, not
// bytes, and when it is too small nothing is written.
gw_status gw_art_cells(const gw_art* art, gw_cell* cells, size_t capacity) {
  if (!art || !cells) return GW_ERROR_NULL;
  if (!art->art) return GW_ERROR_STATE;
  int columns = 0, rows = 0;
  // The status can be ignored: the art and both pointers have already met its checks.
  gw_art_size(art, &columns, &rows);
  if (capacity < static_cast<std::size_t>(columns) * rows) return GW_ERROR_SIZE;
  // Cells hold indexes into the glyph list, which mean something only with the set the conversion
  // used.
  const std::vector<char32_t>& characters = art->glyphs->glyphs.list.characters;
  if (const auto* text = std::get_if<PictureText>(&art->art->art)) {
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        // Stored rows include CR LF and the caller's do not: at 80 columns, row 2, column 5 is
        // read from 2 * 82 + 5 = 169 and written to 2 * 80 + 5 = 165.
        const GlyphIndex code = text->glyphs[static_cast<std::size_t>(row) * (columns + 2) + column];
        cells[static_cast<std::size_t>(row) * columns + column] = {PrintableCharacter(characters[code]),
                                                                    GW_TERMINAL_COLOR, GW_TERMINAL_COLOR};
      }
    }
    return GW_OK;
  }
  const ColorPictureArt& colored = std::get<ColorPictureArt>(art->art->art);
  for (std::size_t i = 0; i < colored.art.cells.size(); ++i) {
    const ColoredCell& cell = colored.art.cells[i];
    cells[i] = {PrintableCharacter(characters[cell.code]), InterfaceColor(cell.foreground, colored.mode),
                InterfaceColor(cell.background, colored.mode)};
  }
  return GW_OK;
}

gw_status gw_art_format(gw_art* art, gw_format format, gw_encoding encoding, gw_newline newline, int cell_scale,
                        const char* title, gw_bytes* out) {
  return Guarded(art, [&](gw_art& self) {
    if (!out) return Failed(&self, GW_ERROR_NULL, "no record for the bytes given");
    if (!self.art) return Failed(&self, GW_ERROR_STATE, "the art has no conversion to format");
    // Compared as ints, since a C caller can pass any number. The format must be checked before it
    // indexes kFormats.
    const int format_value = static_cast<int>(format), encoding_value = static_cast<int>(encoding),
              newline_value = static_cast<int>(newline);
    if (format_value < GW_FORMAT_TEXT || format_value > GW_FORMAT_PNG) {
      return Failed(&self, GW_ERROR_ARGUMENT, "unknown format " + std::to_string(format_value));
    }
    if (encoding_value < GW_ENCODING_UTF8 || encoding_value > GW_ENCODING_CP1252) {
      return Failed(&self, GW_ERROR_ARGUMENT, "unknown encoding " + std::to_string(encoding_value));
    }
    if (newline_value < GW_NEWLINE_LF || newline_value > GW_NEWLINE_CRLF) {
      return Failed(&self, GW_ERROR_ARGUMENT, "unknown newline " + std::to_string(newline_value));
    }
    if (format == GW_FORMAT_PNG && (cell_scale < 1 || cell_scale > kMaxCellScale)) {
      return Failed(&self, GW_ERROR_ARGUMENT,
                    "the cell scale must be from 1 to " + std::to_string(kMaxCellScale) + ", not " +
                        std::to_string(cell_scale));
    }
    // Indexed by gw_format. Text and ANSI share kText; what sets them apart is whether the colors
    // are dropped below.
    static constexpr OutputFormat kFormats[] = {OutputFormat::kText, OutputFormat::kText, OutputFormat::kHtml,
                                                OutputFormat::kPng};
    const ArtFormat how{kFormats[format_value],
                        encoding == GW_ENCODING_CP1252 ? TextEncoding::kCp1252 : TextEncoding::kUtf8,
                        newline == GW_NEWLINE_CRLF ? Newline::kCrLf : Newline::kLf, cell_scale, self.inverted};
    const GlyphList& list = self.glyphs->glyphs.list;
    std::string error;
    std::optional<ArtBytes> bytes;
    const auto* colored = std::get_if<ColorPictureArt>(&self.art->art);
    // Plain text of colored art: the colors are dropped by passing on the characters alone. ANSI
    // takes the other branch and keeps them.
    if (format == GW_FORMAT_TEXT && colored) {
      bytes = FormatArt(TextOfCells(colored->art), how, list, "", error);
    } else {
      bytes = FormatPictureArt(*self.art, how, list, title ? title : "", error);
    }
    if (!bytes) {
      return Failed(&self, GW_ERROR_SIZE,
                    "the art is too large for a PNG picture at cell scale " + std::to_string(cell_scale));
    }
    return Give(self, std::move(bytes->bytes), out);
  });
}

// The pointer leads into the art's own string, so it holds only until a later failure replaces the
// message or the art is freed. A success does not clear the text.
const char* gw_art_message(const gw_art* art) { return MessageOf(art); }

}  // extern "C"
