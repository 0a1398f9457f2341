#include "engine/picture_conversion.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/otsu_threshold.h"
#include "engine/text_conversion.h"
#include "imaging/pixel_buffer.h"

namespace {

bool AsksForSize(const TextSize& size) { return size.columns > 0 || size.rows > 0; }

// Hands the picture's rows to `target` in the layout the source decodes to.
template <typename Target>
bool ReadRowsInto(PictureSource& picture, Target& target) {
  if (picture.HasBgrRows()) {
    return picture.ReadBgrRows([&](int first_row, int rows, const std::uint8_t* pixels, std::size_t stride) {
      target.TakeBgrRows(first_row, rows, pixels, stride);
    });
  }
  return picture.ReadRows(
      [&](int first_row, int rows, const ColorRef* pixels) { target.TakeRows(first_row, rows, pixels); });
}

bool KeepsSize(const PictureSource& picture, PictureSize size) {
  return size == PictureSize{picture.width(), picture.height()};
}

}  // namespace

InkRule InkRuleFor(const PictureSettings& settings, std::span<const ColorRef> pixels) {
  if (!settings.automatic_threshold) return {settings.threshold, settings.invert};
  SumHistogram histogram = SumHistogramOf(pixels);
  // Inverted, a pixel whose components sum to s is read as one of 765 - s.
  if (settings.invert) std::reverse(histogram.begin(), histogram.end());
  return {OtsuThreshold(histogram), settings.invert};
}

DecodeReduction PictureConversion::Reduction() {
  if (!AsksForSize(settings_.size)) return {};
  return [this](std::uint32_t width, std::uint32_t height) -> unsigned {
    Plan plan{width, height, 1, ResizedPictureSize(static_cast<int>(width), static_cast<int>(height), settings_.size)};
    plan.divisor = LargestDivisorKeeping(width, height, plan.size.width, plan.size.height);
    plan_ = plan;
    return plan.divisor;
  };
}

std::optional<PictureSize> PictureConversion::SizeOf(const PictureSource& picture, std::string& error) const {
  const int width = picture.width();
  const int height = picture.height();
  PictureSize size{width, height};
  // The plan is this picture's when the picture opened at the size the plan
  // decodes to (a file whose decoder gave up after its header may open elsewhere).
  if (plan_ && ReducedSide(plan_->width, plan_->divisor) == width &&
      ReducedSide(plan_->height, plan_->divisor) == height) {
    size = plan_->size;
  } else if (AsksForSize(settings_.size)) {
    size = ResizedPictureSize(width, height, settings_.size);
  }
  if (ExceedsImageLimits(static_cast<std::uint32_t>(size.width), static_cast<std::uint32_t>(size.height))) {
    error = "at the size asked for, the picture would be " + std::to_string(size.width) + " x " +
            std::to_string(size.height) + " pixels, more than can be converted";
    return std::nullopt;
  }
  return size;
}

std::optional<HeldPicture> PictureConversion::Hold(PictureSource& picture, std::string& error, HeldSize held_size) {
  std::optional<PictureSize> size = SizeOf(picture, error);
  if (!size) return std::nullopt;
  if (held_size == HeldSize::kWholeCells && AsksForSize(settings_.size)) {
    *size = {CellsPerRow(size->width) * CELL_WIDTH - 1, CellRows(size->height) * CELL_HEIGHT - 1};
  }
  HeldPicture held{size->width, size->height, {}};
  bool read = false;
  if (KeepsSize(picture, *size)) {
    held.pixels.reserve(static_cast<std::size_t>(size->width) * size->height);
    read = picture.ReadRows([&](int, int rows, const ColorRef* pixels) {
      held.pixels.insert(held.pixels.end(), pixels, pixels + static_cast<std::size_t>(rows) * size->width);
    });
  } else {
    StreamingResampler resampler(picture.width(), picture.height(), size->width, size->height);
    read = ReadRowsInto(picture, resampler);
    if (read) held.pixels = resampler.Finish();
  }
  if (!read) {
    error = "cannot read the picture";
    return std::nullopt;
  }
  return held;
}

std::optional<PictureText> PictureConversion::Convert(PictureSource& picture, const GlyphMatcher& matcher,
                                                      std::string& error) {
  if (settings_.automatic_threshold) {
    // The threshold comes from the whole picture: it is held before the walk.
    std::optional<HeldPicture> held = Hold(picture, error);
    if (!held) return std::nullopt;
    const InkRule rule = InkRuleFor(settings_, held->pixels);
    StreamingTextConversion conversion(held->width, held->height, rule, matcher);
    conversion.TakeRows(0, held->height, held->pixels.data());
    return PictureText{conversion.Finish().glyphs, CellsPerRow(held->width), rule.threshold, held->width, held->height};
  }
  const std::optional<PictureSize> size = SizeOf(picture, error);
  if (!size) return std::nullopt;
  // Decoder, resampler and cell walk in one pass: rows go on as they are made.
  StreamingTextConversion conversion(size->width, size->height, {settings_.threshold, settings_.invert}, matcher);
  bool read = false;
  if (KeepsSize(picture, *size)) {
    read = ReadRowsInto(picture, conversion);
  } else {
    StreamingResampler resampler(picture.width(), picture.height(), size->width, size->height,
                                 [&](int first_row, int rows, const std::uint8_t* pixels, std::size_t stride) {
                                   conversion.TakeBgrRows(first_row, rows, pixels, stride);
                                 });
    read = ReadRowsInto(picture, resampler);
    if (read) resampler.Finish();
  }
  if (!read) {
    error = "cannot read the picture";
    return std::nullopt;
  }
  return PictureText{conversion.Finish().glyphs, CellsPerRow(size->width), settings_.threshold, size->width,
                     size->height};
}
