#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/otsu_threshold.h"
#include "engine_test_support.h"

namespace {

// The reference: the variance w0 * w1 * (m0 - m1)^2 for every t in doubles;
// values within a relative 1e-9 of the best count as a tie, the lowest t wins.
int BruteForceOtsu(const SumHistogram& histogram) {
  double total = 0;
  for (std::uint64_t count : histogram) total += static_cast<double>(count);
  std::vector<double> variance(kComponentSums - 1, 0.0);
  for (int t = 0; t < kComponentSums - 1; ++t) {
    double n0 = 0, s0 = 0, n1 = 0, s1 = 0;
    for (int s = 0; s < kComponentSums; ++s) {
      const double count = static_cast<double>(histogram[s]);
      if (s <= t) {
        n0 += count;
        s0 += count * s;
      } else {
        n1 += count;
        s1 += count * s;
      }
    }
    if (n0 == 0 || n1 == 0) continue;
    const double m0 = s0 / n0, m1 = s1 / n1;
    variance[t] = (n0 / total) * (n1 / total) * (m0 - m1) * (m0 - m1);
  }
  const double best = *std::max_element(variance.begin(), variance.end());
  int t = 0;
  while (variance[t] < best * (1 - 1e-9)) ++t;
  return std::min(t, kHighestThreshold);
}

SumHistogram HistogramWith(std::initializer_list<std::pair<int, std::uint64_t>> bins) {
  SumHistogram histogram{};
  for (const auto& [sum, count] : bins) histogram[sum] += count;
  return histogram;
}

TEST(OtsuThreshold, HistogramCountsComponentSums) {
  const std::vector<ColorRef> pixels{kBlack, kWhite, MakeColor(1, 2, 3), MakeColor(3, 2, 1), kInvalidColor};
  SumHistogram expected{};
  expected[0] = 1;
  expected[6] = 2;
  expected[765] = 2;
  EXPECT_EQ(SumHistogramOf(pixels), expected);
  SumHistogram in_bands{};
  AddToSumHistogram(in_bands, std::span(pixels).first(2));
  AddToSumHistogram(in_bands, std::span(pixels).subspan(2));
  EXPECT_EQ(in_bands, expected);
}

TEST(OtsuThreshold, DefinedCases) {
  struct Case {
    std::string name;
    SumHistogram histogram;
    int expected;
  };
  const Case cases[] = {
      {"empty picture", SumHistogram{}, 0},
      {"all black", HistogramWith({{0, 100}}), 0},
      {"all white", HistogramWith({{765, 100}}), 0},
      {"one mid grey", HistogramWith({{384, 12345}}), 0},
      // Two levels: every t between them gives the same variance; the lowest
      // is the darker level itself, which stays ink.
      {"black and white", HistogramWith({{0, 5}, {765, 7}}), 0},
      {"two greys", HistogramWith({{100, 50}, {400, 1}}), 100},
      {"two greys, one pixel each", HistogramWith({{733, 1}, {734, 1}}), 733},
      // The best split lies above 733: limited to 733.
      {"two light greys", HistogramWith({{740, 3}, {760, 3}}), 733},
      // Three equal spikes: splitting after the first and after the second
      // give the same variance exactly; the lower t wins.
      {"three equal spikes", HistogramWith({{0, 1}, {300, 1}, {600, 1}}), 0},
      {"three equal spikes, shifted", HistogramWith({{10, 4}, {310, 4}, {610, 4}}), 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OtsuThreshold(c.histogram), c.expected) << c.name;
    EXPECT_EQ(BruteForceOtsu(c.histogram), c.expected) << c.name << " (reference)";
  }
}

// Ties with large counts, where rounding in doubles could pick either t:
// a symmetric histogram about 382.5 ties t and 764 - t for every split.
TEST(OtsuThreshold, ExactTiesWithLargeCountsKeepTheLowestT) {
  const std::uint64_t big = std::uint64_t{1} << 36;
  EXPECT_EQ(OtsuThreshold(HistogramWith({{0, big}, {300, big}, {600, big}})), 0);
  EXPECT_EQ(OtsuThreshold(HistogramWith({{100, big - 1}, {400, big - 1}, {700, big - 1}})), 100);
  // Mirror-image splits tie (t = 0 and t = 565); the middle split beats both.
  EXPECT_EQ(OtsuThreshold(HistogramWith({{0, 1000}, {765, 1000}, {200, big}, {565, big}})), 200);
}

TEST(OtsuThreshold, AgreesWithBruteForceOnPhotoLikeAndSyntheticHistograms) {
  std::mt19937 rng(4242);
  std::vector<std::pair<std::string, SumHistogram>> histograms;
  // Photo-like: a mix of two or three broad peaks.
  for (int n = 0; n < 30; ++n) {
    SumHistogram h{};
    std::uniform_real_distribution<double> centre(0, 765), spread(5, 120);
    const int peaks = 1 + n % 3;
    for (int p = 0; p < peaks; ++p) {
      std::normal_distribution<double> peak(centre(rng), spread(rng));
      const int pixels = std::uniform_int_distribution<int>(100, 20000)(rng);
      for (int i = 0; i < pixels; ++i) h[std::clamp(static_cast<int>(peak(rng) + 0.5), 0, 765)] += 1;
    }
    histograms.push_back({"peaks " + std::to_string(n), h});
  }
  // Synthetic pictures of every kind of pixel, and sparse random histograms.
  for (unsigned seed : {1u, 2u, 3u}) {
    const TestPicture picture = MakeTestPicture(211, 97, seed);
    histograms.push_back({"test picture " + std::to_string(seed), SumHistogramOf(picture.pixels)});
  }
  for (int n = 0; n < 20; ++n) {
    SumHistogram h{};
    std::uniform_int_distribution<int> sum(0, 765), count(1, 9);
    for (int i = 0; i < 1 + n; ++i) h[sum(rng)] += count(rng);
    histograms.push_back({"sparse " + std::to_string(n), h});
  }
  for (const auto& [name, h] : histograms) EXPECT_EQ(OtsuThreshold(h), BruteForceOtsu(h)) << name;
}

}  // namespace
