#include "engine/text_conversion.h"

#include "engine/recent_cell_codes.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Ink bits of 8 pixels in a row, bit x for pixel x: set where the sum of
// the components is below `limit` (the threshold + 1).
#if defined(__SSE2__)
inline unsigned InkBitsOf8(const ColorRef* pixels, int limit) {
  const __m128i low_byte = _mm_set1_epi32(0xFF);
  const auto sums = [&](__m128i c) {
    return _mm_add_epi32(_mm_add_epi32(_mm_and_si128(c, low_byte), _mm_and_si128(_mm_srli_epi32(c, 8), low_byte)),
                         _mm_and_si128(_mm_srli_epi32(c, 16), low_byte));
  };
  const __m128i left = sums(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)));
  const __m128i right = sums(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 4)));
  // Sums are at most 765, so they fit 16 bits and one compare covers all 8.
  const __m128i ink = _mm_cmplt_epi16(_mm_packs_epi32(left, right), _mm_set1_epi16(static_cast<short>(limit)));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(ink, _mm_setzero_si128())));
}
#else
inline unsigned InkBitsOf8(const ColorRef* pixels, int limit) {
  unsigned bits = 0;
  for (int x = 0; x < CELL_WIDTH; ++x) bits |= static_cast<unsigned>(static_cast<int>(ComponentSum(pixels[x])) < limit) << x;
  return bits;
}
#endif

constexpr CellBits kAllInk{~std::uint64_t{0}, (std::uint64_t{1} << (CELL_PIXELS - 64)) - 1};

}  // namespace

void ThresholdBandIntoCells(const ColorRef* pixels, int width, int rows, int threshold, std::vector<CellBits>& cells) {
  const int cells_per_row = CellsPerRow(width);
  // Pixels outside the picture read as kInvalidColor (sum 765): background for
  // every threshold the slider gives, but the rule itself decides.
  const bool outside_is_ink = IsInk(kInvalidColor, threshold);
  cells.assign(cells_per_row, outside_is_ink ? kAllInk : CellBits{});
  if (width <= 0) return;
  // Sums run from 0 to 765, so clamping changes no decision and keeps
  // threshold + 1 in 16 bits.
  const int limit = std::clamp(threshold, -1, 765) + 1;
  const int full_cells = width / CELL_WIDTH;
  const int rest = width % CELL_WIDTH;  // pixels of the cell cut by the right edge
  for (int y = 0; y < rows; ++y) {
    const ColorRef* line = pixels + static_cast<std::size_t>(y) * width;
    for (int cell = 0; cell < full_cells; ++cell) {
      PutCellRow(cells[cell], y, static_cast<std::uint8_t>(InkBitsOf8(line + cell * CELL_WIDTH, limit)));
    }
    // The last cell of a row always reaches past the right edge.
    unsigned row = outside_is_ink ? 0xFFu << rest : 0u;
    for (int x = 0; x < rest; ++x) row |= static_cast<unsigned>(IsInk(line[full_cells * CELL_WIDTH + x], threshold)) << x;
    PutCellRow(cells[full_cells], y, static_cast<std::uint8_t>(row));
  }
}

ConversionResult ConvertRowsToText(int width, int height, int threshold, const GlyphMatcher& matcher,
                                   const RowReader& read_rows, const ProgressCallback& on_progress) {
  CellTextBuilder builder(width, height, on_progress);
  RecentCellCodes codes(matcher);
  std::vector<CellBits> band;
  std::vector<ColorRef> pixels;
  for (int y0 = 0; y0 <= height; y0 += CELL_HEIGHT) {
    const int rows = std::max(0, std::min(CELL_HEIGHT, height - y0));
    if (rows > 0 && width > 0) read_rows(y0, rows, pixels);
    ThresholdBandIntoCells(pixels.data(), std::max(width, 0), width > 0 ? rows : 0, threshold, band);
    for (const CellBits& cell : band) builder.AddCell(codes.Match(cell));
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
