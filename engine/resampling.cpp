// The resampling library (stb_image_resize, compiled into this file) works
// out its filters for every call: across the picture once per call, and the
// normalising of a shrinking filter takes time in proportion to the product
// of the two sides. Called once per band, that was most of a resize. Here the
// library's own steps run from state kept for the whole picture: its filter
// across is worked out once, each source row is read and filtered across
// once, and each band of target rows gets its filter down and its pass down
// exactly as one library call over the band's source rows makes them, so
// every byte stays what those calls give. Where a step is done here instead
// of by the library (bytes to floats, the sums across and down, the rounding
// back to bytes, the normalising), it does the same float operations in the
// same order, four floats at a time, or eight (sixteen for bytes to floats)
// where the processor can.
#include "engine/resampling.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "engine/glyph_mask_table.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Eight floats at a time where the processor has AVX2 (sixteen with AVX-512),
// chosen at run time. x86-64 Linux only: the Windows builds keep to SSE2,
// since MinGW's GCC does not align the stack for the 32-byte registers such
// code spills.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__)
#define GW_RESAMPLING_AVX2 1
#include <immintrin.h>
#endif

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include "stb_image_resize.h"

namespace {

constexpr int kChannels = 3;

stbir_filter LibraryFilterFor(int source_side, int target_side) {
  return target_side <= source_side ? STBIR_FILTER_BOX : STBIR_FILTER_CATMULLROM;
}

// round(side * numerator / denominator), halves up, at least 1, within int.
int ScaledSide(int side, std::int64_t numerator, std::int64_t denominator) {
  // side < 2^31 and numerator < 2^19 (13 * 32767), so the products fit.
  const std::int64_t scaled = (2 * std::int64_t{side} * numerator + denominator) / (2 * denominator);
  return static_cast<int>(std::clamp<std::int64_t>(scaled, 1, std::numeric_limits<int>::max()));
}

void CheckSides(int source_width, int source_height, int target_width, int target_height) {
  if (source_width < 1 || source_height < 1 || target_width < 1 || target_height < 1) {
    throw std::invalid_argument("a picture to resize needs sides of at least 1");
  }
}

// A byte as the library reads it in linear space: byte / 255, a float.
constexpr std::array<float, 256> kByteAsFloat = [] {
  std::array<float, 256> values{};
  for (int i = 0; i < 256; ++i) values[i] = static_cast<float>(i) / 255.0f;
  return values;
}();

// bytes[i] / 255 for `count` bytes; a division, not a multiplication by the
// reciprocal, which would round some differently.
void BytesToFloatsSse2(const std::uint8_t* bytes, std::size_t count, float* out) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128 most = _mm_set1_ps(255.0f);
  for (; i + 16 <= count; i += 16) {
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i low = _mm_unpacklo_epi8(sixteen, zero);
    const __m128i high = _mm_unpackhi_epi8(sixteen, zero);
    _mm_storeu_ps(out + i, _mm_div_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(low, zero)), most));
    _mm_storeu_ps(out + i + 4, _mm_div_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(low, zero)), most));
    _mm_storeu_ps(out + i + 8, _mm_div_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(high, zero)), most));
    _mm_storeu_ps(out + i + 12, _mm_div_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(high, zero)), most));
  }
#endif
  for (; i < count; ++i) out[i] = kByteAsFloat[bytes[i]];
}

// The library's encoding of a linear float as a byte: (int)(saturate(f) *
// 255.0f + 0.5), the sum in double. For a product p in [0, 255] that is
// floor(p + 0.5): its whole part, plus one when the part after the point is
// at least a half (both exact in float).
std::uint8_t EncodeByte(float value) {
  const float product = std::clamp(value, 0.0f, 1.0f) * 255.0f;
  const int whole = static_cast<int>(product);
  return static_cast<std::uint8_t>(whole + (product - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}

#if defined(__SSE2__)
__m128i EncodeFour(__m128 values) {
  const __m128 product =
      _mm_mul_ps(_mm_min_ps(_mm_max_ps(values, _mm_setzero_ps()), _mm_set1_ps(1.0f)), _mm_set1_ps(255.0f));
  const __m128i whole = _mm_cvttps_epi32(product);
  const __m128 at_least_half = _mm_cmpge_ps(_mm_sub_ps(product, _mm_cvtepi32_ps(whole)), _mm_set1_ps(0.5f));
  // The comparison's all-ones lanes are -1: subtracting them adds one.
  return _mm_sub_epi32(whole, _mm_castps_si128(at_least_half));
}
#endif

void EncodeRowSse2(const float* values, std::size_t count, std::uint8_t* out) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= count; i += 16) {
    const __m128i low = _mm_packs_epi32(EncodeFour(_mm_loadu_ps(values + i)), EncodeFour(_mm_loadu_ps(values + i + 4)));
    const __m128i high =
        _mm_packs_epi32(EncodeFour(_mm_loadu_ps(values + i + 8)), EncodeFour(_mm_loadu_ps(values + i + 12)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
  }
#endif
  for (; i < count; ++i) out[i] = EncodeByte(values[i]);
}

#if defined(__SSE2__)
// into[i] += row[i] * weight: the library's pass down, element by element.
void AddWeightedRowSse2(float* into, const float* row, float weight, std::size_t count) {
  std::size_t i = 0;
  const __m128 weights = _mm_set1_ps(weight);
  for (; i + 4 <= count; i += 4) {
    _mm_storeu_ps(into + i, _mm_add_ps(_mm_loadu_ps(into + i), _mm_mul_ps(_mm_loadu_ps(row + i), weights)));
  }
  for (; i < count; ++i) into[i] += row[i] * weight;
}

// into[i] = row[i] * weight: the same into a row of zeros, whose first sums
// are the products themselves (none is below +0: the box filter's weights
// and the components never are).
void StoreWeightedRowSse2(float* into, const float* row, float weight, std::size_t count) {
  std::size_t i = 0;
  const __m128 weights = _mm_set1_ps(weight);
  for (; i + 4 <= count; i += 4) _mm_storeu_ps(into + i, _mm_mul_ps(_mm_loadu_ps(row + i), weights));
  for (; i < count; ++i) into[i] = row[i] * weight;
}
#endif

// The same steps eight floats at a time: the same operations on each float
// (never fused: the file is compiled without contraction, and AVX2 alone
// brings no fused multiply-add), the rest left to the four-float steps.
#if defined(GW_RESAMPLING_AVX2)
__attribute__((target("avx2"))) void BytesToFloatsAvx2(const std::uint8_t* bytes, std::size_t count, float* out) {
  std::size_t i = 0;
  const __m256 most = _mm256_set1_ps(255.0f);
  for (; i + 8 <= count; i += 8) {
    const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + i));
    _mm256_storeu_ps(out + i, _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(eight)), most));
  }
  BytesToFloatsSse2(bytes + i, count - i, out + i);
}

__attribute__((target("avx2"))) __m256i EncodeEight(__m256 values) {
  const __m256 product = _mm256_mul_ps(_mm256_min_ps(_mm256_max_ps(values, _mm256_setzero_ps()), _mm256_set1_ps(1.0f)),
                                       _mm256_set1_ps(255.0f));
  const __m256i whole = _mm256_cvttps_epi32(product);
  const __m256 at_least_half =
      _mm256_cmp_ps(_mm256_sub_ps(product, _mm256_cvtepi32_ps(whole)), _mm256_set1_ps(0.5f), _CMP_GE_OQ);
  return _mm256_sub_epi32(whole, _mm256_castps_si256(at_least_half));
}

__attribute__((target("avx2"))) void EncodeRowAvx2(const float* values, std::size_t count, std::uint8_t* out) {
  std::size_t i = 0;
  // The packs work within each half of the register: the last step puts the
  // four groups of four back in order.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  for (; i + 32 <= count; i += 32) {
    const __m256i low = _mm256_packs_epi32(EncodeEight(_mm256_loadu_ps(values + i)),
                                           EncodeEight(_mm256_loadu_ps(values + i + 8)));
    const __m256i high = _mm256_packs_epi32(EncodeEight(_mm256_loadu_ps(values + i + 16)),
                                            EncodeEight(_mm256_loadu_ps(values + i + 24)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_permutevar8x32_epi32(_mm256_packus_epi16(low, high), order));
  }
  for (; i + 8 <= count; i += 8) {
    const __m256i eight = EncodeEight(_mm256_loadu_ps(values + i));
    const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(eight), _mm256_extracti128_si256(eight, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words, words));
  }
  EncodeRowSse2(values + i, count - i, out + i);
}

__attribute__((target("avx2"))) void AddWeightedRowAvx2(float* into, const float* row, float weight,
                                                        std::size_t count) {
  std::size_t i = 0;
  const __m256 weights = _mm256_set1_ps(weight);
  for (; i + 8 <= count; i += 8) {
    _mm256_storeu_ps(into + i,
                     _mm256_add_ps(_mm256_loadu_ps(into + i), _mm256_mul_ps(_mm256_loadu_ps(row + i), weights)));
  }
  AddWeightedRowSse2(into + i, row + i, weight, count - i);
}

__attribute__((target("avx2"))) void StoreWeightedRowAvx2(float* into, const float* row, float weight,
                                                          std::size_t count) {
  std::size_t i = 0;
  const __m256 weights = _mm256_set1_ps(weight);
  for (; i + 8 <= count; i += 8) _mm256_storeu_ps(into + i, _mm256_mul_ps(_mm256_loadu_ps(row + i), weights));
  StoreWeightedRowSse2(into + i, row + i, weight, count - i);
}

// Bytes to floats is the one step with a sixteen-float form: its divisions
// take half the time of the eight-float ones on processors with full-width
// AVX-512 division.
__attribute__((target("avx512f"))) void BytesToFloatsAvx512(const std::uint8_t* bytes, std::size_t count,
                                                           float* out) {
  std::size_t i = 0;
  const __m512 most = _mm512_set1_ps(255.0f);
  for (; i + 16 <= count; i += 16) {
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    // The zero-masked forms with every lane kept: GCC 12 warns about the
    // unset pass-through operand of the plain ones.
    const __m512 values = _mm512_maskz_cvtepi32_ps(0xFFFF, _mm512_maskz_cvtepu8_epi32(0xFFFF, sixteen));
    _mm512_storeu_ps(out + i, _mm512_div_ps(values, most));
  }
  BytesToFloatsAvx2(bytes + i, count - i, out + i);
}

int ProcessorSteps() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return 16;
  return __builtin_cpu_supports("avx2") ? 8 : 4;
}
#else
int ProcessorSteps() { return 4; }
#endif

// The most floats at a time new resamplers take: by default all the
// processor can.
std::atomic<int>& StepsLimit() {
  static std::atomic<int> limit{16};
  return limit;
}

int StepsChosen() { return std::min(WidestResamplingSteps(), StepsLimit().load()); }

// The steps of one resampler, `floats` at a time as chosen when it was made.
void BytesToFloats(const std::uint8_t* bytes, std::size_t count, float* out, int floats) {
#if defined(GW_RESAMPLING_AVX2)
  if (floats >= 16) return BytesToFloatsAvx512(bytes, count, out);
  if (floats >= 8) return BytesToFloatsAvx2(bytes, count, out);
#endif
  (void)floats;
  BytesToFloatsSse2(bytes, count, out);
}

void EncodeRow(const float* values, std::size_t count, std::uint8_t* out, int floats) {
#if defined(GW_RESAMPLING_AVX2)
  if (floats >= 8) return EncodeRowAvx2(values, count, out);
#endif
  (void)floats;
  EncodeRowSse2(values, count, out);
}

// The pass down is the library's own where there is no SSE2.
#if defined(__SSE2__)
void AddWeightedRow(float* into, const float* row, float weight, std::size_t count, int floats) {
#if defined(GW_RESAMPLING_AVX2)
  if (floats >= 8) return AddWeightedRowAvx2(into, row, weight, count);
#endif
  (void)floats;
  AddWeightedRowSse2(into, row, weight, count);
}

void StoreWeightedRow(float* into, const float* row, float weight, std::size_t count, int floats) {
#if defined(GW_RESAMPLING_AVX2)
  if (floats >= 8) return StoreWeightedRowAvx2(into, row, weight, count);
#endif
  (void)floats;
  StoreWeightedRowSse2(into, row, weight, count);
}
#endif

// The library's stbir__normalize_downsample_coefficients. For each target
// pixel it walks the filter's entries from the first; the entries that end
// before the pixel add nothing and cannot stop the walk (an entry's first
// target is at most one past its last), so the walk starts after them: the
// same sums, in time proportional to the sides rather than their product.
void NormalizeShrinkingFilter(stbir__contributors* contributors, float* coefficients, stbir_filter filter,
                              float scale, int input_size, int output_size) {
  const int count = stbir__get_contributors(scale, filter, input_size, output_size);
  const int width = stbir__get_coefficient_width(filter, scale);
  const auto coefficient = [&](int j, int i) -> float& { return coefficients[static_cast<std::size_t>(width) * j + i]; };
  int start = 0;
  for (int i = 0; i < output_size; ++i) {
    while (start < count && contributors[start].n1 < i) ++start;
    float total = 0;
    for (int j = start; j < count; ++j) {
      if (i >= contributors[j].n0 && i <= contributors[j].n1) {
        total += coefficient(j, i - contributors[j].n0);
      } else if (i < contributors[j].n0) {
        break;
      }
    }
    const float factor = 1 / total;
    for (int j = start; j < count; ++j) {
      if (i >= contributors[j].n0 && i <= contributors[j].n1) {
        coefficient(j, i - contributors[j].n0) *= factor;
      } else if (i < contributors[j].n0) {
        break;
      }
    }
  }
  // Skip zero coefficients and contributions outside of the picture, as the library does.
  for (int j = 0; j < count; ++j) {
    int skip = 0;
    while (coefficient(j, skip) == 0) ++skip;
    contributors[j].n0 += skip;
    while (contributors[j].n0 < 0) {
      ++contributors[j].n0;
      ++skip;
    }
    const int most = std::min(width, contributors[j].n1 - contributors[j].n0 + 1);
    for (int i = 0; i < most && i + skip < width; ++i) coefficient(j, i) = coefficient(j, i + skip);
  }
  for (int j = 0; j < count; ++j) contributors[j].n1 = std::min(contributors[j].n1, output_size - 1);
}

// The library's stbir__calculate_filters, with the normalising above.
void CalculateFilters(stbir__contributors* contributors, float* coefficients, stbir_filter filter, float scale,
                      float shift, int input_size, int output_size) {
  if (stbir__use_upsampling(scale)) {
    stbir__calculate_filters(contributors, coefficients, filter, scale, shift, input_size, output_size);
    return;
  }
  const int count = stbir__get_contributors(scale, filter, input_size, output_size);
  const float in_pixels_radius = stbir__filter_info_table[filter].support(scale) / scale;
  const int margin = stbir__get_filter_pixel_margin(filter, scale);
  for (int n = 0; n < count; ++n) {
    float out_center_of_in = 0;
    int out_first = 0;
    int out_last = 0;
    stbir__calculate_sample_range_downsample(n - margin, in_pixels_radius, scale, shift, &out_first, &out_last,
                                             &out_center_of_in);
    stbir__calculate_coefficients_downsample(filter, scale, out_first, out_last, out_center_of_in,
                                             stbir__get_contributor(contributors, n),
                                             stbir__get_coefficient(coefficients, filter, scale, n, 0));
  }
  NormalizeShrinkingFilter(contributors, coefficients, filter, scale, input_size, output_size);
}

}  // namespace

int WidestResamplingSteps() {
  static const int widest = ProcessorSteps();
  return widest;
}

void LimitResamplingSteps(int floats) { StepsLimit().store(floats); }

void ResampleBytesToFloats(const std::uint8_t* bytes, std::size_t count, float* out) {
  BytesToFloats(bytes, count, out, StepsChosen());
}

void ResampleFloatsToBytes(const float* values, std::size_t count, std::uint8_t* out) {
  EncodeRow(values, count, out, StepsChosen());
}

int ResamplingFilterFor(int source_side, int target_side) { return LibraryFilterFor(source_side, target_side); }

// The library's state for one picture. Components are kept in blue, green,
// red order throughout: the library filters each on its own.
struct StreamingResampler::Filters {
  stbir__info info{};
  std::vector<stbir__contributors> across_contributors;
  std::vector<float> across_coefficients;
  std::vector<float> decoded;  // one source row with the filter's margins either side, and one float more
  // The shrinking filter across, target pixel by target pixel: the first
  // float of the source pixel (counted from the left margin) and the weight of
  // each term, in the order the library adds them, terms_per_pixel each. A
  // pixel with fewer terms is padded with terms of weight 0 after its own: the
  // box filter's sums are never negative, so adding +0 changes none, and the
  // loop over the terms has no branch that depends on the pixel.
  int terms_per_pixel = 0;
  std::vector<int> term_floats;
  std::vector<float> term_weights;
  // With the wider steps, the weights of two target pixels side by side,
  // term by term (the first pixel's, then the second's), and room for a
  // register's load past the last pair.
  std::vector<float> pair_weights;
  int steps = 4;  // floats at a time
  bool Wide() const { return steps >= 8; }
  // Shrinking downwards: the last source row filtered across, added into the
  // bands it reaches and then not needed.
  std::vector<float> across;
  // Enlarging downwards: source rows filtered across, RowFloats() each: rows
  // [first_kept, received) of the picture, stored from `first_stored` on.
  std::vector<float> filtered;
  int first_stored = 0;
  int first_kept = 0;
  std::vector<std::unique_ptr<Band>> bands;  // started, not yet delivered, top first
  std::vector<std::unique_ptr<Band>> spare;  // delivered, their memory kept for the next

  std::size_t RowFloats() const { return static_cast<std::size_t>(info.output_w) * kChannels; }
  bool Enlarging() const { return stbir__use_upsampling(info.vertical_scale) != 0; }
  float* FilteredRow(int row) { return filtered.data() + static_cast<std::size_t>(row - first_stored) * RowFloats(); }
  float* DecodedPixel(int x) {
    return decoded.data() + static_cast<std::size_t>(x + info.horizontal_filter_pixel_margin) * kChannels;
  }

  // Filters `decoded` across into the row `FilterAcross` returns.
  float* FilterAcross() {
    float* out = nullptr;
    if (Enlarging()) {
      const std::size_t at = filtered.size();
      filtered.resize(at + RowFloats());
      out = filtered.data() + at;
    } else {
      out = across.data();
    }
    if (terms_per_pixel > 0) {
      ShrinkAcross(out);  // writes every float
      return out;
    }
    std::fill(out, out + RowFloats(), 0.0f);  // the library adds into it
    if (stbir__use_width_upsampling(&info)) {
      stbir__resample_horizontal_upsample(&info, out);
    } else {
      stbir__resample_horizontal_downsample(&info, out);
    }
    return out;
  }

  // Forgets the rows above `row`, moving the rest only once the forgotten
  // ones are the greater part, so each row moves about once.
  void KeepFrom(int row, int received) {
    first_kept = std::max(first_kept, row);
    if (2 * (first_kept - first_stored) < received - first_stored) return;
    const std::size_t forgotten = static_cast<std::size_t>(first_kept - first_stored) * RowFloats();
    filtered.erase(filtered.begin(), filtered.begin() + static_cast<std::ptrdiff_t>(forgotten));
    first_stored = first_kept;
  }

  // The library's pass across (stbir__resample_horizontal_downsample) adds
  // each source pixel into the target pixels it reaches; the terms of a
  // target pixel are added here in the same order, from zero, with the three
  // components side by side in one register: the same float operations, so
  // the same sums.
  void ListTermsAcross() {
#if defined(__SSE2__)
    if (stbir__use_width_upsampling(&info)) return;
    const int width = info.output_w;
    const int sources = info.input_w + 2 * info.horizontal_filter_pixel_margin;
    std::vector<int> counts(width, 0);
    for (int x = 0; x < sources; ++x) {
      for (int k = across_contributors[x].n0; k <= across_contributors[x].n1; ++k) ++counts[k];
    }
    terms_per_pixel = std::max(1, *std::max_element(counts.begin(), counts.end()));
    const std::size_t all = static_cast<std::size_t>(width) * terms_per_pixel;
    term_floats.assign(all, -1);
    term_weights.assign(all, 0.0f);
    std::fill(counts.begin(), counts.end(), 0);
    // In the order of the source pixels, as the library adds them.
    for (int x = 0; x < sources; ++x) {
      const stbir__contributors& reach = across_contributors[x];
      for (int k = reach.n0; k <= reach.n1; ++k) {
        const std::size_t term = static_cast<std::size_t>(k) * terms_per_pixel + counts[k]++;
        term_floats[term] = x * kChannels;
        const float weight =
            across_coefficients[static_cast<std::size_t>(info.horizontal_coefficient_width) * x + (k - reach.n0)];
        term_weights[term] = weight;
      }
    }
    // The padding reads the pixel's last source pixel (any pixel would do).
    for (std::size_t term = 0; term < all; ++term) {
      if (term_floats[term] < 0) term_floats[term] = term % terms_per_pixel == 0 ? 0 : term_floats[term - 1];
    }
    if (!Wide()) return;
    pair_weights.assign(static_cast<std::size_t>(width / 2) * 2 * terms_per_pixel + 8, 0.0f);
    for (int k = 0; k < width / 2 * 2; ++k) {
      for (int term = 0; term < terms_per_pixel; ++term) {
        const std::size_t pair_term = static_cast<std::size_t>(k / 2) * terms_per_pixel + term;
        pair_weights[2 * pair_term + k % 2] = term_weights[static_cast<std::size_t>(k) * terms_per_pixel + term];
      }
    }
#endif
  }

#if defined(__SSE2__)
  // One target pixel's sum of its terms, at `floats` and `weights`.
  template <int kTerms>
  static __m128 SumOfTerms(const float* row, const int* floats, const float* weights, int count) {
    __m128 sum = _mm_setzero_ps();
    const int terms = kTerms > 0 ? kTerms : count;
    for (int term = 0; term < terms; ++term) {
      // The fourth float is the next pixel's (or the spare one): its sum is never stored.
      sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(row + floats[term]), _mm_set1_ps(weights[term])));
    }
    return sum;
  }

  // Target pixels [first, width) of the row.
  template <int kTerms>
  void ShrinkAcrossWith(float* out, int first) {
    const int width = info.output_w;
    const float* row = decoded.data();
    const int count = terms_per_pixel;
    const int* floats = term_floats.data() + static_cast<std::size_t>(first) * count;
    const float* weights = term_weights.data() + static_cast<std::size_t>(first) * count;
    for (int k = first; k + 1 < width; ++k, floats += count, weights += count) {
      // The fourth float is overwritten by the next pixel's.
      _mm_storeu_ps(out + static_cast<std::size_t>(k) * kChannels, SumOfTerms<kTerms>(row, floats, weights, count));
    }
    alignas(16) float last[4];
    _mm_store_ps(last, SumOfTerms<kTerms>(row, floats, weights, count));
    std::memcpy(out + static_cast<std::size_t>(width - 1) * kChannels, last, kChannels * sizeof(float));
  }
#endif

#if defined(GW_RESAMPLING_AVX2)
  // Two target pixels at a time, each in its half of the register: every
  // term is multiplied and added to each pixel's sum as above. The last one
  // or two pixels are left to the four-float steps, so that no store passes
  // the row's end.
  template <int kTerms>
  __attribute__((target("avx2"))) void ShrinkAcrossInPairs(float* out) {
    const int width = info.output_w;
    const float* row = decoded.data();
    const int count = terms_per_pixel;
    const int terms = kTerms > 0 ? kTerms : count;
    const int* floats = term_floats.data();
    const float* weights = pair_weights.data();
    // The pair's six floats first, then the spare ones: overwritten by the next pair.
    const __m256i together = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    int k = 0;
    for (; k + 2 < width; k += 2, floats += 2 * count, weights += 2 * count) {
      // Up to four terms' weights come in one load.
      const __m256 first_four = _mm256_loadu_ps(weights);
      __m256 sum = _mm256_setzero_ps();
      for (int term = 0; term < terms; ++term) {
        const __m256 sources = _mm256_loadu2_m128(row + floats[count + term], row + floats[term]);
        const __m256i spread = _mm256_setr_epi32(2 * term, 2 * term, 2 * term, 2 * term, 2 * term + 1,
                                                 2 * term + 1, 2 * term + 1, 2 * term + 1);
        // More terms than four: each term's two weights in a load of their own.
        const __m256 both = kTerms > 0 && kTerms <= 4
                                ? _mm256_permutevar8x32_ps(first_four, spread)
                                : _mm256_permutevar8x32_ps(_mm256_loadu_ps(weights + 2 * term),
                                                           _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
        sum = _mm256_add_ps(sum, _mm256_mul_ps(sources, both));
      }
      _mm256_storeu_ps(out + static_cast<std::size_t>(k) * kChannels, _mm256_permutevar8x32_ps(sum, together));
    }
    ShrinkAcrossWith<kTerms>(out, k);
  }

  template <int kTerms>
  void ShrinkAcrossChosen(float* out) {
    if (Wide()) return ShrinkAcrossInPairs<kTerms>(out);
    ShrinkAcrossWith<kTerms>(out, 0);
  }
#elif defined(__SSE2__)
  template <int kTerms>
  void ShrinkAcrossChosen(float* out) {
    ShrinkAcrossWith<kTerms>(out, 0);
  }
#endif

  void ShrinkAcross(float* out) {
#if defined(__SSE2__)
    switch (terms_per_pixel) {
      case 2:
        return ShrinkAcrossChosen<2>(out);
      case 3:
        return ShrinkAcrossChosen<3>(out);
      case 4:
        return ShrinkAcrossChosen<4>(out);
      default:
        return ShrinkAcrossChosen<0>(out);
    }
#else
    (void)out;
#endif
  }
};

// One band of target rows in the making: the library's state for one call
// over the band's source rows.
struct StreamingResampler::Band {
  stbir__info info{};
  std::vector<stbir__contributors> down_contributors;
  std::vector<float> down_coefficients;
  std::vector<float> ring;         // the library's ring of target rows in the making
  // Shrinking: whether each ring entry is still as the library's empty entry
  // is, all zeros, without having been cleared: the first row added into it
  // is stored instead.
  std::vector<char> untouched;
  std::vector<float> encode;       // enlarging downwards only
  // The band's finished target rows as bytes, from the first not yet handed
  // over: shrinking (where the rows are encoded here), only those; else the
  // whole band, as the library writes it.
  std::vector<std::uint8_t> bytes;
  int first = 0;  // target rows [first, end)
  int end = 0;
  int source_first = 0;  // source rows [source_first, source_end)
  int source_end = 0;
  int next_y = 0;    // shrinking: the next row of the library's loop, in the band's rows
  int finished = 0;  // rows [0, finished) of the band are final
  int handed = 0;    // rows [0, handed) of the band are handed over
  bool made = false;
  int steps = 4;  // floats at a time

  std::size_t RowFloats() const { return static_cast<std::size_t>(info.output_w) * kChannels; }

  // Whether the rows are encoded here, one by one as they are final; else the
  // library writes the whole band.
  bool EncodesRows() const {
#if defined(__SSE2__)
    return !stbir__use_upsampling(info.vertical_scale);
#else
    return false;
#endif
  }

  // What the library sets up for a call over source rows [source_first,
  // source_end) with this vertical offset: the filter down, worked out for
  // these sides, and an empty ring.
  void Start(const stbir__info& picture, float shift, int picture_steps) {
    info = picture;
    steps = picture_steps;
    info.input_h = source_end - source_first;
    info.output_h = end - first;
    info.vertical_shift = shift;
    info.vertical_num_contributors =
        stbir__get_contributors(info.vertical_scale, info.vertical_filter, info.input_h, info.output_h);
    // Zeroed, as the library's own memory is before it works out a filter.
    down_contributors.assign(info.vertical_num_contributors, stbir__contributors{});
    down_coefficients.assign(
        static_cast<std::size_t>(info.vertical_num_contributors) * info.vertical_coefficient_width, 0.0f);
    info.vertical_contributors = down_contributors.data();
    info.vertical_coefficients = down_coefficients.data();
    CalculateFilters(info.vertical_contributors, info.vertical_coefficients, info.vertical_filter,
                     info.vertical_scale, info.vertical_shift, info.input_h, info.output_h);
    ring.resize(RowFloats() * info.ring_buffer_num_entries);
    info.ring_buffer = ring.data();
    if (stbir__use_height_upsampling(&info)) {
      encode.resize(RowFloats());
      info.encode_buffer = encode.data();
    }
    if (EncodesRows()) {
      // `bytes` is kept from band to band, grown as needed: only the rows not
      // yet handed over are held, a few.
      untouched.assign(info.ring_buffer_num_entries, 0);
    } else {
      bytes.resize(RowFloats() * info.output_h);
      info.output_data = bytes.data();
      info.output_stride_bytes = static_cast<int>(RowFloats());
    }
    info.ring_buffer_begin_index = -1;  // empty
    next_y = -info.vertical_filter_pixel_margin;
    finished = 0;
    handed = 0;
    made = false;
  }

  // The library's loop for shrinking downwards (stbir__buffer_loop_downsample)
  // from where it stopped up to row `last_y`, every row from here on being
  // `row` (rows above and below the band's source rows read as its edge
  // rows): each source row is added into the target rows it reaches.
  void ShrinkDown(int last_y, const float* row) {
    const float scale = info.vertical_scale;
    const float source_radius = stbir__filter_info_table[info.vertical_filter].support(scale) / scale;
    for (; next_y <= last_y; ++next_y) {
      float out_center_of_in = 0;
      int out_first = 0;
      int out_last = 0;
      stbir__calculate_sample_range_downsample(next_y, source_radius, scale, info.vertical_shift, &out_first,
                                               &out_last, &out_center_of_in);
      if (out_last < 0 || out_first >= info.output_h) continue;
      EmptyRing(out_first);
      info.horizontal_buffer = const_cast<float*>(row);
      if (info.ring_buffer_begin_index < 0) AddEmptyRingEntry(out_first);
      while (out_last > info.ring_buffer_last_scanline) AddEmptyRingEntry(info.ring_buffer_last_scanline + 1);
      AddDown(next_y);
    }
    info.horizontal_buffer = nullptr;
  }

  // Takes source row `row` of the picture, filtered across; the band is made
  // with its last row.
  void TakeShrinking(int row, const float* across) {
    const int y = row - source_first;
    const bool last = row == source_end - 1;
    ShrinkDown(last ? info.input_h + info.vertical_filter_pixel_margin - 1 : y, across);
    if (last) {
      EmptyRing(info.output_h);
      finished = info.output_h;
      made = true;
    }
  }

  // The ring entry of target row `row`, as the library finds it.
  int RingIndex(int row) const {
    return (info.ring_buffer_begin_index + (row - info.ring_buffer_first_scanline)) % info.ring_buffer_num_entries;
  }

  // stbir__add_empty_ring_buffer_entry, with the entry marked rather than
  // cleared.
  void AddEmptyRingEntry(int row) {
#if defined(__SSE2__)
    info.ring_buffer_last_scanline = row;
    if (info.ring_buffer_begin_index < 0) {
      info.ring_buffer_begin_index = 0;
      info.ring_buffer_first_scanline = row;
    }
    untouched[RingIndex(row)] = 1;
#else
    stbir__add_empty_ring_buffer_entry(&info, row);
#endif
  }

  // stbir__resample_vertical_downsample.
  void AddDown(int y) {
#if defined(__SSE2__)
    const int contributor = y + info.vertical_filter_pixel_margin;
    const stbir__contributors& reach = info.vertical_contributors[contributor];
    const std::size_t length = RowFloats();
    for (int k = reach.n0; k <= reach.n1; ++k) {
      const float weight =
          info.vertical_coefficients[static_cast<std::size_t>(info.vertical_coefficient_width) * contributor +
                                     (k - reach.n0)];
      const int index = RingIndex(k);
      float* entry = info.ring_buffer + static_cast<std::size_t>(index) * length;
      if (untouched[index]) {
        StoreWeightedRow(entry, info.horizontal_buffer, weight, length, steps);
        untouched[index] = 0;
      } else {
        AddWeightedRow(entry, info.horizontal_buffer, weight, length, steps);
      }
    }
#else
    stbir__resample_vertical_downsample(&info, y);
#endif
  }

  // Forgets the ring's first row as the library does; false when that
  // leaves the ring empty.
  bool DropFirstRingRow() {
    if (info.ring_buffer_first_scanline == info.ring_buffer_last_scanline) {
      info.ring_buffer_begin_index = -1;
      info.ring_buffer_first_scanline = 0;
      info.ring_buffer_last_scanline = 0;
      return false;
    }
    ++info.ring_buffer_first_scanline;
    info.ring_buffer_begin_index = (info.ring_buffer_begin_index + 1) % info.ring_buffer_num_entries;
    return true;
  }

  // stbir__empty_ring_buffer: the finished target rows above
  // `first_necessary` are encoded as bytes and leave the ring.
  void EmptyRing(int first_necessary) {
#if defined(__SSE2__)
    if (info.ring_buffer_begin_index < 0) return;
    const std::size_t length = RowFloats();
    while (first_necessary > info.ring_buffer_first_scanline) {
      const int row = info.ring_buffer_first_scanline;
      if (row >= 0 && row < info.output_h) {
        const std::size_t at = static_cast<std::size_t>(row - handed) * length;
        if (bytes.size() < at + length) bytes.resize(at + length);
        std::uint8_t* out = bytes.data() + at;
        if (untouched[info.ring_buffer_begin_index]) {
          std::memset(out, 0, length);  // nothing was added into it: zeros
        } else {
          EncodeRow(info.ring_buffer + static_cast<std::size_t>(info.ring_buffer_begin_index) * length, length, out,
                    steps);
        }
        finished = row + 1;
      }
      if (!DropFirstRingRow()) return;
    }
#else
    stbir__empty_ring_buffer(&info, first_necessary);
#endif
  }

  // The library's loop for enlarging downwards (stbir__buffer_loop_upsample)
  // over the band's source rows, all held: each target row is made from the
  // source rows around it, held in the ring.
  void EnlargeDown(Filters& filters) {
    const float scale = info.vertical_scale;
    const float target_radius = stbir__filter_info_table[info.vertical_filter].support(1 / scale) * scale;
    const auto load = [&](int y) {
      float* entry = stbir__add_empty_ring_buffer_entry(&info, y);
      std::memcpy(entry, filters.FilteredRow(source_first + std::clamp(y, 0, info.input_h - 1)),
                  RowFloats() * sizeof(float));
    };
    for (int y = 0; y < info.output_h; ++y) {
      float in_center_of_out = 0;
      int in_first = 0;
      int in_last = 0;
      stbir__calculate_sample_range_upsample(y, target_radius, scale, info.vertical_shift, &in_first, &in_last,
                                             &in_center_of_out);
      // Drop the rows no longer needed.
      while (info.ring_buffer_begin_index >= 0 && in_first > info.ring_buffer_first_scanline) {
        if (!DropFirstRingRow()) break;
      }
      if (info.ring_buffer_begin_index < 0) load(in_first);
      while (in_last > info.ring_buffer_last_scanline) load(info.ring_buffer_last_scanline + 1);
      stbir__resample_vertical_upsample(&info, y);
    }
    finished = info.output_h;
    made = true;
  }
};

StreamingResampler::StreamingResampler(int source_width, int source_height, int target_width, int target_height)
    : StreamingResampler(source_width, source_height, target_width, target_height, {}) {
  // Filled band by band as the rows are made: no pass that zeroes it first.
  target_.reserve(static_cast<std::size_t>(target_width) * target_height);
}

StreamingResampler::StreamingResampler(int source_width, int source_height, int target_width, int target_height,
                                       ResizedRowsTaker take)
    : source_width_(source_width),
      source_height_(source_height),
      target_width_(target_width),
      target_height_(target_height),
      // The same scales the library works out when it resizes a whole picture.
      x_scale_(static_cast<float>(target_width) / source_width),
      y_scale_(static_cast<float>(target_height) / source_height),
      take_(std::move(take)) {
  CheckSides(source_width, source_height, target_width, target_height);
  filters_ = std::make_unique<Filters>();
  // What the library sets up for a call with these sides and scales, three
  // components, no alpha, clamped edges, linear bytes.
  stbir__info& info = filters_->info;
  stbir__setup(&info, source_width, 1, target_width, 1, kChannels);
  float transform[4] = {x_scale_, y_scale_, 0.0f, 0.0f};
  stbir__calculate_transform(&info, 0, 0, 1, 1, transform);
  stbir__choose_filter(&info, LibraryFilterFor(source_width, target_width),
                       LibraryFilterFor(source_height, target_height));
  info.alpha_channel = STBIR_ALPHA_CHANNEL_NONE;
  info.flags = STBIR_FLAG_ALPHA_USES_COLORSPACE | STBIR_FLAG_ALPHA_PREMULTIPLIED;
  info.type = STBIR_TYPE_UINT8;
  info.edge_horizontal = STBIR_EDGE_CLAMP;
  info.edge_vertical = STBIR_EDGE_CLAMP;
  info.colorspace = STBIR_COLORSPACE_LINEAR;
  info.horizontal_coefficient_width = stbir__get_coefficient_width(info.horizontal_filter, info.horizontal_scale);
  info.vertical_coefficient_width = stbir__get_coefficient_width(info.vertical_filter, info.vertical_scale);
  info.horizontal_filter_pixel_width = stbir__get_filter_pixel_width(info.horizontal_filter, info.horizontal_scale);
  info.vertical_filter_pixel_width = stbir__get_filter_pixel_width(info.vertical_filter, info.vertical_scale);
  info.horizontal_filter_pixel_margin = stbir__get_filter_pixel_margin(info.horizontal_filter, info.horizontal_scale);
  info.vertical_filter_pixel_margin = stbir__get_filter_pixel_margin(info.vertical_filter, info.vertical_scale);
  info.horizontal_num_contributors =
      stbir__get_contributors(info.horizontal_scale, info.horizontal_filter, source_width, target_width);
  // One extra entry, as the library has it, for rounding in its floats.
  info.ring_buffer_num_entries = info.vertical_filter_pixel_width + 1;
  info.ring_buffer_length_bytes = static_cast<int>(filters_->RowFloats() * sizeof(float));
  info.decode_buffer_pixels = source_width + info.horizontal_filter_pixel_margin * 2;

  Filters& f = *filters_;
  f.across_contributors.resize(info.horizontal_num_contributors);
  f.across_coefficients.resize(static_cast<std::size_t>(info.horizontal_num_contributors) *
                               info.horizontal_coefficient_width);
  f.decoded.resize(static_cast<std::size_t>(info.decode_buffer_pixels) * kChannels + 1);
  info.horizontal_contributors = f.across_contributors.data();
  info.horizontal_coefficients = f.across_coefficients.data();
  info.decode_buffer = f.decoded.data();
  CalculateFilters(info.horizontal_contributors, info.horizontal_coefficients, info.horizontal_filter,
                   info.horizontal_scale, info.horizontal_shift, source_width, target_width);
  f.steps = StepsChosen();
  f.ListTermsAcross();
  if (!f.Enlarging()) {
    f.across.resize(f.RowFloats());
    return;
  }
  // Room for the filtered rows held at most (a band's source rows, and as
  // many forgotten ones before they are moved), so that they are not moved
  // to grow; up to 64 MiB, past which they grow as needed.
  const double band_rows =
      std::min(kResamplingBandRows / static_cast<double>(y_scale_) + 2 * 2.0 + 6, source_height + 1.0);
  constexpr double kMostReserved = (64 << 20) / sizeof(float);
  f.filtered.reserve(static_cast<std::size_t>(std::min(2 * band_rows * f.RowFloats(), kMostReserved)));
}

StreamingResampler::~StreamingResampler() = default;

// Source row i (centre i + 0.5) reaches target row n (centre (n + 0.5) / s in
// source units) when they are less than the filter's radius apart: for the box
// half a target row plus half a source row, for Catmull-Rom two source rows.
// One row more on each side guards against rounding in the library's floats.
int StreamingResampler::FirstSourceRow(int target_row) const {
  const double s = y_scale_;
  const double radius = target_height_ <= source_height_ ? 0.5 / s + 0.5 : 2.0;
  const double first = std::floor((target_row + 0.5) / s - radius - 0.5) - 1;
  return static_cast<int>(std::clamp(first, 0.0, source_height_ - 1.0));
}

int StreamingResampler::LastSourceRow(int target_row) const {
  const double s = y_scale_;
  const double radius = target_height_ <= source_height_ ? 0.5 / s + 0.5 : 2.0;
  const double last = std::ceil((target_row + 0.5) / s + radius - 0.5) + 1;
  return static_cast<int>(std::clamp(last, 0.0, source_height_ - 1.0));
}

// Starts the bands whose first source row is `row`, the next to arrive.
void StreamingResampler::StartBands(int row) {
  Filters& f = *filters_;
  const int band_count = (target_height_ + kResamplingBandRows - 1) / kResamplingBandRows;
  while (bands_started_ < band_count) {
    const int first = bands_started_ * kResamplingBandRows;
    const int source_first = FirstSourceRow(first);
    if (source_first > row) break;
    std::unique_ptr<Band> band;
    if (f.spare.empty()) {
      band = std::make_unique<Band>();
    } else {
      band = std::move(f.spare.back());
      f.spare.pop_back();
    }
    band->first = first;
    band->end = std::min(target_height_, first + kResamplingBandRows);
    band->source_first = source_first;
    band->source_end = LastSourceRow(band->end - 1) + 1;
    // The band's target rows in its source rows' own coordinates: target row
    // n maps to source (n + 0.5 + shift) / s, which must equal (first + 0.5) /
    // s - source_first for n = 0.
    band->Start(f.info, static_cast<float>(first - static_cast<double>(source_first) * y_scale_), f.steps);
    f.bands.push_back(std::move(band));
    ++bands_started_;
  }
}

// Reads one source row (`decode` fills the pixels [0, width) of the row
// buffer), widens it by the clamped edges, filters it across, and hands it to
// the bands it reaches; the bands it completes are delivered.
template <typename Row>
void StreamingResampler::TakeRow(int row, const Row& decode) {
  Filters& f = *filters_;
  if (row != received_ || row >= source_height_) return;
  decode(f.DecodedPixel(0));
  const int margin = f.info.horizontal_filter_pixel_margin;
  for (int x = -margin; x < 0; ++x) std::memcpy(f.DecodedPixel(x), f.DecodedPixel(0), kChannels * sizeof(float));
  for (int x = source_width_; x < source_width_ + margin; ++x) {
    std::memcpy(f.DecodedPixel(x), f.DecodedPixel(source_width_ - 1), kChannels * sizeof(float));
  }
  const float* across = f.FilterAcross();
  ++received_;
  StartBands(row);
  for (const std::unique_ptr<Band>& band : f.bands) {
    if (f.Enlarging()) {
      if (row == band->source_end - 1) band->EnlargeDown(f);
    } else if (row >= band->source_first && row < band->source_end) {
      band->TakeShrinking(row, across);
    }
  }
  // Rows are handed over in order: a band's once those of the bands above
  // are.
  while (!f.bands.empty()) {
    Band& front = *f.bands.front();
    if (front.finished > front.handed) {
      Deliver(front.first + front.handed, front.finished - front.handed, front.bytes.data(), front.RowFloats());
      // The rows encoded from here on go to the start of the buffer again.
      front.handed = front.finished;
    }
    if (!front.made) break;
    f.spare.push_back(std::move(f.bands.front()));
    f.bands.erase(f.bands.begin());
  }
  if (f.Enlarging() && produced_ < target_height_) {
    // Drop the source rows no later band reaches.
    f.KeepFrom(std::min(FirstSourceRow(produced_), received_), received_);
  }
}

void StreamingResampler::Deliver(int first_row, int rows, const std::uint8_t* bytes, std::size_t stride) {
  if (take_) {
    take_(first_row, rows, bytes, stride);
  } else {
    for (std::size_t i = 0, count = std::size_t{1} * target_width_ * rows; i < count; ++i, bytes += 3) {
      target_.push_back(MakeColor(bytes[2], bytes[1], bytes[0]));
    }
  }
  produced_ = first_row + rows;
}

void StreamingResampler::TakeRows(int first_row, int rows, const ColorRef* pixels) {
  const auto white = [this](float* out) { std::fill(out, out + std::size_t{3} * source_width_, 1.0f); };
  while (received_ < first_row && received_ < source_height_) TakeRow(received_, white);
  for (int row = std::max(first_row, received_); row < first_row + rows && row < source_height_; ++row) {
    const ColorRef* line = pixels + static_cast<std::size_t>(row - first_row) * source_width_;
    TakeRow(row, [&](float* out) {
      for (int x = 0; x < source_width_; ++x, out += kChannels) {
        out[0] = kByteAsFloat[BlueOf(line[x])];
        out[1] = kByteAsFloat[GreenOf(line[x])];
        out[2] = kByteAsFloat[RedOf(line[x])];
      }
    });
  }
}

void StreamingResampler::TakeBgrRows(int first_row, int rows, const std::uint8_t* bgr, std::size_t stride) {
  const auto white = [this](float* out) { std::fill(out, out + std::size_t{3} * source_width_, 1.0f); };
  while (received_ < first_row && received_ < source_height_) TakeRow(received_, white);
  const int steps = filters_->steps;
  for (int row = std::max(first_row, received_); row < first_row + rows && row < source_height_; ++row) {
    const std::uint8_t* line = bgr + static_cast<std::size_t>(row - first_row) * stride;
    TakeRow(row, [&](float* out) { BytesToFloats(line, std::size_t{kChannels} * source_width_, out, steps); });
  }
}

std::vector<ColorRef> StreamingResampler::Finish() {
  const auto white = [this](float* out) { std::fill(out, out + std::size_t{3} * source_width_, 1.0f); };
  while (received_ < source_height_) TakeRow(received_, white);
  return std::move(target_);
}

PictureSize ResizedPictureSize(int width, int height, TextSize asked) {
  if (width < 1 || height < 1 || (asked.columns <= 0 && asked.rows <= 0)) return {width, height};
  const std::int64_t asked_width = std::int64_t{CELL_WIDTH} * asked.columns - 1;
  const std::int64_t asked_height = std::int64_t{CELL_HEIGHT} * asked.rows - 1;
  // The width decides when only columns are asked, or when its scale
  // asked_width / width is the smaller: asked_width * height <= asked_height * width.
  const bool width_decides =
      asked.rows <= 0 || (asked.columns > 0 && asked_width * height <= asked_height * width);
  if (width_decides) return {static_cast<int>(asked_width), ScaledSide(height, asked_width, width)};
  return {ScaledSide(width, asked_height, height), static_cast<int>(asked_height)};
}
