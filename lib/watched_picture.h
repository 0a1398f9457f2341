#pragma once
// A picture read through a progress callback that may stop it: after each
// band of rows the callback hears how far the reading is; once it asks to
// stop, no more rows reach the conversion and the reading fails. A decoder
// still runs to the end of its file, without the conversion's work.
#include <cstdint>

#include "imaging/picture_source.h"
#include "lib/glyphwright.h"

class WatchedPicture : public PictureSource {
 public:
  WatchedPicture(PictureSource& picture, gw_progress_fn progress, void* user)
      : picture_(picture), progress_(progress), user_(user) {}
  int width() const override { return picture_.width(); }
  int height() const override { return picture_.height(); }
  bool HasBgrRows() const override { return picture_.HasBgrRows(); }

  bool ReadRows(const RowsTaker& take) override {
    const bool read = picture_.ReadRows([&](int first_row, int rows, const ColorRef* pixels) {
      if (GoOn(first_row + rows)) take(first_row, rows, pixels);
    });
    return read && !cancelled_;
  }

  bool ReadBgrRows(const BgrRowsTaker& take) override {
    const bool read =
        picture_.ReadBgrRows([&](int first_row, int rows, const std::uint8_t* pixels, std::size_t stride) {
          if (GoOn(first_row + rows)) take(first_row, rows, pixels, stride);
        });
    return read && !cancelled_;
  }

  bool cancelled() const { return cancelled_; }

 private:
  bool GoOn(int rows_read) {
    if (cancelled_) return false;
    if (progress_ && progress_(user_, rows_read, height()) != 0) cancelled_ = true;
    return !cancelled_;
  }

  PictureSource& picture_;
  gw_progress_fn progress_;
  void* user_;
  bool cancelled_ = false;
};
