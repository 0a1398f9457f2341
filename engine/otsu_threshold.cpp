#include "engine/otsu_threshold.h"

#include <algorithm>

namespace {

// An unsigned integer of 320 bits, enough for the products below: with
// N < 2^40 pixels, (N * S0 - S * n0)^2 < 2^180 and n0 * n1 < 2^80. Plain
// 32-bit limbs (least significant first) so it builds the same on 32-bit
// targets, which have no 128-bit integer.
constexpr int kLimbs = 10;
using Wide = std::array<std::uint32_t, kLimbs>;

Wide WideOf(std::uint64_t v) {
  Wide w{};
  w[0] = static_cast<std::uint32_t>(v);
  w[1] = static_cast<std::uint32_t>(v >> 32);
  return w;
}

// Truncated to 320 bits; the bounds above keep every product inside.
Wide Multiply(const Wide& a, const Wide& b) {
  Wide r{};
  for (int i = 0; i < kLimbs; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; i + j < kLimbs; ++j) {
      const std::uint64_t t = std::uint64_t{a[i]} * b[j] + r[i + j] + carry;
      r[i + j] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
  }
  return r;
}

int Compare(const Wide& a, const Wide& b) {
  for (int i = kLimbs - 1; i >= 0; --i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// a - b for a >= b.
Wide Subtract(const Wide& a, const Wide& b) {
  Wide r{};
  std::int64_t borrow = 0;
  for (int i = 0; i < kLimbs; ++i) {
    std::int64_t t = std::int64_t{a[i]} - b[i] - borrow;
    borrow = t < 0;
    if (t < 0) t += std::int64_t{1} << 32;
    r[i] = static_cast<std::uint32_t>(t);
  }
  return r;
}

Wide AbsoluteDifference(const Wide& a, const Wide& b) { return Compare(a, b) >= 0 ? Subtract(a, b) : Subtract(b, a); }

}  // namespace

void AddToSumHistogram(SumHistogram& histogram, std::span<const ColorRef> pixels) {
  for (ColorRef pixel : pixels) ++histogram[ComponentSum(pixel)];
}

SumHistogram SumHistogramOf(std::span<const ColorRef> pixels) {
  SumHistogram histogram{};
  AddToSumHistogram(histogram, pixels);
  return histogram;
}

int OtsuThreshold(const SumHistogram& histogram) {
  std::uint64_t total = 0;
  std::uint64_t total_sum = 0;
  for (int s = 0; s < kComponentSums; ++s) {
    total += histogram[s];
    total_sum += histogram[s] * s;
  }
  // With n0 pixels of sum total S0 at or below t, n1 = N - n0 above it and
  // S the sum over all, the between-class variance times N^2 is
  // (N * S0 - S * n0)^2 / (n0 * n1): the numerators and denominators are
  // compared by cross-multiplying, with no rounding.
  int best_t = 0;
  Wide best_numerator{};     // 0 / 1: the variance of a split with an empty class
  Wide best_denominator = WideOf(1);
  std::uint64_t n0 = 0;
  std::uint64_t s0 = 0;
  for (int t = 0; t < kComponentSums - 1; ++t) {
    n0 += histogram[t];
    s0 += histogram[t] * t;
    const std::uint64_t n1 = total - n0;
    if (n0 == 0 || n1 == 0) continue;
    const Wide d = AbsoluteDifference(Multiply(WideOf(total), WideOf(s0)), Multiply(WideOf(total_sum), WideOf(n0)));
    const Wide numerator = Multiply(d, d);
    const Wide denominator = Multiply(WideOf(n0), WideOf(n1));
    // Strictly greater: on a tie the lower t, found first, stays.
    if (Compare(Multiply(numerator, best_denominator), Multiply(best_numerator, denominator)) > 0) {
      best_t = t;
      best_numerator = numerator;
      best_denominator = denominator;
    }
  }
  return std::min(best_t, kHighestThreshold);
}
