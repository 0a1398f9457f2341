#include "cli/picture_conversion.h"

#include <algorithm>

#include "engine/black_white.h"
#include "engine/otsu_threshold.h"
#include "engine/text_conversion.h"
#include "imaging/pixel_buffer.h"

namespace {

bool AsksForSize(const TextSize& size) { return size.columns > 0 || size.rows > 0; }

}  // namespace

DecodeReduction ReductionFor(const TextSize& size) {
  if (!AsksForSize(size)) return {};
  return [size](std::uint32_t width, std::uint32_t height) -> unsigned {
    const PictureSize target = ResizedPictureSize(static_cast<int>(width), static_cast<int>(height), size);
    for (const unsigned divisor : {8u, 4u, 2u}) {
      // libjpeg rounds a reduced side up.
      const std::int64_t reduced_width = (std::int64_t{width} + divisor - 1) / divisor;
      const std::int64_t reduced_height = (std::int64_t{height} + divisor - 1) / divisor;
      if (reduced_width >= target.width && reduced_height >= target.height) return divisor;
    }
    return 1;
  };
}

std::optional<HeldPicture> HoldPicture(PictureSource& picture, const PictureSettings& settings, std::string& error) {
  const int width = picture.width();
  const int height = picture.height();
  const PictureSize target =
      AsksForSize(settings.size) ? ResizedPictureSize(width, height, settings.size) : PictureSize{width, height};
  if (ExceedsImageLimits(static_cast<std::uint32_t>(target.width), static_cast<std::uint32_t>(target.height))) {
    error = "at the size asked for, the picture would be " + std::to_string(target.width) + " x " +
            std::to_string(target.height) + " pixels, more than can be converted";
    return std::nullopt;
  }
  HeldPicture held{target.width, target.height, {}};
  bool read = false;
  if (target.width == width && target.height == height) {
    held.pixels.reserve(static_cast<std::size_t>(width) * height);
    read = picture.ReadRows([&](int, int rows, const ColorRef* pixels) {
      held.pixels.insert(held.pixels.end(), pixels, pixels + static_cast<std::size_t>(rows) * width);
    });
  } else {
    StreamingResampler resampler(width, height, target.width, target.height);
    read = picture.ReadRows(
        [&](int first_row, int rows, const ColorRef* pixels) { resampler.TakeRows(first_row, rows, pixels); });
    if (read) held.pixels = resampler.Finish();
  }
  if (!read) {
    error = "cannot read the picture";
    return std::nullopt;
  }
  if (settings.invert) InvertPixels(held.pixels);
  return held;
}

int ThresholdFor(const PictureSettings& settings, std::span<const ColorRef> pixels) {
  return settings.automatic_threshold ? OtsuThreshold(SumHistogramOf(pixels)) : settings.threshold;
}

std::optional<PictureText> ConvertPicture(PictureSource& picture, const PictureSettings& settings,
                                          const GlyphMatcher& matcher, std::string& error) {
  if (AsksForSize(settings.size) || settings.automatic_threshold) {
    std::optional<HeldPicture> held = HoldPicture(picture, settings, error);
    if (!held) return std::nullopt;
    const int threshold = ThresholdFor(settings, held->pixels);
    StreamingTextConversion conversion(held->width, held->height, threshold, matcher);
    conversion.TakeRows(0, held->height, held->pixels.data());
    return PictureText{conversion.Finish().text, CellsPerRow(held->width), threshold, held->width, held->height};
  }
  const int width = picture.width();
  StreamingTextConversion conversion(width, picture.height(), settings.threshold, matcher);
  std::vector<ColorRef> inverted;
  const bool read = picture.ReadRows([&](int first_row, int rows, const ColorRef* pixels) {
    if (!settings.invert) {
      conversion.TakeRows(first_row, rows, pixels);
      return;
    }
    inverted.assign(pixels, pixels + static_cast<std::size_t>(rows) * width);
    InvertPixels(inverted);
    conversion.TakeRows(first_row, rows, inverted.data());
  });
  if (!read) {
    error = "cannot read the picture";
    return std::nullopt;
  }
  return PictureText{conversion.Finish().text, CellsPerRow(width), settings.threshold, width, picture.height()};
}
