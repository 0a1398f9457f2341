#pragma once
// The walk over a picture's cells that turns it into text: one glyph per
// cell (a code of the glyph mask table, or an entry of a glyph list), each
// row of cells ending in CR LF. Portable; the picture comes in through a
// reader, progress goes out through a callback.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/black_white.h"
#include "engine/conversion_progress.h"
#include "engine/glyph_mask_table.h"
#include "engine/glyph_matcher.h"
#include "imaging/color.h"

// Cells start at x0 = 0, 8, ... while x0 <= width and y0 = 0, 13, ... while
// y0 <= height, so a width that is a multiple of 8 (a height that is a
// multiple of 13) gets one more cell (row) lying wholly outside the picture.
constexpr int CellsPerRow(int width) { return width < 0 ? 0 : width / CELL_WIDTH + 1; }
constexpr int CellRows(int height) { return height < 0 ? 0 : height / CELL_HEIGHT + 1; }
constexpr std::size_t ConvertedTextLength(int width, int height) {
  return CellsPerRow(width) == 0 ? 0
                                 : static_cast<std::size_t>(CellRows(height)) * (CellsPerRow(width) + 2);
}

// Called at every count with IsProgressUpdateCount (5, 25, 45, ...).
using ProgressCallback = std::function<void(const ConversionProgress&)>;

struct ConversionResult {
  std::string text;             // no size limit: any picture that loads converts completely
  ConversionProgress progress;  // final count and total, for the last update
};

// The same with the matcher's entries, for glyph lists beyond one byte.
struct GlyphConversionResult {
  GlyphText glyphs;
  ConversionProgress progress;
};

// Fills `pixels` with rows [y0, y0 + rows) of the picture, `width` pixels per
// row, top row first. Only rows inside the picture are asked for.
using RowReader = std::function<void(int y0, int rows, std::vector<ColorRef>& pixels)>;

// One band of rows [y0, y0 + rows) of a picture `width` pixels wide, rows
// < 13 when the band is cut by the picture's bottom edge: the bit sets of its
// CellsPerRow(width) cells by the ink rule, pixels outside the picture
// included.
void ThresholdBandIntoCells(const ColorRef* pixels, int width, int rows, InkRule rule, std::vector<CellBits>& cells);
// The same for a band of blue, green, red bytes, `stride` bytes from row to row.
void ThresholdBgrBandIntoCells(const std::uint8_t* pixels, std::size_t stride, int width, int rows, InkRule rule,
                               std::vector<CellBits>& cells);

// The cell walk fed with a picture's rows as they come, top to bottom, in
// bands of any height: each band of 13 rows is thresholded into the cells'
// bit sets and matched on bits as soon as it is complete. One conversion
// takes its rows either as colors or as bytes, not both.
class StreamingTextConversion {
 public:
  StreamingTextConversion(int width, int height, InkRule rule, const GlyphMatcher& matcher,
                          ProgressCallback on_progress = {});
  StreamingTextConversion(const StreamingTextConversion&) = delete;
  StreamingTextConversion& operator=(const StreamingTextConversion&) = delete;
  ~StreamingTextConversion();

  // Rows [first_row, first_row + rows), `width` colors each, in order.
  void TakeRows(int first_row, int rows, const ColorRef* pixels);
  // The same as blue, green, red bytes, `stride` bytes from row to row (a
  // decoder's band): whole bands of 13 rows are thresholded where they lie.
  void TakeBgrRows(int first_row, int rows, const std::uint8_t* pixels, std::size_t stride);
  // The text; rows never taken read as outside the picture.
  GlyphConversionResult Finish();

 private:
  void AppendRow(const ColorRef* row);
  void AppendBgrRow(const std::uint8_t* row);
  void ConvertBand(int rows);
  void MatchBand();

  int width_;
  int height_;
  InkRule rule_;
  ProgressCallback on_progress_;
  struct Walk;
  std::unique_ptr<Walk> walk_;
};

// The fast path: reads the picture one band of 13 rows at a time, thresholds
// each band into the cells' bit sets in one pass, and matches on bits. The
// matcher chooses codes of the glyph mask table: one byte a cell.
ConversionResult ConvertRowsToText(int width, int height, int threshold, const GlyphMatcher& matcher,
                                   const RowReader& read_rows, const ProgressCallback& on_progress);
