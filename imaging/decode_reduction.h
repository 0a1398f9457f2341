#pragma once
// How much smaller than its full size a picture may be decoded, chosen from
// its full size. Only JPEG can do it (its inverse DCT scales by 1/2, 1/4 and
// 1/8 at a fraction of the cost of a full decode); other decoders ignore it.
#include <cstdint>
#include <functional>

// Returns the divisor for a picture of width x height: 1, 2, 4 or 8. Empty:
// always the full size.
using DecodeReduction = std::function<unsigned(std::uint32_t width, std::uint32_t height)>;
