#pragma once
// Which image of an icon or cursor file the Windows build's icon loader
// takes. It asks for no particular size and no default size, and the loader
// (Wine's user32) then looks only at the images of exactly the first
// image's size and takes, of those, the one whose depth is nearest the
// display's, the first on a tie. Portable, so that the native build reads
// the same image.
#include <cstdint>
#include <optional>

#include "imaging/declared_size.h"

// The display the Windows build draws on: Wine on a 24-bit X screen has 32
// bits a pixel.
constexpr int kDisplayBits = 32;

struct IconEntry {
  std::uint32_t offset = 0;  // of the image in the file
  bool png = false;          // a PNG file, else a bitmap header and its bits
  int width = 0;             // as the loader compares them: a bitmap image's
  int height = 0;            // directory bytes (0 stays 0), a PNG's header
  int bits = 0;              // the bitmap header's depth; a PNG's 32 or 24
};

// The image taken out of the directory that starts the file (its type field
// is not looked at, as the loader does not: a cursor file reads alike).
// Images are walked in order until one whose header the file does not hold;
// nothing when the first is such an image, when the directory itself is cut
// short, or when the chosen image's declared extent passes the end of the
// file.
std::optional<IconEntry> ChooseIconEntry(const ReadFileBytes& read, int display_bits = kDisplayBits);
