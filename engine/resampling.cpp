#include "engine/resampling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

#include "engine/glyph_mask_table.h"

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include "stb_image_resize.h"

namespace {

constexpr int kChannels = 3;

// Target rows made per call into the library: each call filters the rows
// around its band again, so very thin bands would cost more.
constexpr int kBandRows = 32;

stbir_filter FilterFor(int source_side, int target_side) {
  return target_side <= source_side ? STBIR_FILTER_BOX : STBIR_FILTER_CATMULLROM;
}

// round(side * numerator / denominator), halves up, at least 1, within int.
int ScaledSide(int side, std::int64_t numerator, std::int64_t denominator) {
  // side < 2^31 and numerator < 2^19 (13 * 32767), so the products fit.
  const std::int64_t scaled = (2 * std::int64_t{side} * numerator + denominator) / (2 * denominator);
  return static_cast<int>(std::clamp<std::int64_t>(scaled, 1, std::numeric_limits<int>::max()));
}

void ToRgb(const ColorRef* pixels, std::size_t count, unsigned char* rgb) {
  for (std::size_t i = 0; i < count; ++i) {
    rgb[3 * i] = static_cast<unsigned char>(RedOf(pixels[i]));
    rgb[3 * i + 1] = static_cast<unsigned char>(GreenOf(pixels[i]));
    rgb[3 * i + 2] = static_cast<unsigned char>(BlueOf(pixels[i]));
  }
}

void FromRgb(const unsigned char* rgb, std::size_t count, ColorRef* pixels) {
  for (std::size_t i = 0; i < count; ++i) pixels[i] = MakeColor(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
}

void CheckSides(int source_width, int source_height, int target_width, int target_height) {
  if (source_width < 1 || source_height < 1 || target_width < 1 || target_height < 1) {
    throw std::invalid_argument("a picture to resize needs sides of at least 1");
  }
}

}  // namespace

PictureSize ResizedPictureSize(int width, int height, TextSize asked) {
  if (width < 1 || height < 1 || (asked.columns <= 0 && asked.rows <= 0)) return {width, height};
  const std::int64_t asked_width = std::int64_t{CELL_WIDTH} * asked.columns - 1;
  const std::int64_t asked_height = std::int64_t{CELL_HEIGHT} * asked.rows - 1;
  // The width decides when only columns are asked, or when its scale
  // asked_width / width is the smaller: asked_width * height <= asked_height * width.
  const bool width_decides =
      asked.rows <= 0 || (asked.columns > 0 && asked_width * height <= asked_height * width);
  if (width_decides) return {static_cast<int>(asked_width), ScaledSide(height, asked_width, width)};
  return {ScaledSide(width, asked_height, height), static_cast<int>(asked_height)};
}

StreamingResampler::StreamingResampler(int source_width, int source_height, int target_width, int target_height)
    : source_width_(source_width),
      source_height_(source_height),
      target_width_(target_width),
      target_height_(target_height),
      // The same scales the library works out when it resizes a whole picture.
      x_scale_(static_cast<float>(target_width) / source_width),
      y_scale_(static_cast<float>(target_height) / source_height) {
  CheckSides(source_width, source_height, target_width, target_height);
  target_.resize(static_cast<std::size_t>(target_width) * target_height);
}

// Source row i (centre i + 0.5) reaches target row n (centre (n + 0.5) / s in
// source units) when they are less than the filter's radius apart: for the box
// half a target row plus half a source row, for Catmull-Rom two source rows.
// One row more on each side guards against rounding in the library's floats.
int StreamingResampler::FirstSourceRow(int target_row) const {
  const double s = y_scale_;
  const double radius = target_height_ <= source_height_ ? 0.5 / s + 0.5 : 2.0;
  const double first = std::floor((target_row + 0.5) / s - radius - 0.5) - 1;
  return static_cast<int>(std::clamp(first, 0.0, source_height_ - 1.0));
}

int StreamingResampler::LastSourceRow(int target_row) const {
  const double s = y_scale_;
  const double radius = target_height_ <= source_height_ ? 0.5 / s + 0.5 : 2.0;
  const double last = std::ceil((target_row + 0.5) / s + radius - 0.5) + 1;
  return static_cast<int>(std::clamp(last, 0.0, source_height_ - 1.0));
}

void StreamingResampler::AppendRow(const ColorRef* pixels) {
  const std::size_t at = window_.size();
  window_.resize(at + static_cast<std::size_t>(source_width_) * kChannels);
  if (pixels != nullptr) {
    ToRgb(pixels, source_width_, window_.data() + at);
  } else {
    std::fill(window_.begin() + at, window_.end(), 255);
  }
  ++received_;
}

void StreamingResampler::TakeRows(int first_row, int rows, const ColorRef* pixels) {
  while (received_ < first_row && received_ < source_height_) AppendRow(nullptr);
  for (int row = std::max(first_row, received_); row < first_row + rows && row < source_height_; ++row) {
    AppendRow(pixels + static_cast<std::size_t>(row - first_row) * source_width_);
  }
  ProduceRows(false);
}

std::vector<ColorRef> StreamingResampler::Finish() {
  while (received_ < source_height_) AppendRow(nullptr);
  ProduceRows(true);
  return std::move(target_);
}

void StreamingResampler::ProduceRows(bool all_arrived) {
  while (ready_ < target_height_ && (received_ == source_height_ || LastSourceRow(ready_) < received_)) ++ready_;
  const std::size_t row_bytes = static_cast<std::size_t>(source_width_) * kChannels;
  std::vector<unsigned char> out;
  while (produced_ < ready_ && (all_arrived || ready_ - produced_ >= kBandRows || ready_ == target_height_)) {
    const int first = produced_;
    const int end = std::min(ready_, first + kBandRows);
    const int source_first = FirstSourceRow(first);
    const int source_end = LastSourceRow(end - 1) + 1;
    // The band's target rows in the window's own coordinates: target row n
    // maps to source (n + 0.5 + shift) / s, which must equal (first + 0.5) /
    // s - source_first for n = 0.
    const float shift = static_cast<float>(first - static_cast<double>(source_first) * y_scale_);
    out.resize(static_cast<std::size_t>(target_width_) * (end - first) * kChannels);
    const unsigned char* in = window_.data() + (source_first - window_first_) * row_bytes;
    if (!stbir_resize_subpixel(in, source_width_, source_end - source_first, static_cast<int>(row_bytes), out.data(),
                               target_width_, end - first, target_width_ * kChannels, STBIR_TYPE_UINT8, kChannels,
                               STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP,
                               FilterFor(source_width_, target_width_), FilterFor(source_height_, target_height_),
                               STBIR_COLORSPACE_LINEAR, nullptr, x_scale_, y_scale_, 0.0f, shift)) {
      throw std::bad_alloc();
    }
    FromRgb(out.data(), out.size() / kChannels, target_.data() + static_cast<std::size_t>(first) * target_width_);
    produced_ = end;
    // Drop the source rows no later target row reaches.
    if (produced_ < target_height_) {
      const int keep_from = std::min(FirstSourceRow(produced_), received_);
      if (keep_from > window_first_) {
        window_.erase(window_.begin(), window_.begin() + (keep_from - window_first_) * row_bytes);
        window_first_ = keep_from;
      }
    }
  }
}

std::vector<ColorRef> ResizePicture(const ColorRef* pixels, int source_width, int source_height, int target_width,
                                    int target_height) {
  CheckSides(source_width, source_height, target_width, target_height);
  std::vector<unsigned char> in(static_cast<std::size_t>(source_width) * source_height * kChannels);
  ToRgb(pixels, in.size() / kChannels, in.data());
  std::vector<unsigned char> out(static_cast<std::size_t>(target_width) * target_height * kChannels);
  if (!stbir_resize(in.data(), source_width, source_height, source_width * kChannels, out.data(), target_width,
                    target_height, target_width * kChannels, STBIR_TYPE_UINT8, kChannels, STBIR_ALPHA_CHANNEL_NONE, 0,
                    STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, FilterFor(source_width, target_width),
                    FilterFor(source_height, target_height), STBIR_COLORSPACE_LINEAR, nullptr)) {
    throw std::bad_alloc();
  }
  std::vector<ColorRef> result(static_cast<std::size_t>(target_width) * target_height);
  FromRgb(out.data(), result.size(), result.data());
  return result;
}
