/*
 * Carries a picture's rows from their source, through resizing and inversion where asked, into the
 * text conversion. With a given threshold the rows stream through in one pass; an automatic one
 * depends on every pixel, so the picture is then held in memory first. Either way the final size
 * is settled and checked before any row is read. Failures come back as an empty optional with the
 * reason in error.
 */
#include "cli/picture_conversion.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/black_white.h"
#include "engine/otsu_threshold.h"
#include "engine/text_conversion.h"
#include "imaging/pixel_buffer.h"

namespace {

// One side is enough to count as asking; a side of 0 or less is one not given.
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

// Takes rows for `target` with each component c made 255 - c.
template <typename Target>
class InvertingTaker {
 public:
  // Only a reference to the target is kept, so the target must outlive this object.
  InvertingTaker(Target& target, int width) : target_(target), width_(width) {}

  void TakeRows(int first_row, int rows, const ColorRef* pixels) {
    // The incoming rows are const, so they are inverted in a copy. The buffer is a member so that
    // its memory serves again for the next batch.
    colours_.assign(pixels, pixels + static_cast<std::size_t>(rows) * width_);
    InvertPixels(colours_);
    target_.TakeRows(first_row, rows, colours_.data());
  }

  // Source rows may lie further apart than their pixels need, while the copy is packed tight. At
  // width 5 and stride 16, row 1 is read from byte 16 and written at byte 15, and the target is
  // told a stride of 15. Inverting byte by byte works for any channel order.
  void TakeBgrRows(int first_row, int rows, const std::uint8_t* pixels, std::size_t stride) {
    const std::size_t row_bytes = std::size_t{3} * width_;
    bytes_.resize(row_bytes * rows);
    for (int r = 0; r < rows; ++r) {
      const std::uint8_t* source = pixels + r * stride;
      std::uint8_t* target = bytes_.data() + r * row_bytes;
      for (std::size_t i = 0; i < row_bytes; ++i) target[i] = static_cast<std::uint8_t>(255 - source[i]);
    }
    target_.TakeBgrRows(first_row, rows, bytes_.data(), row_bytes);
  }

 private:
  Target& target_;
  int width_;
  std::vector<ColorRef> colours_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

// The returned function holds its own copy of size, since it is called after this one has
// returned. Divisors are tried from the largest down, so the first that fits is the best. For a
// 1000 x 600 picture and a target of 240 x 144, 8 gives 125 x 75, too small, and 4 gives 250 x
// 150, so the answer is 4.
DecodeReduction ReductionFor(const TextSize& size) {
  if (!AsksForSize(size)) return {};
  return [size](std::uint32_t width, std::uint32_t height) -> unsigned {
    const PictureSize target = ResizedPictureSize(static_cast<int>(width), static_cast<int>(height), size);
    for (const unsigned divisor : {8u, 4u, 2u}) {
      // libjpeg rounds a reduced side up.
      const std::int64_t reduced_width = (std::int64_t{width} + divisor - 1) / divisor;
      // The sum is made in 64 bits because adding to a 32-bit side near its maximum would wrap.
      const std::int64_t reduced_height = (std::int64_t{height} + divisor - 1) / divisor;
      if (reduced_width >= target.width && reduced_height >= target.height) return divisor;
    }
    return 1;
  };
}

// The picture's size as converted, or nothing (with `error`) when it would be
// larger than a picture may be.
std::optional<PictureSize> ConvertedSize(const PictureSource& picture, const PictureSettings& settings,
                                         std::string& error) {
  const int width = picture.width();
  const int height = picture.height();
  const PictureSize target =
      AsksForSize(settings.size) ? ResizedPictureSize(width, height, settings.size) : PictureSize{width, height};
  // The limit is checked even when no size was asked for, as target is then the picture's own
  // size.
  if (ExceedsImageLimits(static_cast<std::uint32_t>(target.width), static_cast<std::uint32_t>(target.height))) {
    error = "at the size asked for, the picture would be " + std::to_string(target.width) + " x " +
            std::to_string(target.height) + " pixels, more than can be converted";
    return std::nullopt;
  }
  return target;
}

std::optional<HeldPicture> HoldPicture(PictureSource& picture, const PictureSettings& settings, std::string& error) {
  const int width = picture.width();
  const int height = picture.height();
  const std::optional<PictureSize> size = ConvertedSize(picture, settings, error);
  if (!size) return std::nullopt;
  const PictureSize target = *size;
  HeldPicture held{target.width, target.height, {}};
  bool read = false;
  // At an unchanged size the rows are copied as they come, without a resampler.
  if (target.width == width && target.height == height) {
    held.pixels.reserve(static_cast<std::size_t>(width) * height);
    read = picture.ReadRows([&](int, int rows, const ColorRef* pixels) {
      held.pixels.insert(held.pixels.end(), pixels, pixels + static_cast<std::size_t>(rows) * width);
    });
  } else {
    StreamingResampler resampler(width, height, target.width, target.height);
    read = ReadRowsInto(picture, resampler);
    // Without a row callback the resampler gives its whole result here, and it is asked only once
    // every row has been read.
    if (read) held.pixels = resampler.Finish();
  }
  if (!read) {
    error = "cannot read the picture";
    return std::nullopt;
  }
  // Inversion follows resizing, the same order as in the streamed path of ConvertPicture.
  if (settings.invert) InvertPixels(held.pixels);
  return held;
}

// With a given threshold the pixels are not looked at. The automatic one must be taken from pixels
// already resized and inverted, because those are the ones the matcher compares with it.
int ThresholdFor(const PictureSettings& settings, std::span<const ColorRef> pixels) {
  return settings.automatic_threshold ? OtsuThreshold(SumHistogramOf(pixels)) : settings.threshold;
}

std::optional<PictureText> ConvertPicture(PictureSource& picture, const PictureSettings& settings,
                                          const GlyphMatcher& matcher, std::string& error) {
  if (settings.automatic_threshold) {
    // The threshold comes from the whole picture: it is held before the walk.
    std::optional<HeldPicture> held = HoldPicture(picture, settings, error);
    if (!held) return std::nullopt;
    const int threshold = ThresholdFor(settings, held->pixels);
    StreamingTextConversion conversion(held->width, held->height, threshold, matcher);
    conversion.TakeRows(0, held->height, held->pixels.data());
    return PictureText{conversion.Finish().text, CellsPerRow(held->width), threshold, held->width, held->height};
  }
  const std::optional<PictureSize> size = ConvertedSize(picture, settings, error);
  if (!size) return std::nullopt;
  // Decoder, resampler and cell walk in one pass: rows go on as they are made.
  StreamingTextConversion conversion(size->width, size->height, settings.threshold, matcher);
  // It sits behind any resampler, so it needs the converted width and not the source's. It refers
  // to conversion and is therefore declared after it.
  InvertingTaker inverting(conversion, size->width);
  bool read = false;
  if (size->width == picture.width() && size->height == picture.height()) {
    read = settings.invert ? ReadRowsInto(picture, inverting) : ReadRowsInto(picture, conversion);
  } else {
    StreamingResampler resampler(
        picture.width(), picture.height(), size->width, size->height,
        [&](int first_row, int rows, const std::uint8_t* pixels, std::size_t stride) {
          if (settings.invert) {
            inverting.TakeBgrRows(first_row, rows, pixels, stride);
          } else {
            conversion.TakeBgrRows(first_row, rows, pixels, stride);
          }
        });
    read = ReadRowsInto(picture, resampler);
    // The return value is not needed, as the rows have gone to the callback.
    if (read) resampler.Finish();
  }
  if (!read) {
    error = "cannot read the picture";
    return std::nullopt;
  }
  // The size reported is the converted one, which differs from the source's after a resize.
  return PictureText{conversion.Finish().text, CellsPerRow(size->width), settings.threshold, size->width,
                     size->height};
}
