// The resampler in integers. Along each axis every target pixel has a first
// source pixel and whole-number weights for it and the ones after it, the
// same total for every target pixel of the axis:
//  - shrinking or keeping a side of S pixels to T, target pixel t covers
//    [t S, (t + 1) S) in units of 1 / T source pixel, each source pixel i
//    [i T, (i + 1) T): its weight is the overlap, so the pixels inside weigh
//    T, those cut by an edge their part, and every total is S;
//  - enlarging, target pixel t's centre lies at ((2t + 1) S - T) / 2T in
//    source pixel centres: the two pixels about it weigh 2T minus and plus
//    the part past the first, the total is 2T; before the first centre or
//    past the last, that pixel alone.
// A row is averaged across as it arrives and kept as components times 256
// (eight bits past the point); target rows add up those rows by their weights
// down and round to bytes. Both divisions by a total are a multiplication by
// its reciprocal in fixed point and a shift: off by less than a hundredth of
// a level, far below the rounding to whole levels.
#include "engine/resampling.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/glyph_mask_table.h"

namespace {

constexpr int kChannels = 3;
constexpr int kFractionBits = 8;  // of a row averaged across

// round(side * numerator / denominator), halves up, at least 1, within int.
int ScaledSide(int side, std::int64_t numerator, std::int64_t denominator) {
  // side < 2^31 and numerator < 2^19 (13 * 32767), so the products fit.
  const std::int64_t scaled = (2 * std::int64_t{side} * numerator + denominator) / (2 * denominator);
  return static_cast<int>(std::clamp<std::int64_t>(scaled, 1, std::numeric_limits<int>::max()));
}

// value / total, scaled by a power of two: (value * reciprocal + half) >>
// shift with reciprocal = round(2^bits / total). Totals are below 2^32 and
// values at most 2^16 times the total, so with bits up to 47 (55 for values
// at most 2^8 times the total) the product fits in 64 bits and the reciprocal
// is off by at most 2^-16 of itself.
class Division {
 public:
  Division(std::uint64_t total, int bits, int shift)
      : reciprocal_(((std::uint64_t{1} << bits) + total / 2) / total),
        shift_(shift),
        half_(std::uint64_t{1} << (shift - 1)) {}
  std::uint32_t operator()(std::uint64_t value) const {
    return static_cast<std::uint32_t>((value * reciprocal_ + half_) >> shift_);
  }

 private:
  std::uint64_t reciprocal_;
  int shift_;
  std::uint64_t half_;
};

}  // namespace

struct StreamingResampler::Axis {
  Axis(int source, int target);
  int End(int t) const { return first[t] + static_cast<int>(offset[t + 1] - offset[t]); }

  std::uint64_t total = 0;
  // Target pixel t weighs source pixels first[t], first[t] + 1, ... by
  // weights[offset[t]], weights[offset[t] + 1], ... up to offset[t + 1].
  std::vector<int> first;
  std::vector<std::size_t> offset;
  std::vector<std::uint32_t> weights;
};

// An axis with as many weights for every target pixel, zeros added (after
// the pixel's own, or before them at the far edge): target pixel t weighs
// `taps` source pixels from first[t] by weights[t * taps + k]. Across a row
// this runs without a loop of varying length, whose end the processor would
// guess wrong at about every other pixel.
struct StreamingResampler::EvenTaps {
  EvenTaps(const Axis& axis, int source);

  std::uint64_t total = 0;
  int taps = 0;
  std::vector<int> first;
  std::vector<std::uint32_t> weights;
};

StreamingResampler::Axis::Axis(int source, int target) {
  const std::int64_t s = source;
  const std::int64_t t_count = target;
  first.reserve(target);
  offset.reserve(std::size_t{1} + target);
  offset.push_back(0);
  if (target <= source) {
    total = static_cast<std::uint64_t>(s);
    for (std::int64_t t = 0; t < t_count; ++t) {
      const std::int64_t from = t * s;
      const std::int64_t to = from + s;
      first.push_back(static_cast<int>(from / t_count));
      for (std::int64_t i = from / t_count; i * t_count < to; ++i) {
        const std::int64_t overlap = std::min(to, (i + 1) * t_count) - std::max(from, i * t_count);
        weights.push_back(static_cast<std::uint32_t>(overlap));
      }
      offset.push_back(weights.size());
    }
  } else {
    total = static_cast<std::uint64_t>(2 * t_count);
    for (std::int64_t t = 0; t < t_count; ++t) {
      const std::int64_t position = (2 * t + 1) * s - t_count;
      const std::int64_t i = position <= 0 ? 0 : std::min(position / (2 * t_count), s - 1);
      const std::int64_t past = position <= 0 || i == s - 1 ? 0 : position % (2 * t_count);
      first.push_back(static_cast<int>(i));
      weights.push_back(static_cast<std::uint32_t>(2 * t_count - past));
      if (past > 0) weights.push_back(static_cast<std::uint32_t>(past));
      offset.push_back(weights.size());
    }
  }
}

StreamingResampler::EvenTaps::EvenTaps(const Axis& axis, int source) : total(axis.total) {
  const std::size_t target = axis.first.size();
  for (std::size_t t = 0; t < target; ++t) taps = std::max(taps, static_cast<int>(axis.offset[t + 1] - axis.offset[t]));
  weights.assign(target * static_cast<std::size_t>(taps), 0);
  first.reserve(target);
  for (std::size_t t = 0; t < target; ++t) {
    // Every weight fits: no target pixel has more than `taps`, nor the picture fewer.
    const int start = std::min(axis.first[t], source - taps);
    first.push_back(start);
    std::copy(axis.weights.begin() + static_cast<std::ptrdiff_t>(axis.offset[t]),
              axis.weights.begin() + static_cast<std::ptrdiff_t>(axis.offset[t + 1]),
              weights.begin() + static_cast<std::ptrdiff_t>(t * taps + (axis.first[t] - start)));
  }
}

StreamingResampler::StreamingResampler(int source_width, int source_height, int target_width, int target_height)
    : StreamingResampler(source_width, source_height, target_width, target_height, {}) {
  target_.reserve(static_cast<std::size_t>(target_width) * target_height);
}

StreamingResampler::StreamingResampler(int source_width, int source_height, int target_width, int target_height,
                                       ResizedRowsTaker take)
    : source_width_(source_width),
      source_height_(source_height),
      target_width_(target_width),
      target_height_(target_height),
      take_(std::move(take)) {
  if (source_width < 1 || source_height < 1 || target_width < 1 || target_height < 1) {
    throw std::invalid_argument("a picture to resize needs sides of at least 1");
  }
  across_ = std::make_unique<const EvenTaps>(Axis(source_width, target_width), source_width);
  down_ = std::make_unique<const Axis>(source_height, target_height);
  sum_.assign(std::size_t{kChannels} * target_width, 0);
  target_row_.resize(std::size_t{kChannels} * target_width);
}

StreamingResampler::~StreamingResampler() = default;

// Averages one source row across into a kept row and adds what it completes.
void StreamingResampler::TakeRow(const std::uint8_t* bgr) {
  ++received_;
  if (produced_ == target_height_) return;
  std::vector<std::uint32_t> row;
  if (spare_.empty()) {
    row.resize(std::size_t{kChannels} * target_width_);
  } else {
    row = std::move(spare_.back());
    spare_.pop_back();
  }
  const EvenTaps& across = *across_;
  // Sums of bytes by weights: at most 2^8 times the total.
  const Division to_fraction(across.total, 55, 55 - kFractionBits);
  // With the number of weights known to the compiler for the usual few.
  const auto average = [&](auto taps) {
    std::uint32_t* out = row.data();
    const std::uint32_t* weight = across.weights.data();
    for (int t = 0; t < target_width_; ++t, out += kChannels, weight += taps) {
      const std::uint8_t* pixel = bgr + std::size_t{kChannels} * across.first[t];
      std::uint64_t b = 0, g = 0, r = 0;
      for (int k = 0; k < taps; ++k, pixel += kChannels) {
        b += pixel[0] * std::uint64_t{weight[k]};
        g += pixel[1] * std::uint64_t{weight[k]};
        r += pixel[2] * std::uint64_t{weight[k]};
      }
      out[0] = to_fraction(b);
      out[1] = to_fraction(g);
      out[2] = to_fraction(r);
    }
  };
  switch (across.taps) {
    case 2: average(std::integral_constant<int, 2>{}); break;
    case 3: average(std::integral_constant<int, 3>{}); break;
    case 4: average(std::integral_constant<int, 4>{}); break;
    default: average(across.taps); break;
  }
  kept_.push_back(std::move(row));
  AddKeptRows();
}

// Adds the kept rows into the target row in the making, finishes each target
// row whose source rows are all in, and lets go of the rows no later target
// row needs.
void StreamingResampler::AddKeptRows() {
  const Axis& down = *down_;
  // Sums of components times 2^kFractionBits by weights: at most 2^16 times the total.
  const Division to_byte(down.total, 47, 47 + kFractionBits);
  while (produced_ < target_height_) {
    const int first = down.first[produced_];
    const int end = down.End(produced_);
    for (int y = std::max(added_, first); y < std::min(end, received_); ++y) {
      const std::uint64_t weight = down.weights[down.offset[produced_] + (y - first)];
      const std::uint32_t* row = kept_[y - kept_first_].data();
      for (std::size_t i = 0; i < sum_.size(); ++i) sum_[i] += row[i] * weight;
    }
    added_ = std::min(end, received_);
    if (end > received_) break;
    // Through local pointers: a byte store could otherwise alias the vectors' own fields.
    const std::uint64_t* sum = sum_.data();
    std::uint8_t* target = target_row_.data();
    for (std::size_t i = 0, n = sum_.size(); i < n; ++i) {
      target[i] = static_cast<std::uint8_t>(std::min<std::uint32_t>(to_byte(sum[i]), 255));
    }
    Deliver();
    std::fill(sum_.begin(), sum_.end(), 0);
    ++produced_;
    added_ = 0;
  }
  const int needed = produced_ + 1 < target_height_ ? down.first[produced_ + 1] : received_;
  while (kept_first_ < std::min(needed, received_)) {
    spare_.push_back(std::move(kept_.front()));
    kept_.erase(kept_.begin());
    ++kept_first_;
  }
}

void StreamingResampler::Deliver() {
  if (take_) {
    take_(produced_, 1, target_row_.data(), target_row_.size());
    return;
  }
  const std::size_t at = target_.size();
  target_.resize(at + target_width_);
  ColorRef* out = target_.data() + at;
  for (std::size_t i = 0; i < target_row_.size(); i += kChannels, ++out) {
    *out = MakeColor(target_row_[i + 2], target_row_[i + 1], target_row_[i]);
  }
}

void StreamingResampler::SkipTo(int row) {
  if (received_ >= row) return;
  const std::vector<std::uint8_t> white(std::size_t{kChannels} * source_width_, 255);
  while (received_ < row) TakeRow(white.data());
}

void StreamingResampler::TakeRows(int first_row, int rows, const ColorRef* pixels) {
  SkipTo(std::min(first_row, source_height_));
  source_row_.resize(std::size_t{kChannels} * source_width_);
  for (int row = std::max(first_row, received_); row < first_row + rows && row < source_height_; ++row) {
    const ColorRef* line = pixels + static_cast<std::size_t>(row - first_row) * source_width_;
    for (int x = 0; x < source_width_; ++x) {
      source_row_[kChannels * x] = static_cast<std::uint8_t>(BlueOf(line[x]));
      source_row_[kChannels * x + 1] = static_cast<std::uint8_t>(GreenOf(line[x]));
      source_row_[kChannels * x + 2] = static_cast<std::uint8_t>(RedOf(line[x]));
    }
    TakeRow(source_row_.data());
  }
}

void StreamingResampler::TakeBgrRows(int first_row, int rows, const std::uint8_t* bgr, std::size_t stride) {
  SkipTo(std::min(first_row, source_height_));
  for (int row = std::max(first_row, received_); row < first_row + rows && row < source_height_; ++row) {
    TakeRow(bgr + static_cast<std::size_t>(row - first_row) * stride);
  }
}

std::vector<ColorRef> StreamingResampler::Finish() {
  SkipTo(source_height_);
  return std::move(target_);
}

PictureSize ResizedPictureSize(int width, int height, TextSize asked) {
  if (width < 1 || height < 1 || (asked.columns <= 0 && asked.rows <= 0)) return {width, height};
  const std::int64_t asked_width = std::int64_t{CELL_WIDTH} * asked.columns - 1;
  const std::int64_t asked_height = std::int64_t{CELL_HEIGHT} * asked.rows - 1;
  const bool fits = (asked.columns <= 0 || width <= asked_width) && (asked.rows <= 0 || height <= asked_height);
  if (asked.shrink_only && fits) return {width, height};
  // The width decides when only columns are asked, or when its scale
  // asked_width / width is the smaller: asked_width * height <= asked_height * width.
  const bool width_decides =
      asked.rows <= 0 || (asked.columns > 0 && asked_width * height <= asked_height * width);
  if (width_decides) return {static_cast<int>(asked_width), ScaledSide(height, asked_width, width)};
  return {ScaledSide(width, asked_height, height), static_cast<int>(asked_height)};
}
