#pragma once
// Resizing the picture before it is cut into cells: the size a text size asks
// for, and a resampler that takes the picture in bands as it is decoded.
// Each axis on its own: shrinking (or keeping) a side averages the source
// area each target pixel covers, the pixels cut by its edges weighed by the
// part inside; enlarging a side interpolates linearly between the two
// nearest pixel centres, clamped at the edges. Components are plain bytes;
// integer arithmetic only, so every build gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "imaging/color.h"

struct PictureSize {
  int width = 0;
  int height = 0;

  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

struct TextSize {
  int columns = 0;           // 0: not asked
  int rows = 0;              // 0: not asked
  bool shrink_only = false;  // a picture that fits already keeps its own size
};

// The resized picture's size for the asked text size, with one scale factor s
// for both axes. With columns N the width is 8N - 1 (the cell walk makes
// width / 8 + 1 columns: exactly N); with rows M the height is 13M - 1; with
// both, the largest s that fits both. The other side is round(side * s), at
// least 1 (halves round up), computed exactly. Nothing asked, or shrink_only
// and the picture fits the asked sides (width <= 8N - 1, height <= 13M - 1):
// the picture's own size. Callers keep the asked counts sane (up to 32767); a side that
// would pass the int range is held at its largest value.
PictureSize ResizedPictureSize(int width, int height, TextSize asked);

// Takes finished target rows [first_row, first_row + rows) as blue, green,
// red bytes, `stride` bytes from row to row.
using ResizedRowsTaker =
    std::function<void(int first_row, int rows, const std::uint8_t* pixels, std::size_t stride)>;

// Resizes a picture handed over top to bottom in bands of any height into a
// target of target_width x target_height. Each source row is averaged across
// as it arrives and added into the target row it reaches; a target row is
// handed over as soon as its last source row is in, so only a few rows are
// held, and the result does not depend on how the rows are banded. Every side
// must be at least 1 (else std::invalid_argument).
class StreamingResampler {
 public:
  StreamingResampler(int source_width, int source_height, int target_width, int target_height);
  // Hands the target rows to `take` as they are made, top first, instead of
  // keeping them: Finish then returns nothing.
  StreamingResampler(int source_width, int source_height, int target_width, int target_height,
                     ResizedRowsTaker take);
  StreamingResampler(const StreamingResampler&) = delete;
  StreamingResampler& operator=(const StreamingResampler&) = delete;
  ~StreamingResampler();

  // Rows in order, top first, source_width pixels each. Rows skipped over count
  // as white; rows handed over again or below the picture are ignored.
  void TakeRows(int first_row, int rows, const ColorRef* pixels);
  // The same for rows of blue, green, red bytes, `stride` bytes apart: a
  // decoder's own layout, taken without a pass that turns it into colors.
  void TakeBgrRows(int first_row, int rows, const std::uint8_t* bgr, std::size_t stride);

  // Makes the rest of the target; source rows never handed over (a damaged
  // file) count as white. Returns the target picture, row by row, top first,
  // unless its rows were handed over.
  std::vector<ColorRef> Finish();

  // How many target rows, from the top, are already final.
  int FinishedRows() const { return produced_; }

 private:
  struct Axis;
  struct EvenTaps;
  void SkipTo(int row);
  void TakeRow(const std::uint8_t* bgr);
  void AddKeptRows();
  void Deliver();

  int source_width_;
  int source_height_;
  int target_width_;
  int target_height_;
  std::unique_ptr<const EvenTaps> across_;
  std::unique_ptr<const Axis> down_;
  int received_ = 0;  // source rows [0, received_) are in
  int produced_ = 0;  // target rows [0, produced_) are handed over (or in target_)
  int added_ = 0;     // source rows of target row produced_ in sum_ end here
  // Source rows averaged across (components times 256), those from
  // kept_first_ on; rows a later target row needs too, at most a few.
  std::vector<std::vector<std::uint32_t>> kept_;
  std::vector<std::vector<std::uint32_t>> spare_;  // rows let go of, to be used again
  int kept_first_ = 0;
  std::vector<std::uint64_t> sum_;          // target row produced_ so far
  std::vector<std::uint8_t> source_row_;   // a row of colors as bytes
  std::vector<std::uint8_t> target_row_;   // a finished target row as bytes
  ResizedRowsTaker take_;
  std::vector<ColorRef> target_;  // kept when there is no taker
};
