/*
 * Turns ColorRef pixels into packed RGB bytes, has stb_image_resize scale them, and turns the
 * result back. One function resizes the whole picture in a single call; the other goes band by
 * band, handing the library a slice of source rows and the offset that puts the slice in its
 * place. Both check the sides before any arithmetic and throw std::bad_alloc when the library
 * reports failure.
 */
#include "tests/support/resampling_reference.h"

#include "engine/resampling.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include "stb_image_resize.h"

namespace {

// ToRgb and FromRgb index with a literal 3, so the layout has to change in all three places
// together.
constexpr int kChannels = 3;

// The conversion's own choice of filter.
stbir_filter FilterFor(int source_side, int target_side) {
  // The number is cast unchanged, so ResamplingFilterFor has to return values that
  // stb_image_resize knows as the same filters.
  return static_cast<stbir_filter>(ResamplingFilterFor(source_side, target_side));
}

// Runs before sizes and scales are computed: a source side of 0 would be a divisor, and a negative
// side would become a huge std::size_t.
void CheckSides(int source_width, int source_height, int target_width, int target_height) {
  if (source_width < 1 || source_height < 1 || target_width < 1 || target_height < 1) {
    throw std::invalid_argument("a picture to resize needs sides of at least 1");
  }
}

std::vector<unsigned char> ToRgb(const ColorRef* pixels, std::size_t count) {
  std::vector<unsigned char> rgb(count * kChannels);
  for (std::size_t i = 0; i < count; ++i) {
    rgb[3 * i] = static_cast<unsigned char>(RedOf(pixels[i]));
    rgb[3 * i + 1] = static_cast<unsigned char>(GreenOf(pixels[i]));
    rgb[3 * i + 2] = static_cast<unsigned char>(BlueOf(pixels[i]));
  }
  return rgb;
}

void FromRgb(const unsigned char* rgb, std::size_t count, ColorRef* pixels) {
  for (std::size_t i = 0; i < count; ++i) pixels[i] = MakeColor(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
}

// Resizes one slice with explicit scales. The vertical filter is chosen from the full heights,
// because a slice carries extra source rows and its own ratio can differ: shrinking 100 rows to 50
// is a scale of 0.5, whatever the slice's height. The width is never sliced, so its offset stays
// 0.
bool Resize(const unsigned char* in, int source_width, int source_height, unsigned char* out, int target_width,
            int target_height, int full_source_height, int full_target_height, float x_scale, float y_scale,
            float y_offset) {
  return stbir_resize_subpixel(in, source_width, source_height, source_width * kChannels, out, target_width,
                               target_height, target_width * kChannels, STBIR_TYPE_UINT8, kChannels,
                               STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP,
                               FilterFor(source_width, target_width), FilterFor(full_source_height, full_target_height),
                               STBIR_COLORSPACE_LINEAR, nullptr, x_scale, y_scale, 0.0f, y_offset) != 0;
}

}  // namespace

std::vector<ColorRef> ResizePicture(const ColorRef* pixels, int source_width, int source_height, int target_width,
                                    int target_height) {
  CheckSides(source_width, source_height, target_width, target_height);
  // Widening before the multiplication keeps the count from overflowing int: 50000 x 50000 is
  // 2500000000, above 2147483647.
  const std::vector<unsigned char> in = ToRgb(pixels, static_cast<std::size_t>(source_width) * source_height);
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

std::vector<ColorRef> ResizePictureInLibraryBands(const ColorRef* pixels, int source_width, int source_height,
                                                  int target_width, int target_height) {
  CheckSides(source_width, source_height, target_width, target_height);
  const float x_scale = static_cast<float>(target_width) / source_width;
  const float y_scale = static_cast<float>(target_height) / source_height;
  // Taken from the float the library receives, so the row bounds below follow the same rounded
  // scale.
  const double s = y_scale;
  // The filter's reach in source rows. Shrinking 100 rows to 50 gives s = 0.5 and a radius of 0.5
  // / 0.5 + 0.5 = 1.5; enlarging uses 2.
  const double radius = target_height <= source_height ? 0.5 / s + 0.5 : 2.0;
  // With s = 0.5 and radius 1.5, target row 10 is centered at 10.5 / 0.5 = 21, so the first row is
  // floor(21 - 1.5 - 0.5) - 1 = 18, and last_source_row gives ceil(21 + 1.5 - 0.5) + 1 = 23. The
  // clamps keep both inside the picture.
  const auto first_source_row = [&](int target_row) {
    const double first = std::floor((target_row + 0.5) / s - radius - 0.5) - 1;
    return static_cast<int>(std::clamp(first, 0.0, source_height - 1.0));
  };
  const auto last_source_row = [&](int target_row) {
    const double last = std::ceil((target_row + 0.5) / s + radius - 0.5) + 1;
    return static_cast<int>(std::clamp(last, 0.0, source_height - 1.0));
  };
  const std::vector<unsigned char> in = ToRgb(pixels, static_cast<std::size_t>(source_width) * source_height);
  std::vector<ColorRef> result(static_cast<std::size_t>(target_width) * target_height);
  std::vector<unsigned char> out;
  for (int first = 0; first < target_height; first += kResamplingBandRows) {
    const int end = std::min(target_height, first + kResamplingBandRows);
    const int source_first = first_source_row(first);
    const int source_end = last_source_row(end - 1) + 1;
    // Where the band starts, in target rows, measured from the slice's first row. A band starting
    // at target row 10 with source_first 18 and scale 0.5 gets 10 - 9 = 1; its first center is
    // then (0.5 + 1) / 0.5 = 3 rows into the slice, which is source row position 21 as in the
    // whole picture.
    const float shift = static_cast<float>(first - static_cast<double>(source_first) * y_scale);
    // Sized anew for each band, since the last one may be shorter; FromRgb takes its pixel count
    // from this size.
    out.resize(static_cast<std::size_t>(target_width) * (end - first) * kChannels);
    if (!Resize(in.data() + static_cast<std::size_t>(source_first) * source_width * kChannels, source_width,
                source_end - source_first, out.data(), target_width, end - first, source_height, target_height, x_scale,
                y_scale, shift)) {
      throw std::bad_alloc();
    }
    FromRgb(out.data(), out.size() / kChannels, result.data() + static_cast<std::size_t>(first) * target_width);
  }
  return result;
}
