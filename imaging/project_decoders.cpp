/*
 * Each call resets the decoder registry before registering JPEG, then PNG, anew.
 */
#include "imaging/project_decoders.h"

#include "imaging/decoder_registry.h"
#include "imaging/jpeg_decoder.h"
#include "imaging/png_decoder.h"

void RegisterProjectDecoders() {
  ResetImageDecoders();
  RegisterJpegDecoder();
  RegisterPngDecoder();
}
