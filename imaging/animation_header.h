#pragma once
// What an animated image file says of itself before any frame is decoded:
// GIF, PNG and WebP files, read from their block and chunk headers. The
// frame source asks it whether a file moves at all (a still keeps the still
// decoders), how large its frames are (refused before anything is
// allocated), and how often it asks to be played, which the decoding library
// does not pass on.
#include <cstdint>
#include <optional>

#include "imaging/declared_size.h"

enum class AnimationFormat { kGif, kPng, kWebp };

struct AnimationHeader {
  AnimationFormat format = AnimationFormat::kGif;
  std::uint32_t width = 0;   // the canvas (GIF's logical screen)
  std::uint32_t height = 0;
  bool moving = false;       // more than one frame
  int loop_count = 1;        // 0 for ever, else how many times it is played
};

// The header of a GIF, PNG or WebP file; nothing for any other file. Reads
// no further than it must: a GIF's blocks up to its second frame, a PNG's
// chunks up to its first image data, a WebP's first chunk.
std::optional<AnimationHeader> ReadAnimationHeader(const ReadFileBytes& read);

// A GIF frame's delay as browsers show it: 0 and 10 ms (a delay of 0 or 1
// hundredths) are shown for 100 ms, a file's way of saying "as fast as you
// can" that would otherwise race.
double ShownGifDelay(double seconds);
