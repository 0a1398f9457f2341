/*
 * Turns PNG or JPEG bytes in memory into pixels. Registration has to come first, so the search has
 * decoders to find. A successful search leaves a current decoder, which is then run or abandoned.
 */
#include "web/picture_file_web.h"

#include <cstdio>

#include "imaging/decoder_registry.h"
#include "imaging/file_handle.h"
#include "imaging/jpeg_decoder.h"
#include "imaging/png_decoder.h"

void RegisterFileDecoders() {
  RegisterJpegDecoder();
  RegisterPngDecoder();
}

std::optional<DecodedFile> DecodePictureFile(std::vector<std::uint8_t>& bytes, const DecodeReduction& reduction) {
  if (bytes.empty()) return std::nullopt;
  // The decoders read a stream: the bytes, as one.
  FileHandle stream(fmemopen(bytes.data(), bytes.size(), "rb"));
  // Only a decoder that can decode smaller asks for the divisor.
  bool scales = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  unsigned divisor = 1;
  // Runs inside the search below, so the captured locals are settled before they are read.
  const DecodeReduction asked = [&](std::uint32_t full_width, std::uint32_t full_height) {
    scales = true;
    width = full_width;
    height = full_height;
    divisor = reduction(full_width, full_height);
    return divisor;
  };
  if (!FindImageDecoderIn(std::move(stream), asked)) return std::nullopt;
  const ImageDecoder* decoder = CurrentImageDecoder();
  std::optional<PixelBuffer> pixels = PixelBuffer::Allocate(decoder->DecodedWidth(), decoder->DecodedHeight());
  if (!pixels) {
    // The search succeeded, so the decoder is still current and must be let go.
    AbandonImageDecoder();
    return std::nullopt;
  }
  if (!RunImageDecoderInBands(RowBand{pixels->data(), pixels->stride(), pixels->height(), {}})) return std::nullopt;
  // Braced initializers evaluate left to right: the sizes are read before the move.
  if (!scales) return DecodedFile{pixels->width(), pixels->height(), false, 1, std::move(*pixels)};
  // A 4000 by 3000 picture at divisor 4 reports 4000 by 3000, though its pixels are 1000 by 750.
  return DecodedFile{width, height, true, divisor, std::move(*pixels)};
}
