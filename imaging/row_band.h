#pragma once
// A few rows of a picture that a decoder fills and hands on, so that a large
// picture is never held whole a second time while it becomes a bitmap.
#include <cstddef>
#include <cstdint>
#include <functional>

struct RowBand {
  // `height` rows of blue, green, red, `stride` bytes apart. Picture row y
  // goes to band row y mod height.
  std::uint8_t* rows = nullptr;
  std::size_t stride = 0;
  std::uint32_t height = 0;
  // Takes the band's first `count` rows as picture rows first_row onward. Empty
  // when the band holds the whole picture and the rows stay where they are.
  std::function<void(std::uint32_t first_row, std::uint32_t count)> deliver;
};

inline std::uint8_t* BandRow(const RowBand& band, std::uint32_t y) {
  return band.rows + static_cast<std::size_t>(y % band.height) * band.stride;
}

// After the picture's first `done` rows are complete: delivers the band once
// its last row is.
inline void CompleteBandRow(const RowBand& band, std::uint32_t done) {
  if (band.deliver && done % band.height == 0) band.deliver(done - band.height, band.height);
}

// Decoding has ended (at the last row, or early on damage) with `done` rows
// complete: delivers those of an unfinished band.
inline void FinishRowBand(const RowBand& band, std::uint32_t done) {
  const std::uint32_t pending = done % band.height;
  if (band.deliver && pending != 0) band.deliver(done - pending, pending);
}
