#pragma once
// How much smaller than its full size a picture may be decoded, chosen from
// its full size. Only JPEG can do it (its inverse DCT scales by 1/2, 1/4 and
// 1/8 at a fraction of the cost of a full decode); other decoders ignore it.
#include <cstdint>
#include <functional>

// Returns the divisor for a picture of width x height: 1, 2, 4 or 8. Empty:
// always the full size.
using DecodeReduction = std::function<unsigned(std::uint32_t width, std::uint32_t height)>;

// A side decoded at 1 / divisor: libjpeg rounds it up.
constexpr std::int64_t ReducedSide(std::uint32_t side, unsigned divisor) {
  return (std::int64_t{side} + divisor - 1) / divisor;
}

// The largest divisor (8, 4 or 2) at which a width x height picture still
// decodes to at least min_width x min_height; 1 when none does.
constexpr unsigned LargestDivisorKeeping(std::uint32_t width, std::uint32_t height, std::int64_t min_width,
                                         std::int64_t min_height) {
  for (const unsigned divisor : {8u, 4u, 2u}) {
    if (ReducedSide(width, divisor) >= min_width && ReducedSide(height, divisor) >= min_height) return divisor;
  }
  return 1;
}
