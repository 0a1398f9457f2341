#pragma once
// The text a cell walk produces: one glyph entry per cell, CR LF after each
// row of cells, with the progress count. Shared by every way of walking the cells.
#include <cstdint>
#include <string>
#include <utility>

#include "engine/conversion_progress.h"
#include "engine/text_conversion.h"

// Appends cell codes and line ends, counts cells and reports progress.
class CellTextBuilder {
 public:
  CellTextBuilder(int width, int height, const ProgressCallback& on_progress) : on_progress_(on_progress) {
    text_.reserve(ConvertedTextLength(width, height));
    progress_.total = EstimatedCellTotal(width, height);
  }

  void AddCell(GlyphIndex glyph) {
    text_.push_back(static_cast<char16_t>(glyph));
    ++progress_.count;
    if (IsProgressUpdateCount(progress_.count) && on_progress_) on_progress_(progress_);
  }

  void EndRow() { text_.append(u"\r\n"); }

  GlyphConversionResult Finish() { return {std::move(text_), progress_}; }

 private:
  const ProgressCallback& on_progress_;
  GlyphText text_;
  ConversionProgress progress_;
};
