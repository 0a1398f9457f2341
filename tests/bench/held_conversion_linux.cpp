// gw_held_conversion: the CPU time of the native conversion alone, of a
// picture decoded into memory beforehand (as the browser page holds its
// picture and times its conversion apart from the decoding).
//   gw_held_conversion PICTURE COLUMNS RUNS [truecolor]
// COLUMNS 0 converts at full size. The picture is decoded once, at the scale
// the conversion asks of its decoder; then RUNS conversions of the default
// symbols in black and white (with `truecolor`: of cp1252+blocks in true
// color, two colors a cell, as the page shows the camera), each from the
// held pixels. Prints one line a run: the conversion's CPU time in
// milliseconds.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "engine/art_conversion.h"
#include "engine/engine_startup.h"
#include "engine/glyph_list.h"
#include "engine/glyph_mask_table.h"
#include "engine/glyph_matcher.h"
#include "engine/picture_conversion.h"
#include "engine/symbol_glyphs.h"
#include "engine/symbol_sets.h"
#include "imaging/held_picture_source.h"
#include "imaging/picture_source.h"

namespace {

double CpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const bool in_color = argc == 5 && std::strcmp(argv[4], "truecolor") == 0;
  if (argc != 4 && !in_color) {
    std::fprintf(stderr, "usage: gw_held_conversion PICTURE COLUMNS RUNS [truecolor]\n");
    return 2;
  }
  if (const std::string error = StartEngine(); !error.empty()) {
    std::fprintf(stderr, "gw_held_conversion: %s\n", error.c_str());
    return 1;
  }
  PictureSettings settings;
  settings.size.columns = std::atoi(argv[2]);
  const int runs = std::atoi(argv[3]);

  // Decoded once, as the console program's conversion asks, its full size kept.
  std::uint32_t full_width = 0, full_height = 0;
  PictureConversion first(settings);
  const DecodeReduction reduction = first.Reduction();
  DecodeReduction recording;
  if (reduction) {
    recording = [&](std::uint32_t width, std::uint32_t height) {
      full_width = width;
      full_height = height;
      return reduction(width, height);
    };
  }
  std::unique_ptr<PictureSource> file = OpenPicture(argv[1], recording);
  if (!file || !file->HasBgrRows()) {
    std::fprintf(stderr, "gw_held_conversion: cannot decode %s (a JPEG or PNG of blue, green, red rows)\n", argv[1]);
    return 1;
  }
  std::optional<PixelBuffer> pixels =
      PixelBuffer::Allocate(static_cast<std::uint32_t>(file->width()), static_cast<std::uint32_t>(file->height()));
  if (!pixels) return 1;
  const bool read = file->ReadBgrRows([&](int first_row, int rows, const std::uint8_t* bgr, std::size_t stride) {
    for (int y = 0; y < rows; ++y) {
      std::memcpy(pixels->data() + static_cast<std::size_t>(first_row + y) * pixels->stride(), bgr + y * stride,
                  static_cast<std::size_t>(file->width()) * 3);
    }
  });
  file.reset();
  if (!read) return 1;

  // Every code in black and white, as the console program's default; the
  // terminal's symbols for two colors a cell.
  const GlyphMaskTable& table = TheGlyphMaskTable();
  SymbolGlyphs symbols{GlyphList(table), {}};
  std::unique_ptr<GlyphMatcher> matcher = std::make_unique<GlyphMatcher>(table);
  std::string error;
  if (in_color) {
    SymbolSet set;
    error = ReadSymbolSet("cp1252+blocks", set);
    if (error.empty()) error = BuildSymbolGlyphs(set, MissingGlyphs::kLeaveOut, table, symbols);
    if (!error.empty()) {
      std::fprintf(stderr, "gw_held_conversion: %s\n", error.c_str());
      return 1;
    }
    matcher = std::make_unique<GlyphMatcher>(symbols.list.masks, symbols.candidates);
  }
  const GlyphList& glyphs = symbols.list;
  const ArtColors colors =
      in_color ? ArtColors{ColorMode::kTrueColor, ColorCells::kForegroundBackground} : ArtColors{};
  for (int run = 0; run < runs; ++run) {
    PictureConversion conversion(settings);
    // Told the full size, as its decoder tells it.
    if (const DecodeReduction told = conversion.Reduction()) told(full_width, full_height);
    HeldPictureSource source(*pixels);
    const double started = CpuMilliseconds();
    const std::optional<PictureArt> art = ConvertPictureArt(source, conversion, colors, *matcher, glyphs, error);
    const double took = CpuMilliseconds() - started;
    if (!art) {
      std::fprintf(stderr, "gw_held_conversion: %s\n", error.c_str());
      return 1;
    }
    std::printf("%.3f\n", took);
  }
  return 0;
}
