// libFuzzer target: the JPEG decoder.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <csetjmp>

#include <jpeglib.h>

#include "imaging/decoder_registry.h"
#include "imaging/jpeg_decoder.h"
#include "tests/fuzz/decoder_fuzz_target.h"

namespace {

struct QuietErrors {
  jpeg_error_mgr pub;  // first, so libjpeg's pointer to it is a pointer to the whole
  std::jmp_buf recovery;
};

[[noreturn]] void JumpBack(j_common_ptr common) { std::longjmp(reinterpret_cast<QuietErrors*>(common->err)->recovery, 1); }
void Discard(j_common_ptr) {}

// False for a file whose frame declares more than kMaxFuzzPixels. The decoder
// starts decompressing in its probe, and for a progressive file that means
// clearing whole-image coefficient arrays (up to 512 MiB): a few such inputs
// would take most of the fuzzer's time on one path that the unit tests cover.
bool DeclaresFuzzableSize(const std::uint8_t* data, std::size_t size) {
  jpeg_decompress_struct decompressor{};
  QuietErrors errors{};
  decompressor.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = JumpBack;
  errors.pub.output_message = Discard;
  bool fuzzable = true;  // a header libjpeg refuses is the decoder's to refuse
  if (!setjmp(errors.recovery)) {
    jpeg_create_decompress(&decompressor);
    jpeg_mem_src(&decompressor, data, static_cast<unsigned long>(size));
    jpeg_read_header(&decompressor, TRUE);
    fuzzable = std::uint64_t{decompressor.image_width} * decompressor.image_height <= kMaxFuzzPixels;
  }
  jpeg_destroy_decompress(&decompressor);
  return fuzzable;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ImageDecoder& decoder = [] {
    RegisterJpegDecoder();
    return *RegisteredImageDecoder(0);
  }();
  if (size > 0 && DeclaresFuzzableSize(data, size)) FuzzOneDecode(decoder, data, size);
  return 0;
}
