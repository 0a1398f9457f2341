#include "engine/color_space.h"

#include <algorithm>


namespace {

// x^(1/5) for x in (0, 1] by Newton's method from above, in the compiler's
// exact double arithmetic.
constexpr double FifthRoot(double x) {
  double y = 1.0;
  for (int i = 0; i < 60; ++i) y = (4.0 * y + x / (y * y * y * y)) / 5.0;
  return y;
}

// The sRGB curve: c / 12.92 near black, ((c + 0.055) / 1.055)^2.4 above, as
// x^2 * (x^(1/5))^2.
// Linear light is kept to 2^-20: near black the cube root magnifies its steps.
constexpr double kLinearOne = 1 << 20;

constexpr std::array<std::uint32_t, 256> MakeLinearTable() {
  std::array<std::uint32_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const double s = c / 255.0;
    double linear = s / 12.92;
    if (s > 0.04045) {
      const double x = (s + 0.055) / 1.055;
      const double root = FifthRoot(x);
      linear = x * x * root * root;
    }
    table[c] = static_cast<std::uint32_t>(linear * kLinearOne + 0.5);
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kLinear = MakeLinearTable();

constexpr std::uint64_t TableSum(const std::array<std::uint32_t, 256>& table) {
  std::uint64_t sum = 0;
  for (const std::uint32_t value : table) sum += value;
  return sum;
}
// Made by the compiler: any build that rounded one entry otherwise stops here.
static_assert(kLinear[0] == 0 && kLinear[255] == 1 << 20 && TableSum(kLinear) == 83487052,
              "the sRGB table differs from the one every build must share");

// The component nearest each multiple of 256 in linear light, which the
// nearest of any value in [256 j, 256 j + 256) equals or is the next one
// after: neighbouring entries lie more than 256 apart (the first step, 318,
// is the least), so at most one halfway point between two falls in a bucket.
constexpr int kLinearBucketBits = 8;
static_assert(kLinear[1] - kLinear[0] > 1u << kLinearBucketBits, "two halfway points could share a bucket");

// Whether `linear` is nearer entry c + 1 than entry c (c < 255).
constexpr bool NearerTheNext(std::uint32_t linear, int c) {
  return std::int64_t{linear} - kLinear[c] > std::int64_t{kLinear[c + 1]} - linear;
}

constexpr std::array<std::uint8_t, (1 << (20 - kLinearBucketBits)) + 1> MakeBucketTable() {
  std::array<std::uint8_t, (1 << (20 - kLinearBucketBits)) + 1> table{};
  int c = 0;
  for (std::size_t j = 0; j < table.size(); ++j) {
    const std::uint32_t linear = static_cast<std::uint32_t>(j) << kLinearBucketBits;
    // The nearest, the lower one when halfway.
    while (c < 255 && NearerTheNext(linear, c)) ++c;
    table[j] = static_cast<std::uint8_t>(c);
  }
  return table;
}

constexpr auto kComponentOfBucket = MakeBucketTable();

// floor(cbrt(v)) for v < 2^51.
std::uint32_t CubeRoot(std::uint64_t v) {
  std::uint32_t low = 0;
  std::uint32_t high = 1u << 17;  // high^3 > v
  while (high - low > 1) {
    const std::uint32_t mid = (low + high) / 2;
    if (std::uint64_t{mid} * mid * mid <= v) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return low;
}

// OKLab's two matrices times 65536, rounded so that each row of the first sums
// to 65536 (white has l = m = s) and the a and b rows of the second to 0
// (white has no hue).
constexpr std::int64_t kToCone[3][3] = {{27015, 35149, 3372}, {13887, 44610, 7039}, {5787, 18463, 41286}};
constexpr std::int64_t kToLab[3][3] = {{13792, 52011, -267}, {129630, -159160, 29530}, {1698, 51299, -52997}};

constexpr std::uint8_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};
constexpr ColorRef kStandard16[16] = {
    MakeColor(0, 0, 0),       MakeColor(205, 0, 0),     MakeColor(0, 205, 0),     MakeColor(205, 205, 0),
    MakeColor(0, 0, 238),     MakeColor(205, 0, 205),   MakeColor(0, 205, 205),   MakeColor(229, 229, 229),
    MakeColor(127, 127, 127), MakeColor(255, 0, 0),     MakeColor(0, 255, 0),     MakeColor(255, 255, 0),
    MakeColor(92, 92, 255),   MakeColor(255, 0, 255),   MakeColor(0, 255, 255),   MakeColor(255, 255, 255)};

struct PaletteLab {
  std::array<OkLab, 256> entries;
  PaletteLab() {
    for (int entry = 0; entry < 256; ++entry) entries[entry] = OkLabOf(XtermColor(entry));
  }
};

}  // namespace

std::uint32_t LinearOfComponent(std::uint8_t component) { return kLinear[component]; }

std::uint8_t ComponentOfLinear(std::uint32_t linear) {
  const std::size_t bucket = linear >> kLinearBucketBits;
  if (bucket >= kComponentOfBucket.size()) return 255;
  const int c = kComponentOfBucket[bucket];
  // The next entry when `linear` is past the halfway point to it.
  return static_cast<std::uint8_t>(c < 255 && NearerTheNext(linear, c) ? c + 1 : c);
}

OkLab OkLabOf(ColorRef color) {
  const std::int64_t rgb[3] = {kLinear[RedOf(color)], kLinear[GreenOf(color)], kLinear[BlueOf(color)]};
  std::int64_t cone[3];
  for (int i = 0; i < 3; ++i) {
    // Linear light times 2^20, weights times 2^16: times 2^36; 2^12 more so
    // that the cube root comes out times 2^16.
    const std::int64_t response = kToCone[i][0] * rgb[0] + kToCone[i][1] * rgb[1] + kToCone[i][2] * rgb[2];
    cone[i] = CubeRoot(static_cast<std::uint64_t>(response) << 12);
  }
  std::int32_t lab[3];
  for (int i = 0; i < 3; ++i) {
    // Arithmetic shift of a signed value: floor, in every build.
    lab[i] = static_cast<std::int32_t>((kToLab[i][0] * cone[0] + kToLab[i][1] * cone[1] + kToLab[i][2] * cone[2]) >> 16);
  }
  return {lab[0], lab[1], lab[2]};
}

ColorRef XtermColor(int entry) {
  if (entry < 16) return kStandard16[entry < 0 ? 0 : entry];
  if (entry < 232) {
    const int cube = entry - 16;
    return MakeColor(kCubeLevels[cube / 36], kCubeLevels[cube / 6 % 6], kCubeLevels[cube % 6]);
  }
  const unsigned grey = 8 + 10 * static_cast<unsigned>(entry - 232);
  return MakeColor(grey, grey, grey);
}

int NearestPaletteEntry(ColorRef color, ColorPalette palette) {
  static const PaletteLab kPalette;
  const OkLab lab = OkLabOf(color);
  const int first = palette == ColorPalette::k16 ? 0 : 16;
  const int end = palette == ColorPalette::k16 ? 16 : 256;
  int best = first;
  std::int64_t best_distance = OkLabDistance(lab, kPalette.entries[first]);
  for (int entry = first + 1; entry < end; ++entry) {
    const std::int64_t distance = OkLabDistance(lab, kPalette.entries[entry]);
    if (distance < best_distance) {
      best_distance = distance;
      best = entry;
    }
  }
  return best;
}
