#pragma once
// A moving picture's art as an animated GIF, written as it goes: each frame
// drawn as a PNG still is, given exact colors when it has at most 256 of
// them (black and white, 16 and 256 colors always do) and a median-cut
// palette of 256 otherwise, shown for its delay in hundredths of a second.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "output/gif_file.h"
#include "output/png_writer.h"

// The picture's colors as a palette in the order they first appear, and
// each pixel's index in it; nothing when there are more than 256.
std::optional<IndexedImage> IndexExactly(const RgbPicture& picture);

// The delay of a frame shown from `from` to `to` seconds, in hundredths:
// both times rounded on the file's clock, so that rounding never adds up
// over many frames (30 frames a second are 3, 3 and 4 hundredths).
int CentisecondsBetween(double from, double to);

// Browsers show a delay under 2 hundredths as 10: a frame that would be
// shown less than that is left out, the next one taking its time.
inline constexpr int kShortestGifDelay = 2;

class AnimatedGif {
 public:
  // Written to `out` (left open), played `loops` times (0: for ever).
  AnimatedGif(std::FILE* out, int loops) : out_(out), loops_(loops) {}

  // The next frame, shown from `time` seconds. Each frame is written once
  // the next one's time is known; one the same as the frame before it
  // lengthens that one. False with `error` a line for the user.
  bool Add(RgbPicture picture, double time, std::string& error);

  // The last frame, shown until `end` seconds, and the file's trailer.
  bool Finish(double end, std::string& error);

 private:
  bool WritePending(double end, std::string& error);

  std::FILE* out_;
  int loops_;
  std::unique_ptr<GifFile> file_;
  std::optional<RgbPicture> pending_;  // the frame not yet written
  double pending_time_ = 0;
};
