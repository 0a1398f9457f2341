#include "engine/glyph_matcher.h"

#include <stdexcept>

#include "engine/processor_features.h"

#if defined(__x86_64__) || defined(__i386__)
#define GW_X86 1
#endif

namespace {

// Bit count of a and b together without POPCNT. b has at most 40 bits set, so
// after the 2-bit step each 4-bit field of a + b holds at most 8 and the two
// words can share the remaining steps.
inline int SoftwarePopcount2(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t k1 = 0x5555555555555555ull;
  constexpr std::uint64_t k2 = 0x3333333333333333ull;
  constexpr std::uint64_t k4 = 0x0F0F0F0F0F0F0F0Full;
  a -= (a >> 1) & k1;
  b -= (b >> 1) & k1;
  a = (a & k2) + ((a >> 2) & k2);
  b = (b & k2) + ((b >> 2) & k2);
  a += b;
  a = (a & k4) + ((a >> 4) & k4);
  return static_cast<int>((a * 0x0101010101010101ull) >> 56);
}

// Lowest distance wins; strict < keeps the lower code on a tie.
std::uint8_t MatchWithSoftwarePopcount(const CellBits* masks, const CellBits& cell) {
  int best_distance = CELL_PIXELS + 1;
  int best_code = 0;
  for (int code = 1; code < kGlyphCodes; ++code) {
    const int distance = SoftwarePopcount2(cell.low ^ masks[code].low, cell.high ^ masks[code].high);
    if (distance < best_distance) {
      best_distance = distance;
      best_code = code;
    }
  }
  return static_cast<std::uint8_t>(best_code);
}

#ifdef GW_X86
// Compiled for POPCNT and called only when the processor has it.
__attribute__((target("popcnt"))) std::uint8_t MatchWithHardwarePopcount(const CellBits* masks,
                                                                          const CellBits& cell) {
  int best_distance = CELL_PIXELS + 1;
  int best_code = 0;
  for (int code = 1; code < kGlyphCodes; ++code) {
    const int distance =
        __builtin_popcountll(cell.low ^ masks[code].low) + __builtin_popcountll(cell.high ^ masks[code].high);
    if (distance < best_distance) {
      best_distance = distance;
      best_code = code;
    }
  }
  return static_cast<std::uint8_t>(best_code);
}
#endif

}  // namespace

bool HardwarePopcountAvailable() { return TheProcessorFeatures().popcnt; }

PopcountMethod FastestPopcountMethod() {
  static const PopcountMethod method =
      HardwarePopcountAvailable() ? PopcountMethod::kHardware : PopcountMethod::kSoftware;
  return method;
}

GlyphMatcher::GlyphMatcher(const GlyphMaskTable& table, PopcountMethod method)
    : GlyphMatcher(table, AllowedCodesOf(CharacterSet::kAll), method) {}

GlyphMatcher::GlyphMatcher(const GlyphMaskTable& table, const AllowedCodes& allowed, PopcountMethod method)
    : method_(method), match_(MatchWithSoftwarePopcount) {
  int entry = 1;
  for (int code = 1; code < kGlyphCodes; ++code) {
    if (!allowed.test(code)) continue;
    masks_[entry] = CellBitsFromMask(table.rows[code]);
    codes_[entry] = static_cast<std::uint8_t>(code);
    ++entry;
  }
  if (entry == 1) throw std::invalid_argument("no character code is allowed");
  allowed_count_ = static_cast<std::size_t>(entry - 1);
  for (; entry < kGlyphCodes; ++entry) {
    masks_[entry] = masks_[1];
    codes_[entry] = codes_[1];
  }
#ifdef GW_X86
  if (method == PopcountMethod::kHardware && HardwarePopcountAvailable()) {
    match_ = MatchWithHardwarePopcount;
  } else {
    method_ = PopcountMethod::kSoftware;
  }
#else
  method_ = PopcountMethod::kSoftware;
#endif
}
