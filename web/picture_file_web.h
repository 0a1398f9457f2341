#pragma once
// A PNG or JPEG file the page was given, decoded from its bytes by the
// console program's own decoders, at a reduced size when the decoder can
// (JPEG, as the console program's pipeline asks for it).
#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/decode_reduction.h"
#include "imaging/pixel_buffer.h"

struct DecodedFile {
  std::uint32_t width = 0;  // the picture's full size
  std::uint32_t height = 0;
  bool scales = false;      // its decoder decodes at 1/2, 1/4 or 1/8
  unsigned divisor = 1;     // what `pixels` was decoded at
  PixelBuffer pixels;       // blue, green, red rows; rows damaged data never reached are white
};

// Registers the decoders, JPEG first, as the console program does.
void RegisterFileDecoders();

// The file decoded at 1 / the divisor `reduction` gives for its full size,
// where its decoder scales; nothing when no decoder takes it (damaged, not
// PNG or JPEG, too large) or memory for its pixels cannot be had.
std::optional<DecodedFile> DecodePictureFile(std::vector<std::uint8_t>& bytes, const DecodeReduction& reduction);
