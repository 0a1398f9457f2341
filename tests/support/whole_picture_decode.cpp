/*
 * Fills the caller's buffer, which must hold all rows at stride, in one decoder call.
 */
#include "tests/support/whole_picture_decode.h"

#include "imaging/decoder_registry.h"

void RunImageDecoder(std::uint8_t* buffer, std::size_t stride) {
  if (const ImageDecoder* decoder = CurrentImageDecoder()) decoder->DecodeRows(buffer, stride);
  EndImageDecoderLoad();
}
