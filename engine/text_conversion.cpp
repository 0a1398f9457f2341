#include "engine/text_conversion.h"

#include <algorithm>

namespace {

// Appends cell codes and line ends, counts cells and reports progress.
class CellTextBuilder {
 public:
  CellTextBuilder(int width, int height, const ProgressCallback& on_progress) : on_progress_(on_progress) {
    text_.reserve(ConvertedTextLength(width, height));
    progress_.total = EstimatedCellTotal(width, height);
  }

  void AddCell(std::uint8_t code) {
    text_.push_back(static_cast<char>(code));
    ++progress_.count;
    if (IsProgressUpdateCount(progress_.count) && on_progress_) on_progress_(progress_);
  }

  void EndRow() { text_.append("\r\n"); }

  ConversionResult Finish() { return {std::move(text_), progress_}; }

 private:
  const ProgressCallback& on_progress_;
  std::string text_;
  ConversionProgress progress_;
};

// Replaces row y of a cell with `row`.
void PutCellRow(CellBits& bits, int y, std::uint8_t row) {
  std::uint64_t& word = y < 8 ? bits.low : bits.high;
  const int shift = 8 * (y < 8 ? y : y - 8);
  word = (word & ~(std::uint64_t{0xFF} << shift)) | (std::uint64_t{row} << shift);
}

constexpr CellBits kAllInk{~std::uint64_t{0}, (std::uint64_t{1} << (CELL_PIXELS - 64)) - 1};

}  // namespace

void ThresholdBandIntoCells(const ColorRef* pixels, int width, int rows, int threshold, std::vector<CellBits>& cells) {
  const int cells_per_row = CellsPerRow(width);
  // Pixels outside the picture read as kInvalidColor (sum 765): background for
  // every threshold the slider gives, but the rule itself decides.
  const bool outside_is_ink = IsInk(kInvalidColor, threshold);
  cells.assign(cells_per_row, outside_is_ink ? kAllInk : CellBits{});
  for (int y = 0; y < rows; ++y) {
    const ColorRef* line = pixels + static_cast<std::size_t>(y) * width;
    for (int cell = 0; cell < cells_per_row; ++cell) {
      const int x0 = cell * CELL_WIDTH;
      const int inside = std::min(CELL_WIDTH, width - x0);
      unsigned row = outside_is_ink ? 0xFFu << std::max(inside, 0) : 0u;
      for (int x = 0; x < inside; ++x) row |= static_cast<unsigned>(IsInk(line[x0 + x], threshold)) << x;
      PutCellRow(cells[cell], y, static_cast<std::uint8_t>(row));
    }
  }
}

ConversionResult ConvertRowsToText(int width, int height, int threshold, const GlyphMatcher& matcher,
                                   const RowReader& read_rows, const ProgressCallback& on_progress) {
  CellTextBuilder builder(width, height, on_progress);
  std::vector<CellBits> band;
  std::vector<ColorRef> pixels;
  for (int y0 = 0; y0 <= height; y0 += CELL_HEIGHT) {
    const int rows = std::max(0, std::min(CELL_HEIGHT, height - y0));
    if (rows > 0 && width > 0) read_rows(y0, rows, pixels);
    ThresholdBandIntoCells(pixels.data(), std::max(width, 0), width > 0 ? rows : 0, threshold, band);
    for (const CellBits& cell : band) builder.AddCell(matcher.Match(cell));
    builder.EndRow();
  }
  return builder.Finish();
}

ConversionResult ConvertPixelsToText(int width, int height, int threshold, const GlyphMaskTable& table,
                                     const PixelReader& read_pixel, const ProgressCallback& on_progress) {
  CellTextBuilder builder(width, height, on_progress);
  CellMask cell{};
  for (int y0 = 0; y0 <= height; y0 += CELL_HEIGHT) {
    for (int x0 = 0; x0 <= width; x0 += CELL_WIDTH) {
      for (int j = 0; j < CELL_PIXELS; ++j) {
        cell[j] = IsInk(read_pixel(x0 + j % CELL_WIDTH, y0 + j / CELL_WIDTH), threshold) ? 1 : 0;
      }
      builder.AddCell(MatchCellBytes(table, cell));
    }
    builder.EndRow();
  }
  return builder.Finish();
}
