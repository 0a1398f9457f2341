#pragma once
// One libFuzzer input through one decoder, the way the image loader runs a
// load: probe, pixel buffer, DecodeRows (or, without a buffer, give the load
// up). The input reaches the decoder as a C stream over the bytes in memory.
#include <cstddef>
#include <cstdint>

#include "imaging/image_decoder.h"

// Pictures the loader takes may be far larger; a fuzzer learns nothing more
// from decoding millions of pixels, it only slows down. Larger ones go the way
// of a buffer that cannot be had.
inline constexpr std::uint64_t kMaxFuzzPixels = std::uint64_t{1} << 18;

// Decodes `data` with `decoder` and traps when the decoder wrote where it must
// not: the bytes after each row's pixels and the spare row after the last.
void FuzzOneDecode(const ImageDecoder& decoder, const std::uint8_t* data, std::size_t size);
