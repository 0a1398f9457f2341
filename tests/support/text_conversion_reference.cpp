/*
 * Thresholds the pixels of each cell into an ink mask, matches it to a glyph and feeds the codes
 * row by row to a CellTextBuilder, which supplies the glyphs and the progress.
 */
#include "tests/support/text_conversion_reference.h"

#include "engine/cell_text_builder.h"
#include "tests/support/glyph_matcher_reference.h"

ConversionResult ConvertPixelsToText(int width, int height, int threshold, const GlyphMaskTable& table,
                                     const PixelReader& read_pixel, const ProgressCallback& on_progress) {
  CellTextBuilder builder(width, height, on_progress);
  CellMask cell{};
  // With <=, a height that is an exact multiple of CELL_HEIGHT still gets one more row, wholly
  // outside the picture; widths behave alike.
  for (int y0 = 0; y0 <= height; y0 += CELL_HEIGHT) {
    for (int x0 = 0; x0 <= width; x0 += CELL_WIDTH) {
      for (int j = 0; j < CELL_PIXELS; ++j) {
        cell[j] = IsInk(read_pixel(x0 + j % CELL_WIDTH, y0 + j / CELL_WIDTH), threshold) ? 1 : 0;
      }
      builder.AddCell(MatchCellBytes(table, cell));
    }
    builder.EndRow();
  }
  GlyphConversionResult result = builder.Finish();
  return {CodeText(result.glyphs), result.progress};
}
