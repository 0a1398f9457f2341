// libFuzzer target: the C interface driven as a careless caller would drive
// it. The input's first bytes choose the options, the glyphs, the pixel
// layout, size and stride, the format and when the progress callback
// cancels; the rest are the pixels (or, by a flag, a picture file's bytes).
// Every call must return a status without a fault, and a conversion that
// succeeds must format.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "lib/glyphwright.h"

namespace {

// The bytes read one at a time; zeros once they run out.
struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t Next() { return size ? (--size, *data++) : 0; }
};

constexpr const char* kSymbolSets[] = {"all", "ascii", "blocks", "braille+box", "cp1252-ascii", "ascii+nope", "",
                                       "geometric+blocks-all"};

int CancelAt(void* user, std::int64_t done, std::int64_t total) {
  if (done < 0 || done > total) std::abort();  // progress must stay within its total
  int& left = *static_cast<int*>(user);
  return left-- == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  gw_glyphs* glyphs = nullptr;
  gw_options* options = nullptr;
  gw_art* art = nullptr;
  gw_picture* picture = nullptr;
  if (gw_glyphs_new(&glyphs) != GW_OK || gw_options_new(&options) != GW_OK || gw_art_new(&art) != GW_OK ||
      gw_picture_new(&picture) != GW_OK) {
    std::abort();
  }
  gw_glyphs_set_symbols(glyphs, kSymbolSets[in.Next() % 8]);
  // Values past the ranges on purpose: they must be refused, not used.
  gw_options_set_size(options, in.Next() - 8, in.Next() - 8, in.Next() & 1);
  gw_options_set_threshold(options, (in.Next() << 2 | in.Next() >> 6) - 2);
  gw_options_set_invert(options, in.Next() & 1);
  gw_options_set_color(options, static_cast<gw_color_mode>(in.Next() % 5), static_cast<gw_color_cells>(in.Next() % 3));
  const auto format = static_cast<gw_pixel_format>(in.Next() % 5);
  const int width = in.Next() % 80 + (in.Next() == 255 ? -1 : 0);
  const int height = in.Next() % 80;
  const std::size_t bytes_per_pixel = format == GW_PIXELS_RGBA || format == GW_PIXELS_BGRA ? 4 : 3;
  const std::size_t stride = static_cast<std::size_t>(width > 0 ? width : 0) * bytes_per_pixel + in.Next() % 9 - 1;
  int cancel_at = in.Next() % 16 == 0 ? in.Next() % 4 : 1 << 30;
  gw_art_set_progress(art, CancelAt, &cancel_at);
  const gw_format out_format = static_cast<gw_format>(in.Next() % 5);
  const gw_encoding encoding = static_cast<gw_encoding>(in.Next() % 3);
  const gw_newline newline = static_cast<gw_newline>(in.Next() % 3);
  const int cell_scale = in.Next() % 18;
  const bool as_file = in.Next() % 8 == 0;

  gw_status status = GW_OK;
  if (as_file) {
    status = gw_picture_load_memory(picture, in.data, in.size);
    if (status == GW_OK) status = gw_art_convert_picture(art, glyphs, options, picture);
  } else {
    status = gw_art_convert_pixels(art, glyphs, options, in.size ? in.data : nullptr, in.size, width, height, stride,
                                   format);
  }
  if (status == GW_OK) {
    int columns = 0, rows = 0;
    if (gw_art_size(art, &columns, &rows) != GW_OK) std::abort();
    gw_bytes bytes{};
    const gw_status formatted = gw_art_format(art, out_format, encoding, newline, cell_scale, "t", &bytes);
    if (formatted == GW_OK && !bytes.data) std::abort();
    gw_bytes_free(&bytes);
  } else if (gw_art_message(art)[0] == '\0' && gw_picture_message(picture)[0] == '\0' && status != GW_ERROR_NULL) {
    std::abort();  // a failure names its cause
  }
  gw_picture_free(picture);
  gw_art_free(art);
  gw_options_free(options);
  gw_glyphs_free(glyphs);
  return 0;
}
