#include "imaging/held_picture_source.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// Eight rows of cells at a time: the progress moves often enough, the takers
// get rows in few calls.
constexpr int kBandRows = 8 * 13;

}  // namespace

bool HeldPictureSource::ReadBgrRows(const BgrRowsTaker& take) {
  for (int y = 0; y < height(); y += kBandRows) {
    const int rows = std::min(kBandRows, height() - y);
    take(y, rows, pixels_.data() + static_cast<std::size_t>(y) * pixels_.stride(), pixels_.stride());
    if (progress_) progress_(y + rows, height());
  }
  return true;
}

bool HeldPictureSource::ReadRows(const RowsTaker& take) {
  std::vector<ColorRef> colors(static_cast<std::size_t>(width()) * kBandRows);
  return ReadBgrRows([&](int first_row, int rows, const std::uint8_t* pixels, std::size_t stride) {
    BgrRowsToColors(pixels, stride, pixels_.width(), rows, colors.data());
    take(first_row, rows, colors.data());
  });
}
