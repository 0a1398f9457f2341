/*
 * Turns an opened picture into glyph text, at its own size or at a requested one. When a size is
 * asked for, Reduction gives the decoder a callback that picks a divisor and records a plan, and
 * SizeOf later prefers that plan, so the callback has to run before the picture is measured.
 * Convert then takes one of two paths: an automatic threshold needs all pixels held first, while a
 * fixed one lets rows stream from source through resampler to cell walk. Hold and ReadInBands give
 * the pixels themselves, whole or in bands one cell high.
 */
#include "engine/picture_conversion.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/otsu_threshold.h"
#include "engine/text_conversion.h"
#include "imaging/pixel_buffer.h"

namespace {

// One positive side is enough; with neither, the picture keeps its own size.
bool AsksForSize(const TextSize& size) { return size.columns > 0 || size.rows > 0; }

// Hands the picture's rows to `target` in the layout the source decodes to.
template <typename Target>
bool ReadRowsInto(PictureSource& picture, Target& target) {
  // The layout is chosen at run time, so a target must offer both TakeBgrRows and TakeRows.
  if (picture.HasBgrRows()) {
    return picture.ReadBgrRows([&](int first_row, int rows, const std::uint8_t* pixels, std::size_t stride) {
      target.TakeBgrRows(first_row, rows, pixels, stride);
    });
  }
  return picture.ReadRows(
      [&](int first_row, int rows, const ColorRef* pixels) { target.TakeRows(first_row, rows, pixels); });
}

// Gathers a picture's rows, handed over in order, into bands of a row of
// cells and hands each on when it is complete; rows never handed over count
// as white.
class RowBands {
 public:
  // Only a reference to the taker is kept, so it must outlive this object.
  RowBands(PictureSize size, const PictureConversion::BandTaker& take)
      : size_(size), take_(take), band_(static_cast<std::size_t>(size.width) * CELL_HEIGHT) {}

  void TakeRows(int first_row, int rows, const ColorRef* pixels) {
    // Starting at next_ skips rows already in, and rows past the height are dropped. With next_ at
    // 5, a call for rows 3 to 7 copies from row 5, two lines into its pixels.
    for (int row = std::max(first_row, next_); row < first_row + rows && row < size_.height; ++row) {
      FillTo(row);
      const ColorRef* line = pixels + static_cast<std::size_t>(row - first_row) * size_.width;
      std::copy(line, line + size_.width, NextRow());
      Advance();
    }
  }

  void TakeBgrRows(int first_row, int rows, const std::uint8_t* bgr, std::size_t stride) {
    for (int row = std::max(first_row, next_); row < first_row + rows && row < size_.height; ++row) {
      FillTo(row);
      // The stride counts bytes, not pixels, so lines may be padded at the end.
      const std::uint8_t* line = bgr + static_cast<std::size_t>(row - first_row) * stride;
      ColorRef* out = NextRow();
      for (int x = 0; x < size_.width; ++x, line += 3) out[x] = MakeColor(line[2], line[1], line[0]);
      Advance();
    }
  }

  // Needed after the last row: if the source stopped early, the remaining rows go out white,
  // including a band left half full.
  void Finish() { FillTo(size_.height); }

 private:
  ColorRef* NextRow() { return band_.data() + static_cast<std::size_t>(next_ % CELL_HEIGHT) * size_.width; }

  void Advance() {
    ++next_;
    if (next_ % CELL_HEIGHT == 0 || next_ == size_.height) {
      // The last band may be short: at height 30, bands of 13 go out at rows 13 and 26, then (30 -
      // 1) % 13 + 1 = 4 rows starting at row 26. The buffer is reused for the next band, so the
      // taker must use or copy the pixels during the call.
      const int rows = (next_ - 1) % CELL_HEIGHT + 1;
      take_(next_ - rows, rows, size_.width, band_.data());
    }
  }

  void FillTo(int row) {
    // Stepping with Advance hands on bands that the white rows complete; a row already reached
    // adds nothing.
    for (; next_ < row; Advance()) std::fill_n(NextRow(), size_.width, kWhite);
  }

  PictureSize size_;
  const PictureConversion::BandTaker& take_;
  std::vector<ColorRef> band_;
  int next_ = 0;  // rows [0, next_) are in
};

bool KeepsSize(const PictureSource& picture, PictureSize size) {
  return size == PictureSize{picture.width(), picture.height()};
}

// Hands the picture's rows at `size` to `target` as they are made: through
// the resampler unless the picture has that size already.
template <typename Target>
bool ReadRowsAt(PictureSource& picture, PictureSize size, Target& target) {
  if (KeepsSize(picture, size)) return ReadRowsInto(picture, target);
  StreamingResampler resampler(picture.width(), picture.height(), size.width, size.height,
                               [&](int first_row, int rows, const std::uint8_t* pixels, std::size_t stride) {
                                 target.TakeBgrRows(first_row, rows, pixels, stride);
                               });
  // On failure the target may already have received some rows, so callers must discard what they
  // built from them.
  if (!ReadRowsInto(picture, resampler)) return false;
  resampler.Finish();
  return true;
}

}  // namespace

// With a fixed threshold the pixels are not looked at and may be empty.
InkRule InkRuleFor(const PictureSettings& settings, std::span<const ColorRef> pixels) {
  if (!settings.automatic_threshold) return {settings.threshold, settings.invert};
  SumHistogram histogram = SumHistogramOf(pixels);
  // Inverted, a pixel whose components sum to s is read as one of 765 - s.
  if (settings.invert) std::reverse(histogram.begin(), histogram.end());
  // The threshold is on the inverted scale: sums of 100 and 700 are counted at 665 and 65, which
  // gives 65, so the brighter pixels become ink.
  return {OtsuThreshold(histogram), settings.invert};
}

DecodeReduction PictureConversion::Reduction() {
  if (!AsksForSize(settings_.size)) return {};
  // The callback captures this and writes plan_, so the conversion must stay alive and in place as
  // long as the decoder may call it.
  return [this](std::uint32_t width, std::uint32_t height) -> unsigned {
    // The final size is worked out from the full dimensions, before any reduction, and each call
    // replaces the previous plan.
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
  // Checked for every outcome, including a picture that keeps its own size.
  if (ExceedsImageLimits(static_cast<std::uint32_t>(size.width), static_cast<std::uint32_t>(size.height))) {
    error = "at the size asked for, the picture would be " + std::to_string(size.width) + " x " +
            std::to_string(size.height) + " pixels, more than can be converted";
    return std::nullopt;
  }
  return size;
}

bool PictureConversion::CutsWholeCells(HeldSize held_size) const {
  // A picture left at its own size is never fitted to whole cells, whatever the caller asks.
  return held_size == HeldSize::kWholeCells && AsksForSize(settings_.size);
}

std::optional<PictureSize> PictureConversion::HeldSizeOf(const PictureSource& picture, HeldSize held_size,
                                                         std::string& error) const {
  std::optional<PictureSize> size = SizeOf(picture, error);
  // Width and height become multiples of 8 and 13, so Hold resamples straight to the cell grid.
  if (size && CutsWholeCells(held_size)) {
    *size = {CellsPerRow(size->width) * CELL_WIDTH, CellRows(size->height) * CELL_HEIGHT};
  }
  return size;
}

std::optional<HeldPicture> PictureConversion::Hold(PictureSource& picture, std::string& error, HeldSize held_size) {
  const std::optional<PictureSize> size = HeldSizeOf(picture, held_size, error);
  if (!size) return std::nullopt;
  HeldPicture held{size->width, size->height, {}, CutsWholeCells(held_size)};
  bool read = false;
  if (KeepsSize(picture, *size)) {
    held.pixels.reserve(static_cast<std::size_t>(size->width) * size->height);
    // The row number is ignored and pixels are appended, so this relies on the source giving each
    // row once, from the top down.
    read = picture.ReadRows([&](int, int rows, const ColorRef* pixels) {
      held.pixels.insert(held.pixels.end(), pixels, pixels + static_cast<std::size_t>(rows) * size->width);
    });
  } else {
    // Without a row callback, the resampler's result is collected from Finish.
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

bool PictureConversion::ReadInBands(PictureSource& picture, PictureSize size, const BandTaker& take,
                                    std::string& error) {
  RowBands bands(size, take);
  // Bands already given to the taker are not taken back when reading fails later.
  if (!ReadRowsAt(picture, size, bands)) {
    error = "cannot read the picture";
    return false;
  }
  bands.Finish();
  return true;
}

std::optional<PictureText> PictureConversion::Convert(PictureSource& picture, const GlyphMatcher& matcher,
                                                      std::string& error) {
  if (settings_.automatic_threshold) {
    // The threshold comes from the whole picture: it is held before the walk.
    std::optional<HeldPicture> held = Hold(picture, error);
    if (!held) return std::nullopt;
    // The same rule serves the walk and the returned text, so the reported threshold is the one
    // actually used.
    const InkRule rule = InkRuleFor(settings_, held->pixels);
    StreamingTextConversion conversion(held->width, held->height, rule, matcher);
    conversion.TakeRows(0, held->height, held->pixels.data());
    return PictureText{conversion.Finish().glyphs, CellsPerRow(held->width), rule.threshold, held->width, held->height};
  }
  const std::optional<PictureSize> size = SizeOf(picture, error);
  if (!size) return std::nullopt;
  // Decoder, resampler and cell walk in one pass: rows go on as they are made.
  StreamingTextConversion conversion(size->width, size->height, {settings_.threshold, settings_.invert}, matcher);
  if (!ReadRowsAt(picture, *size, conversion)) {
    error = "cannot read the picture";
    return std::nullopt;
  }
  // The reported width and height are those converted, after any resampling, not the source's.
  return PictureText{conversion.Finish().glyphs, CellsPerRow(size->width), settings_.threshold, size->width,
                     size->height};
}
