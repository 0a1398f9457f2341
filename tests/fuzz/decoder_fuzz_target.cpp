#include "tests/fuzz/decoder_fuzz_target.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "imaging/pixel_buffer.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool OnlyUntouched(const std::uint8_t* begin, const std::uint8_t* end) {
  return std::all_of(begin, end, [](std::uint8_t byte) { return byte == kUndecodedByte; });
}

}  // namespace

void FuzzOneDecode(const ImageDecoder& decoder, const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;  // fmemopen needs at least one byte; an empty file is probed by no one
  std::unique_ptr<std::FILE, FileCloser> file(fmemopen(const_cast<std::uint8_t*>(data), size, "rb"));
  if (!file || !decoder.ProbeFile(file.get())) return;
  std::optional<PixelBuffer> pixels =
      PixelBuffer::Allocate(decoder.DecodedWidth(), decoder.DecodedHeight(), kMaxFuzzPixels);
  if (!pixels) {
    decoder.ReleaseState();
    return;
  }
  decoder.DecodeRows(pixels->data(), pixels->stride());
  const std::size_t row_bytes = std::size_t{3} * pixels->width();
  for (std::uint32_t y = 0; y <= pixels->height(); ++y) {
    const std::uint8_t* row = pixels->data() + y * pixels->stride();
    const std::uint8_t* padding = y == pixels->height() ? row : row + row_bytes;
    if (!OnlyUntouched(padding, row + pixels->stride())) __builtin_trap();
  }
}
