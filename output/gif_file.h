#pragma once
// An animated GIF written to a stream as it goes: the screen and the loop
// count first, then each image with its own palette and delay. The native
// twin (gif_file_linux.cpp) writes with giflib, opened with dlopen the first
// time a GIF is written, so a still pays nothing for it; the Windows build
// writes none (OpenGifFile says so).
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output/png_writer.h"

// Palette indexes row by row, top row first, placed at (left, top) on the screen.
struct IndexedImage {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::array<std::uint8_t, 3>> palette;  // red, green, blue: 1 to 256 colors
  std::vector<std::uint8_t> indexes;
};

inline constexpr int kMaxGifSide = 65535;

class GifFile {
 public:
  virtual ~GifFile() = default;
  // One image shown `delay` hundredths of a second, left in place for the
  // next. `image`'s indexes may be rewritten (to the same values) by the
  // library. False with `error` a line for the user.
  virtual bool Put(IndexedImage& image, int delay, std::string& error) = 0;
  // The trailer: false with `error` set when it cannot be written.
  virtual bool Close(std::string& error) = 0;
};

// The file's start written to `out` (left open): a width x height screen,
// played `loops` times (0: for ever). Null with `error` a line for the user.
std::unique_ptr<GifFile> OpenGifFile(std::FILE* out, int width, int height, int loops, std::string& error);

// `picture`'s colors reduced to at most 256 by median cut (giflib's
// GifQuantizeBuffer, which works on 5 bits a component). Nothing with
// `error` set when the library cannot be opened or memory runs out.
std::optional<IndexedImage> QuantizeColors(const RgbPicture& picture, std::string& error);
