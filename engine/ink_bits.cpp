#include "engine/ink_bits.h"

#include <cstdint>

#include "engine/processor_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define GW_X86 1
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace {

// For the byte shuffles of both SIMD ink finders: bytes 0..15 of a group of
// 8 pixels, then 16..23, lane i taking byte 3i + component (blue, green,
// red); -1 gives zero.
[[maybe_unused]] constexpr std::int8_t kGather[6][16] = {
    {0, -1, 3, -1, 6, -1, 9, -1, 12, -1, 15, -1, -1, -1, -1, -1},   // blue, low bytes
    {1, -1, 4, -1, 7, -1, 10, -1, 13, -1, -1, -1, -1, -1, -1, -1},  // green, low bytes
    {2, -1, 5, -1, 8, -1, 11, -1, 14, -1, -1, -1, -1, -1, -1, -1},  // red, low bytes
    {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, -1, 5, -1}, // blue, high bytes
    {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1, 3, -1, 6, -1},  // green, high bytes
    {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, -1, 4, -1, 7, -1},  // red, high bytes
};

// Unused where WebAssembly SIMD stands in for it.
[[maybe_unused]] void InkBitsPlain(const std::uint8_t* row, int groups, int limit, std::uint8_t* bits) {
  for (int g = 0; g < groups; ++g, row += 24) {
    unsigned byte = 0;
    for (int x = 0; x < 8; ++x) {
      const int sum = row[3 * x] + row[3 * x + 1] + row[3 * x + 2];
      byte |= static_cast<unsigned>(sum < limit) << x;
    }
    bits[g] = static_cast<std::uint8_t>(byte);
  }
}

#ifdef GW_X86
// Compiled for SSSE3 and called only when the processor has it: its byte
// shuffle gathers each component of 8 pixels into 16-bit lanes.
__attribute__((target("ssse3"))) void InkBitsSsse3(const std::uint8_t* row, int groups, int limit,
                                                   std::uint8_t* bits) {
  // Loaded here, not in a helper: only this function is compiled for SSSE3.
  __m128i gather[6];
  for (int i = 0; i < 6; ++i) gather[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kGather[i]));
  const __m128i blue_low = gather[0], green_low = gather[1], red_low = gather[2];
  const __m128i blue_high = gather[3], green_high = gather[4], red_high = gather[5];
  const __m128i limits = _mm_set1_epi16(static_cast<short>(limit));
  for (int g = 0; g < groups; ++g, row += 24) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
    const __m128i high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 16));
    const __m128i sums = _mm_add_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_shuffle_epi8(low, blue_low), _mm_shuffle_epi8(low, green_low)),
                      _mm_add_epi16(_mm_shuffle_epi8(low, red_low), _mm_shuffle_epi8(high, blue_high))),
        _mm_add_epi16(_mm_shuffle_epi8(high, green_high), _mm_shuffle_epi8(high, red_high)));
    const __m128i ink = _mm_cmplt_epi16(sums, limits);
    bits[g] = static_cast<std::uint8_t>(_mm_movemask_epi8(_mm_packs_epi16(ink, _mm_setzero_si128())));
  }
}
#endif

#ifdef __wasm_simd128__
// The same gathering with WebAssembly's byte swizzle, whose lanes past 15
// (the -1s) come out zero as the SSSE3 shuffle's do; every browser that
// runs the page has it.
void InkBitsSimd128(const std::uint8_t* row, int groups, int limit, std::uint8_t* bits) {
  const auto gather = [](int i) { return wasm_v128_load(kGather[i]); };
  const v128_t blue_low = gather(0), green_low = gather(1), red_low = gather(2);
  const v128_t blue_high = gather(3), green_high = gather(4), red_high = gather(5);
  const v128_t limits = wasm_i16x8_splat(static_cast<short>(limit));
  for (int g = 0; g < groups; ++g, row += 24) {
    const v128_t low = wasm_v128_load(row);
    const v128_t high = wasm_v128_load64_zero(row + 16);
    const v128_t sums = wasm_i16x8_add(
        wasm_i16x8_add(wasm_i16x8_add(wasm_i8x16_swizzle(low, blue_low), wasm_i8x16_swizzle(low, green_low)),
                       wasm_i16x8_add(wasm_i8x16_swizzle(low, red_low), wasm_i8x16_swizzle(high, blue_high))),
        wasm_i16x8_add(wasm_i8x16_swizzle(high, green_high), wasm_i8x16_swizzle(high, red_high)));
    bits[g] = static_cast<std::uint8_t>(wasm_i16x8_bitmask(wasm_i16x8_lt(sums, limits)));
  }
}
#endif

using InkBitsFunction = void (*)(const std::uint8_t*, int, int, std::uint8_t*);

InkBitsFunction FastestInkBits() {
#if defined(GW_X86)
  if (TheProcessorFeatures().ssse3) return InkBitsSsse3;
  return InkBitsPlain;
#elif defined(__wasm_simd128__)
  return InkBitsSimd128;
#else
  return InkBitsPlain;
#endif
}

}  // namespace

void InkBitsOfBgrRow(const std::uint8_t* row, int groups, int limit, std::uint8_t* bits) {
  static const InkBitsFunction ink_bits = FastestInkBits();
  ink_bits(row, groups, limit, bits);
}
