#pragma once
// A picture already decoded into memory, read as a decoder's rows are: the
// browser page converts the picture it holds so, and the benchmark times the
// native conversion of the same pixels without their decoding.
#include <functional>

#include "imaging/picture_source.h"
#include "imaging/pixel_buffer.h"

class HeldPictureSource : public PictureSource {
 public:
  // Told (rows read, rows) after each band.
  using Progress = std::function<void(int rows_read, int rows)>;

  explicit HeldPictureSource(const PixelBuffer& pixels, Progress progress = {})
      : pixels_(pixels), progress_(std::move(progress)) {}
  int width() const override { return static_cast<int>(pixels_.width()); }
  int height() const override { return static_cast<int>(pixels_.height()); }
  bool HasBgrRows() const override { return true; }
  bool ReadBgrRows(const BgrRowsTaker& take) override;
  bool ReadRows(const RowsTaker& take) override;

 private:
  const PixelBuffer& pixels_;
  Progress progress_;
};
