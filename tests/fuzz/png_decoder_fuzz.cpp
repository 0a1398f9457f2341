// libFuzzer target: the PNG decoder.
#include <cstddef>
#include <cstdint>

#include "imaging/decoder_registry.h"
#include "imaging/png_decoder.h"
#include "tests/fuzz/decoder_fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Runs on the first input only, so the decoder is registered once per process and entry 0 stays
  // the same for later inputs.
  static const ImageDecoder& decoder = [] {
    RegisterPngDecoder();
    return *RegisteredImageDecoder(0);
  }();
  FuzzOneDecode(decoder, data, size);
  return 0;
}
