#include "tests/fuzz/decoder_fuzz_target.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "imaging/pixel_buffer.h"
#include "imaging/file_handle.h"

namespace {

bool OnlyUntouched(const std::uint8_t* begin, const std::uint8_t* end) {
  return std::all_of(begin, end, [](std::uint8_t byte) { return byte == kUndecodedByte; });
}

}  // namespace

void FuzzOneDecode(const ImageDecoder& decoder, const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;  // fmemopen needs at least one byte; an empty file is probed by no one
  FileHandle file(fmemopen(const_cast<std::uint8_t*>(data), size, "rb"));
  if (!file || !decoder.ProbeFile(file.get(), {})) return;
  const std::uint32_t width = decoder.DecodedWidth();
  const std::uint32_t height = decoder.DecodedHeight();
  if (!PixelBufferSize(width, height, kMaxFuzzPixels)) {
    decoder.ReleaseState();
    return;
  }
  // A band of 1 to 7 rows, exactly as large as it must be so that the
  // sanitizer sees a write past it.
  const std::uint32_t band_height = 1 + size % 7;
  const std::size_t stride = PixelBufferStride(width);
  const std::size_t row_bytes = std::size_t{3} * width;
  std::vector<std::uint8_t> band_rows(stride * band_height, kUndecodedByte);
  std::uint32_t next_row = 0;
  const RowBand band{band_rows.data(), stride, band_height, [&](std::uint32_t first_row, std::uint32_t count) {
                       if (first_row != next_row || count == 0 || count > band_height || count > height - first_row) {
                         __builtin_trap();
                       }
                       for (std::uint32_t r = 0; r < band_height; ++r) {
                         const std::uint8_t* row = band_rows.data() + r * stride;
                         if (!OnlyUntouched(row + row_bytes, row + stride)) __builtin_trap();
                       }
                       next_row += count;
                     }};
  decoder.DecodeRowBands(band);
}
