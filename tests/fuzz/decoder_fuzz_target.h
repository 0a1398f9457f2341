#pragma once
// One libFuzzer input through one decoder, the way the image loader runs a
// load: probe, then the rows through a small band (or, for a picture too
// large, give the load up). The input reaches the decoder as a C stream over
// the bytes in memory.
#include <cstddef>
#include <cstdint>

#include "imaging/image_decoder.h"

// Pictures the loader takes may be far larger; a fuzzer learns nothing more
// from decoding millions of pixels, it only slows down. Larger ones go the way
// of a picture too large to load.
inline constexpr std::uint64_t kMaxFuzzPixels = std::uint64_t{1} << 18;

// Decodes `data` with `decoder` and traps when the decoder wrote where it must
// not (past the band, or the bytes after a row's pixels) or delivered rows out
// of order.
void FuzzOneDecode(const ImageDecoder& decoder, const std::uint8_t* data, std::size_t size);
