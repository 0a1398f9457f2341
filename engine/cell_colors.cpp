#include "engine/cell_colors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <span>
#include <utility>

#include "engine/cell_bits.h"
#include "engine/color_space.h"
#include "engine/text_conversion.h"

namespace {

// The pixels of one cell inside the picture, each at its place in the cell
// (j = y * 8 + x), with their sums in one word each: a pixel's components in
// 16-bit fields and a count of one above them, so that adding pixels adds
// every field at once (a field's sum is at most 104 x 255).
struct CellPixels {
  std::array<ColorRef, CELL_PIXELS> colors;
  std::array<std::uint64_t, CELL_PIXELS> packed;
  CellBits inside;
  int count = 0;
  std::uint64_t whole = 0;  // all the pixels' sum, packed
};

std::uint64_t PackedColor(ColorRef c) {
  return RedOf(c) | std::uint64_t{GreenOf(c)} << 16 | std::uint64_t{BlueOf(c)} << 32 | std::uint64_t{1} << 48;
}

void GatherCell(const ColorPicture& picture, int column, int row, CellPixels& cell) {
  cell.count = 0;
  cell.inside = {};
  cell.whole = 0;
  const int x0 = column * CELL_WIDTH;
  const int y0 = row * CELL_HEIGHT;
  const int columns = std::clamp(picture.width - x0, 0, CELL_WIDTH);
  const int rows = std::clamp(picture.height - y0, 0, CELL_HEIGHT);
  for (int y = 0; y < rows; ++y) {
    const ColorRef* line = picture.pixels + static_cast<std::size_t>(y0 + y) * picture.width + x0;
    for (int x = 0; x < columns; ++x) {
      const int j = y * CELL_WIDTH + x;
      cell.colors[j] = line[x];
      cell.packed[j] = PackedColor(line[x]);
      cell.whole += cell.packed[j];
    }
    SetCellRow(cell.inside, y, static_cast<std::uint8_t>((1u << columns) - 1));
  }
  cell.count = rows * columns;
}

CellBits Both(const CellBits& a, const CellBits& b) { return {a.low & b.low, a.high & b.high}; }
CellBits Without(const CellBits& a, const CellBits& b) { return {a.low & ~b.low, a.high & ~b.high}; }

// Sets bit j to `on` (known clear); no branch on `on`, which photos make
// as good as random.
void PutBit(CellBits& bits, int j, bool on) {
  (j < 64 ? bits.low : bits.high) |= std::uint64_t{on} << (j & 63);
}

// Calls visit(j) for each bit j of `bits`, lowest first.
template <typename Visit>
void ForEachBit(const CellBits& bits, Visit visit) {
  for (std::uint64_t word = bits.low; word != 0; word &= word - 1) visit(std::countr_zero(word));
  for (std::uint64_t word = bits.high; word != 0; word &= word - 1) visit(64 + std::countr_zero(word));
}

// The packed sum of the cell's pixels under `ink`: walks the fewer of those
// and the rest.
std::uint64_t PackedSumUnder(const CellPixels& cell, const CellBits& ink) {
  const CellBits under = Both(ink, cell.inside);
  const bool fewer = 2 * CountCellBits(under) <= cell.count;
  std::uint64_t sum = 0;
  ForEachBit(fewer ? under : Without(cell.inside, ink), [&](int j) { sum += cell.packed[j]; });
  return fewer ? sum : cell.whole - sum;
}

struct ColorSum {
  unsigned red = 0, green = 0, blue = 0, count = 0;
  explicit ColorSum(std::uint64_t packed)
      : red(packed & 0xFFFFu),
        green((packed >> 16) & 0xFFFFu),
        blue((packed >> 32) & 0xFFFFu),
        count(static_cast<unsigned>(packed >> 48)) {}
  // Rounded to the nearest; only called with count > 0.
  ColorRef Mean() const {
    const unsigned half = count / 2;
    return MakeColor((red + half) / count, (green + half) / count, (blue + half) / count);
  }
};

// LinearOfComponent's values, read here a few hundred times a cell.
const std::array<std::uint32_t, 256> kLinearOf = [] {
  std::array<std::uint32_t, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = LinearOfComponent(static_cast<std::uint8_t>(c));
  return table;
}();

// The same in linear light, the mean back in sRGB: the color the eye sees
// when it mixes the pixels, as it mixes a cell's ink and paper at a distance.
struct LinearSum {
  unsigned red = 0, green = 0, blue = 0, count = 0;  // at most 104 times 2^20
  void Add(ColorRef c) {
    red += kLinearOf[RedOf(c)];
    green += kLinearOf[GreenOf(c)];
    blue += kLinearOf[BlueOf(c)];
    ++count;
  }
  ColorRef Mean() const {
    const unsigned half = count / 2;
    return MakeColor(ComponentOfLinear((red + half) / count), ComponentOfLinear((green + half) / count),
                     ComponentOfLinear((blue + half) / count));
  }
};

// The means of the pixels under the ink and of the rest; a group with no
// pixels takes the other's mean (it is not seen).
template <typename Sum>
void MeansOf(const Sum& under_ink, const Sum& rest, ColorRef& foreground, ColorRef& background) {
  foreground = under_ink.count ? under_ink.Mean() : rest.Mean();
  background = rest.count ? rest.Mean() : foreground;
}

// Byte means for the split, which compares sRGB values; a cell is drawn in
// the means in linear light.
void MeansUnder(const CellPixels& cell, const CellBits& ink, ColorRef& foreground, ColorRef& background) {
  const std::uint64_t under_ink = PackedSumUnder(cell, ink);
  MeansOf(ColorSum(under_ink), ColorSum(cell.whole - under_ink), foreground, background);
}
void ShownMeansUnder(const CellPixels& cell, const CellBits& ink, ColorRef& foreground, ColorRef& background) {
  LinearSum under_ink, rest;
  ForEachBit(Both(ink, cell.inside), [&](int j) { under_ink.Add(cell.colors[j]); });
  ForEachBit(Without(cell.inside, ink), [&](int j) { rest.Add(cell.colors[j]); });
  MeansOf(under_ink, rest, foreground, background);
}

// Luma times 10000 from the sRGB components (Rec. 709 weights); of a sum of
// pixels, the sum of their lumas.
long long LumaOf(const ColorSum& sum) { return 2126LL * sum.red + 7152LL * sum.green + 722LL * sum.blue; }
int LumaOf(ColorRef c) { return static_cast<int>(LumaOf(ColorSum(PackedColor(c)))); }

int SquaredDistance(ColorRef p, ColorRef q) {
  const int dr = static_cast<int>(RedOf(p)) - static_cast<int>(RedOf(q));
  const int dg = static_cast<int>(GreenOf(p)) - static_cast<int>(GreenOf(q));
  const int db = static_cast<int>(BlueOf(p)) - static_cast<int>(BlueOf(q));
  return dr * dr + dg * dg + db * db;
}

// The darker group of the split, as bits of the cell: the ink of the
// black-and-white convention, which the glyph is matched to.
CellBits LumaMeanSplit(const CellPixels& cell) {
  const long long sum = LumaOf(ColorSum(cell.whole));
  CellBits dark;
  ForEachBit(cell.inside, [&](int j) {
    PutBit(dark, j, LumaOf(cell.colors[j]) * static_cast<long long>(cell.count) < sum);
  });
  return dark;
}

CellBits TwoMeansSplit(const CellPixels& cell) {
  CellBits dark = LumaMeanSplit(cell);
  ColorRef dark_mean = 0, light_mean = 0;
  MeansUnder(cell, dark, dark_mean, light_mean);
  for (int round = 0; round < 4 && dark_mean != light_mean; ++round) {
    CellBits next;
    ForEachBit(cell.inside, [&](int j) {
      PutBit(next, j, SquaredDistance(cell.colors[j], dark_mean) < SquaredDistance(cell.colors[j], light_mean));
    });
    if (next == dark) break;
    dark = next;
    MeansUnder(cell, dark, dark_mean, light_mean);
  }
  // The group of the lower mean luma is the dark one.
  return LumaOf(dark_mean) > LumaOf(light_mean) ? Without(cell.inside, dark) : dark;
}

CellBits WidestChannelSplit(const CellPixels& cell) {
  int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
  const auto component = [](ColorRef c, int i) { return static_cast<int>((c >> (8 * i)) & 255u); };
  ForEachBit(cell.inside, [&](int j) {
    for (int i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], component(cell.colors[j], i));
      high[i] = std::max(high[i], component(cell.colors[j], i));
    }
  });
  int widest = 0;
  for (int i = 1; i < 3; ++i) {
    if (high[i] - low[i] > high[widest] - low[widest]) widest = i;
  }
  CellBits dark;
  ForEachBit(cell.inside, [&](int j) {
    PutBit(dark, j, 2 * component(cell.colors[j], widest) < low[widest] + high[widest]);
  });
  return dark;
}

CellBits SplitOf(const CellPixels& cell, ColorSplit split) {
  switch (split) {
    case ColorSplit::kLumaMean:
      return LumaMeanSplit(cell);
    case ColorSplit::kWidestChannel:
      return WidestChannelSplit(cell);
    case ColorSplit::kTwoMeans:
      break;
  }
  return TwoMeansSplit(cell);
}

// How near the cell two flat colors come, split by `ink`: painted in each
// group's mean, the squared RGB error is the pixels' sum of squares less
// |sum|^2 / count of each group, so the larger that part, the nearer. Kept as
// a fraction to be compared exactly (numerator below 2^38, denominator 2^12).
struct SplitFit {
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;
  bool NearerThan(const SplitFit& other) const {
    return numerator * other.denominator > other.numerator * denominator;
  }
};

SplitFit FitOf(const CellPixels& cell, const CellBits& ink) {
  const std::uint64_t packed_under_ink = PackedSumUnder(cell, ink);
  const ColorSum whole(cell.whole), under_ink(packed_under_ink), rest(cell.whole - packed_under_ink);
  const auto squared = [](const ColorSum& sum) {
    return std::int64_t{sum.red} * sum.red + std::int64_t{sum.green} * sum.green + std::int64_t{sum.blue} * sum.blue;
  };
  if (under_ink.count == 0 || rest.count == 0) return {squared(whole), whole.count};
  return {squared(under_ink) * rest.count + squared(rest) * under_ink.count,
          std::int64_t{under_ink.count} * rest.count};
}

// The glyphs the pick by color error weighs besides the agreement's two: the
// allowed codes nearest the split in bits, as it is or as its complement (a
// glyph drawn either way round), nearest first, the lower code first at the
// same distance. Eight come within about a tenth of the gain of weighing
// every glyph.
constexpr std::size_t kCandidates = 8;


}  // namespace

ColoredArt EmptyArt(const ColorPicture& picture) {
  ColoredArt art = picture.whole_cells
                       ? ColoredArt{picture.width / CELL_WIDTH, picture.height / CELL_HEIGHT, {}}
                       : ColoredArt{CellsPerRow(picture.width), CellRows(picture.height), {}};
  art.cells.resize(static_cast<std::size_t>(art.cells_per_row) * art.rows);
  return art;
}

ColoredArt ForegroundColoredCells(const ColorPicture& picture, std::u16string_view glyphs, const GlyphList& list) {
  ColoredArt art = EmptyArt(picture);
  const std::vector<CellBits>& masks = list.masks;
  CellPixels cell;
  const std::size_t row_length = static_cast<std::size_t>(art.cells_per_row) + 2;  // codes and CR LF
  for (int row = 0; row < art.rows; ++row) {
    for (int column = 0; column < art.cells_per_row; ++column) {
      ColoredCell& out = art.cells[static_cast<std::size_t>(row) * art.cells_per_row + column];
      const std::size_t at = row * row_length + column;
      out.code = at < glyphs.size() ? glyphs[at] : ' ';
      GatherCell(picture, column, row, cell);
      if (cell.count == 0) continue;
      ColorRef background = 0;
      ShownMeansUnder(cell, masks[out.code], out.foreground, background);
    }
  }
  return art;
}

ColoredArt TwoColorCells(const ColorPicture& picture, const GlyphMatcher& matcher, const GlyphList& list,
                         ColorSplit split, GlyphPick pick) {
  ColoredArt art = EmptyArt(picture);
  const std::vector<CellBits>& masks = list.masks;
  CellPixels cell;
  for (int row = 0; row < art.rows; ++row) {
    for (int column = 0; column < art.cells_per_row; ++column) {
      ColoredCell& out = art.cells[static_cast<std::size_t>(row) * art.cells_per_row + column];
      GatherCell(picture, column, row, cell);
      // A cell wholly outside the picture shows nothing: a space, though the
      // set may have no blank (its least-ink glyph would show at every row's end).
      if (cell.count == 0) continue;
      // The complement's best glyph is the best inverse glyph for the split.
      const CellBits dark = SplitOf(cell, split);
      const CellBits light = Without(cell.inside, dark);
      // With the pick by color error, the glyphs nearest the split after the agreement's two.
      std::array<GlyphIndex, 2 + kCandidates> candidates;
      const std::span<GlyphIndex> nearest =
          std::span(candidates).subspan(2, pick == GlyphPick::kColorError ? kCandidates : 0);
      const GlyphMatcher::SplitMatch match = matcher.MatchSplit(dark, light, nearest);
      const GlyphIndex direct = match.cell;
      const GlyphIndex inverse = match.other;
      const auto distance = [&](const CellBits& bits, GlyphIndex code) {
        return CountCellBits(CellBits{bits.low ^ masks[code].low, bits.high ^ masks[code].high});
      };
      out.code = distance(light, inverse) < distance(dark, direct) ? inverse : direct;
      if (pick == GlyphPick::kColorError) {
        // The glyph of the candidates that paints the cell nearest its pixels
        // (the first of them on a tie: the agreement's own choice).
        candidates[0] = out.code;
        candidates[1] = out.code == direct ? inverse : direct;
        const std::size_t count = 2 + match.nearest;
        SplitFit best;
        for (std::size_t i = 0; i < count; ++i) {
          // The nearest often hold the agreement's two again: weighed once.
          if ((i >= 1 && candidates[i] == candidates[0]) || (i >= 2 && candidates[i] == candidates[1])) continue;
          const SplitFit fit = FitOf(cell, masks[candidates[i]]);
          if (i == 0 || fit.NearerThan(best)) {
            best = fit;
            out.code = candidates[i];
          }
        }
      }
      ShownMeansUnder(cell, masks[out.code], out.foreground, out.background);
    }
  }
  return art;
}

void ReduceToColorMode(ColoredArt& art, ColorMode mode) {
  if (mode != ColorMode::k16 && mode != ColorMode::k256) return;
  const ColorPalette palette = mode == ColorMode::k16 ? ColorPalette::k16 : ColorPalette::k256;
  // Neighbouring cells often share a color: the last answer is kept.
  CellColor last_color = kTerminalColor, last_entry = kTerminalColor;
  const auto reduce = [&](CellColor& color) {
    if (color == kTerminalColor) return;
    if (color != last_color) {
      last_color = color;
      last_entry = static_cast<CellColor>(NearestPaletteEntry(color, palette));
    }
    color = last_entry;
  };
  for (ColoredCell& cell : art.cells) {
    reduce(cell.foreground);
    reduce(cell.background);
  }
}

ColorRef ShownColor(CellColor color, ColorMode mode, ColorRef terminal) {
  if (color == kTerminalColor) return terminal;
  if (mode == ColorMode::k16 || mode == ColorMode::k256) return XtermColor(static_cast<int>(color));
  return color;
}
