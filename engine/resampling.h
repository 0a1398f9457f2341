#pragma once
// Resizing the picture before it is cut into cells: the size a text size asks
// for, and a resampler that takes the picture in bands as it is decoded.
// Shrinking averages areas (a box filter over the covered pixels), enlarging
// interpolates (Catmull-Rom), each axis by its own scale; components are
// filtered as plain bytes and edges are clamped.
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
  int columns = 0;  // 0: not asked
  int rows = 0;     // 0: not asked
};

// The resized picture's size for the asked text size, with one scale factor s
// for both axes. With columns N the width is 8N - 1 (the cell walk makes
// width / 8 + 1 columns: exactly N); with rows M the height is 13M - 1; with
// both, the largest s that fits both. The other side is round(side * s), at
// least 1 (halves round up), computed exactly. Nothing asked: the picture's
// own size. Callers keep the asked counts sane (up to 32767); a side that
// would pass the int range is held at its largest value.
PictureSize ResizedPictureSize(int width, int height, TextSize asked);

// Target rows made per band of the resampler: each band is what one call of
// the resampling library over the source rows it reaches makes, so this
// number is part of the result.
inline constexpr int kResamplingBandRows = 32;

// The resampling library's filter (an stbir_filter) for one axis: a box to
// shrink or keep a side, Catmull-Rom to enlarge it.
int ResamplingFilterFor(int source_side, int target_side);

// The resampler's steps over a row run eight floats at a time where the
// processor has AVX2 (x86-64 Linux builds; bytes to floats sixteen where it
// has AVX-512), else four; all give the same bytes. Narrower steps can be
// chosen, so that tests hold each to the references.
int WidestResamplingSteps();  // 4, 8 or 16 floats at a time
// Resamplers made afterwards, and the two steps below, take at most `floats`
// at a time (by default all the processor can).
void LimitResamplingSteps(int floats);
// Two of those steps: bytes as the library reads them (each byte / 255, a
// float) and floats as it writes them back (clamped to [0, 1], times 255,
// rounded half up).
void ResampleBytesToFloats(const std::uint8_t* bytes, std::size_t count, float* out);
void ResampleFloatsToBytes(const float* values, std::size_t count, std::uint8_t* out);

// Takes finished target rows [first_row, first_row + rows) as blue, green,
// red bytes, `stride` bytes from row to row.
using ResizedRowsTaker =
    std::function<void(int first_row, int rows, const std::uint8_t* pixels, std::size_t stride)>;

// Resizes a picture handed over top to bottom in bands into a target of
// target_width x target_height. Each source row is filtered across as it
// arrives; shrinking downwards, it is then added into the bands of target
// rows it reaches and not held; enlarging, the rows the next band reaches are
// held until it is made. Target rows are made in bands of
// kResamplingBandRows, each as one call of the resampling library over the
// source rows it reaches would make them, so the result does not depend on
// how the source is handed over. Every side must be at least 1 (else
// std::invalid_argument).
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
  // decoder's own layout, taken without a pass that turns it into colours.
  void TakeBgrRows(int first_row, int rows, const std::uint8_t* bgr, std::size_t stride);

  // Makes the rest of the target; source rows never handed over (a damaged
  // file) count as white. Returns the target picture, row by row, top first,
  // unless its rows were handed over.
  std::vector<ColorRef> Finish();

  // How many target rows, from the top, are already final.
  int FinishedRows() const { return produced_; }

 private:
  struct Band;
  template <typename Row>
  void TakeRow(int row, const Row& decode);
  int FirstSourceRow(int target_row) const;
  int LastSourceRow(int target_row) const;
  void StartBands(int row);
  void Deliver(int first_row, int rows, const std::uint8_t* bytes, std::size_t stride);

  int source_width_;
  int source_height_;
  int target_width_;
  int target_height_;
  float x_scale_;
  float y_scale_;
  int received_ = 0;
  int bands_started_ = 0;
  int produced_ = 0;  // target rows [0, produced_) are handed over (or in target_)
  ResizedRowsTaker take_;
  std::vector<ColorRef> target_;  // kept when there is no taker
  struct Filters;  // the library's state, kept from band to band
  std::unique_ptr<Filters> filters_;
};
