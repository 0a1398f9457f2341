#include "engine/text_conversion.h"

#include "engine/cell_text_builder.h"
#include "engine/ink_bits.h"
#include "engine/recent_cell_codes.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Ink bits of 8 pixels in a row, bit x for pixel x: set where the sum of
// the components is below `limit` (the threshold + 1).
#if defined(__SSE2__)
inline unsigned InkBitsOf8(const ColorRef* pixels, int limit) {
  const __m128i low_byte = _mm_set1_epi32(0xFF);
  const __m128i red_blue = _mm_set1_epi32(0x00FF00FF);
  const __m128i ones = _mm_set1_epi16(1);
  // Red and blue sit in the two 16-bit halves of each pixel, so one
  // multiply-add of those halves by 1 gives red + blue.
  const auto sums = [&](__m128i c) {
    return _mm_add_epi32(_mm_madd_epi16(_mm_and_si128(c, red_blue), ones),
                         _mm_and_si128(_mm_srli_epi32(c, 8), low_byte));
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

// The rows [rows, 13) of a cell: where a band cut by the picture's bottom
// edge has no pixels.
constexpr CellBits RowsFrom(int rows) {
  const std::uint64_t high_all = kAllInk.high;
  if (rows >= CELL_HEIGHT) return {};
  if (rows >= 8) return {0, high_all & ~((std::uint64_t{1} << (8 * (rows - 8))) - 1)};
  return {rows == 0 ? ~std::uint64_t{0} : ~std::uint64_t{0} << (8 * rows), high_all};
}

// The ink rule as the steps above test it: a pixel of the picture is ink
// where (r + g + b < limit) differs from `flip`. Sums run from 0 to 765, so
// clamping the threshold changes no decision and keeps the limit in 16 bits.
// Inverted, ink is r + g + b >= 765 - threshold: not below that.
struct InkLimit {
  int limit;
  unsigned flip;  // 0xFF when inverted: the bits of 8 pixels are turned over
};

InkLimit InkLimitOf(InkRule rule) {
  const int threshold = std::clamp(rule.threshold, -1, 765);
  return rule.invert ? InkLimit{765 - threshold, 0xFFu} : InkLimit{threshold + 1, 0u};
}

// A cell of 8 whole columns: each row's ink bits go straight into the
// cell's two words, so a cell is written once.
inline CellBits CellOfRows(const ColorRef* first, int width, int rows, InkLimit ink) {
  CellBits bits;
  for (int y = 0; y < rows; ++y) {
    SetCellRow(bits, y,
               static_cast<std::uint8_t>(InkBitsOf8(first + static_cast<std::size_t>(y) * width, ink.limit) ^ ink.flip));
  }
  return bits;
}

// The common case, a band of all 13 rows, as a loop of known length.
inline CellBits CellOfFullBand(const ColorRef* first, int width, InkLimit ink) {
  CellBits bits;
#pragma GCC unroll 13
  for (int y = 0; y < CELL_HEIGHT; ++y) {
    SetCellRow(bits, y,
               static_cast<std::uint8_t>(InkBitsOf8(first + static_cast<std::size_t>(y) * width, ink.limit) ^ ink.flip));
  }
  return bits;
}

}  // namespace

void ThresholdBandIntoCells(const ColorRef* pixels, int width, int rows, InkRule rule, std::vector<CellBits>& cells) {
  const int cells_per_row = CellsPerRow(width);
  // Pixels outside the picture read as kInvalidColor (sum 765): background for
  // every threshold the slider gives, but the rule itself decides (never
  // inverted).
  const bool outside_is_ink = IsInk(kInvalidColor, rule.threshold);
  const CellBits outside_rows = outside_is_ink ? RowsFrom(rows) : CellBits{};
  cells.resize(cells_per_row);
  if (width <= 0 || rows <= 0) {
    cells.assign(cells_per_row, outside_is_ink ? kAllInk : CellBits{});
    return;
  }
  const InkLimit ink = InkLimitOf(rule);
  const int full_cells = width / CELL_WIDTH;
  const int rest = width % CELL_WIDTH;  // pixels of the cell cut by the right edge
  for (int cell = 0; cell < full_cells; ++cell) {
    const ColorRef* first = pixels + cell * CELL_WIDTH;
    CellBits bits = rows == CELL_HEIGHT ? CellOfFullBand(first, width, ink) : CellOfRows(first, width, rows, ink);
    bits.low |= outside_rows.low;
    bits.high |= outside_rows.high;
    cells[cell] = bits;
  }
  // The last cell of a row always reaches past the right edge.
  CellBits last = outside_rows;
  for (int y = 0; y < rows; ++y) {
    const ColorRef* line = pixels + static_cast<std::size_t>(y) * width + full_cells * CELL_WIDTH;
    unsigned row = outside_is_ink ? 0xFFu << rest : 0u;
    for (int x = 0; x < rest; ++x) row |= static_cast<unsigned>(IsInk(line[x], rule)) << x;
    SetCellRow(last, y, static_cast<std::uint8_t>(row));
  }
  cells[full_cells] = last;
}

// Slots for the recent cells: as many as the picture has cells, up to 4096;
// a small picture need not clear (and fault in) 64 KB it cannot fill.
namespace {
int RecentSlotBits(int width, int height) {
  const std::uint64_t cells = std::uint64_t((std::max(width, 0) + CELL_WIDTH - 1) / CELL_WIDTH) *
                              std::uint64_t((std::max(height, 0) + CELL_HEIGHT - 1) / CELL_HEIGHT);
  int bits = 0;
  while (bits < 12 && (std::uint64_t{1} << bits) < cells) ++bits;
  return bits;
}
}  // namespace

void ThresholdBgrBandIntoCells(const std::uint8_t* pixels, std::size_t stride, int width, int rows, InkRule rule,
                               std::vector<CellBits>& cells) {
  const int cells_per_row = CellsPerRow(width);
  const bool outside_is_ink = IsInk(kInvalidColor, rule.threshold);
  if (width <= 0 || rows <= 0) {
    cells.assign(cells_per_row, outside_is_ink ? kAllInk : CellBits{});
    return;
  }
  const InkLimit ink = InkLimitOf(rule);
  const int full_cells = width / CELL_WIDTH;
  const int rest = width % CELL_WIDTH;
  cells.assign(cells_per_row, outside_is_ink ? RowsFrom(rows) : CellBits{});
  // A row's ink bits, cell by cell: the row is read once, eight pixels at a time.
  thread_local std::vector<std::uint8_t> row_bits;
  row_bits.resize(full_cells);
  for (int y = 0; y < rows; ++y) {
    const std::uint8_t* line = pixels + static_cast<std::size_t>(y) * stride;
    InkBitsOfBgrRow(line, full_cells, ink.limit, row_bits.data());
    for (int cell = 0; cell < full_cells; ++cell) {
      SetCellRow(cells[cell], y, static_cast<std::uint8_t>(row_bits[cell] ^ ink.flip));
    }
    // The last cell of a row always reaches past the right edge.
    const std::uint8_t* last = line + std::size_t{3} * full_cells * CELL_WIDTH;
    unsigned row = outside_is_ink ? 0xFFu << rest : 0u;
    for (int x = 0; x < rest; ++x) {
      row |= ((last[3 * x] + last[3 * x + 1] + last[3 * x + 2] < ink.limit) ^ (ink.flip & 1u)) << x;
    }
    SetCellRow(cells[full_cells], y, static_cast<std::uint8_t>(row));
  }
}

// What a conversion keeps between bands.
struct StreamingTextConversion::Walk {
  Walk(int width, int height, const GlyphMatcher& matcher, const ProgressCallback& on_progress)
      : builder(width, height, on_progress), codes(matcher, RecentSlotBits(width, height)) {}

  CellTextBuilder builder;
  RecentCellCodes codes;
  std::vector<ColorRef> band;        // up to 13 rows of the band being collected, as colors
  std::vector<std::uint8_t> bytes;   // or as blue, green, red bytes
  bool takes_bytes = false;          // rows come as bytes
  std::vector<CellBits> cells;
  int band_rows = 0;           // rows collected in `band` or `bytes`
  int rows_taken = 0;          // rows of the picture so far
};

StreamingTextConversion::StreamingTextConversion(int width, int height, InkRule rule, const GlyphMatcher& matcher,
                                                 ProgressCallback on_progress)
    : width_(width), height_(height), rule_(rule), on_progress_(std::move(on_progress)),
      walk_(std::make_unique<Walk>(width, height, matcher, on_progress_)) {}

StreamingTextConversion::~StreamingTextConversion() = default;

void StreamingTextConversion::TakeRows(int first_row, int rows, const ColorRef* pixels) {
  // Rows skipped over read as outside the picture.
  while (walk_->rows_taken < std::min(first_row, height_)) AppendRow(nullptr);
  for (int r = 0; r < rows && walk_->rows_taken < height_; ++r) {
    AppendRow(pixels + static_cast<std::size_t>(r) * std::max(width_, 0));
  }
}

void StreamingTextConversion::TakeBgrRows(int first_row, int rows, const std::uint8_t* pixels, std::size_t stride) {
  Walk& walk = *walk_;
  walk.takes_bytes = true;
  while (walk.rows_taken < std::min(first_row, height_)) AppendBgrRow(nullptr);
  int r = 0;
  while (r < rows && walk.rows_taken < height_) {
    if (walk.band_rows == 0 && rows - r >= CELL_HEIGHT && height_ - walk.rows_taken >= CELL_HEIGHT) {
      // A whole band where it lies: no copy.
      ThresholdBgrBandIntoCells(pixels + static_cast<std::size_t>(r) * stride, stride, std::max(width_, 0),
                                width_ > 0 ? CELL_HEIGHT : 0, rule_, walk.cells);
      walk.rows_taken += CELL_HEIGHT;
      r += CELL_HEIGHT;
      MatchBand();
    } else {
      AppendBgrRow(pixels + static_cast<std::size_t>(r) * stride);
      ++r;
    }
  }
}

void StreamingTextConversion::AppendRow(const ColorRef* row) {
  Walk& walk = *walk_;
  const std::size_t width = static_cast<std::size_t>(std::max(width_, 0));
  walk.band.resize(width * CELL_HEIGHT);
  ColorRef* target = walk.band.data() + static_cast<std::size_t>(walk.band_rows) * width;
  if (row) {
    std::copy(row, row + width, target);
  } else {
    // Read as outside the picture: kInvalidColor's sum under the plain rule,
    // black's under the inverted one.
    std::fill(target, target + width, rule_.invert ? kBlack : kInvalidColor);
  }
  ++walk.rows_taken;
  if (++walk.band_rows == CELL_HEIGHT) ConvertBand(CELL_HEIGHT);
}

void StreamingTextConversion::AppendBgrRow(const std::uint8_t* row) {
  Walk& walk = *walk_;
  const std::size_t row_bytes = std::size_t{3} * std::max(width_, 0);
  walk.bytes.resize(row_bytes * CELL_HEIGHT);
  std::uint8_t* target = walk.bytes.data() + walk.band_rows * row_bytes;
  if (row) {
    std::memcpy(target, row, row_bytes);
  } else {
    std::memset(target, rule_.invert ? 0x00 : 0xFF, row_bytes);  // outside the picture, as in AppendRow
  }
  ++walk.rows_taken;
  if (++walk.band_rows == CELL_HEIGHT) ConvertBand(CELL_HEIGHT);
}

void StreamingTextConversion::ConvertBand(int rows) {
  Walk& walk = *walk_;
  const int width = std::max(width_, 0);
  if (walk.takes_bytes) {
    walk.bytes.resize(std::size_t{3} * width * CELL_HEIGHT);
    ThresholdBgrBandIntoCells(walk.bytes.data(), std::size_t{3} * width, width, width_ > 0 ? rows : 0, rule_,
                              walk.cells);
  } else {
    walk.band.resize(static_cast<std::size_t>(width) * CELL_HEIGHT);
    ThresholdBandIntoCells(walk.band.data(), width, width_ > 0 ? rows : 0, rule_, walk.cells);
  }
  MatchBand();
}

void StreamingTextConversion::MatchBand() {
  Walk& walk = *walk_;
  for (const CellBits& cell : walk.cells) walk.builder.AddCell(walk.codes.Match(cell));
  walk.builder.EndRow();
  walk.band_rows = 0;
}

GlyphConversionResult StreamingTextConversion::Finish() {
  // Bands start at y0 = 0, 13, ... while y0 <= height: the last one holds the
  // rows left over, none at all when the height is a multiple of 13.
  if (height_ >= 0) {
    while (walk_->rows_taken < height_) {
      if (walk_->takes_bytes) {
        AppendBgrRow(nullptr);
      } else {
        AppendRow(nullptr);
      }
    }
    ConvertBand(walk_->band_rows);
  }
  return walk_->builder.Finish();
}
ConversionResult ConvertRowsToText(int width, int height, int threshold, const GlyphMatcher& matcher,
                                   const RowReader& read_rows, const ProgressCallback& on_progress) {
  StreamingTextConversion conversion(width, height, threshold, matcher, on_progress);
  std::vector<ColorRef> pixels;
  for (int y0 = 0; width > 0 && y0 < height; y0 += CELL_HEIGHT) {
    const int rows = std::min(CELL_HEIGHT, height - y0);
    read_rows(y0, rows, pixels);
    conversion.TakeRows(y0, rows, pixels.data());
  }
  GlyphConversionResult result = conversion.Finish();
  return {CodeText(result.glyphs), result.progress};
}
