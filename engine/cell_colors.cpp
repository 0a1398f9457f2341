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

// The pixels of one cell inside the picture, with their places in the cell.
struct CellPixels {
  std::array<ColorRef, CELL_PIXELS> colors;
  std::array<std::uint8_t, CELL_PIXELS> places;  // j = y * 8 + x
  int count = 0;
  CellBits inside;
};

void GatherCell(const ColorPicture& picture, int column, int row, CellPixels& cell) {
  cell.count = 0;
  cell.inside = {};
  const int x0 = column * CELL_WIDTH;
  const int y0 = row * CELL_HEIGHT;
  const int columns = std::clamp(picture.width - x0, 0, CELL_WIDTH);
  const int rows = std::clamp(picture.height - y0, 0, CELL_HEIGHT);
  for (int y = 0; y < rows; ++y) {
    const ColorRef* line = picture.pixels + static_cast<std::size_t>(y0 + y) * picture.width + x0;
    for (int x = 0; x < columns; ++x) {
      cell.colors[cell.count] = line[x];
      cell.places[cell.count] = static_cast<std::uint8_t>(y * CELL_WIDTH + x);
      ++cell.count;
    }
    SetCellRow(cell.inside, y, static_cast<std::uint8_t>((1u << columns) - 1));
  }
}

bool HasBit(const CellBits& bits, int j) { return ((j < 64 ? bits.low >> j : bits.high >> (j - 64)) & 1u) != 0; }
void SetBit(CellBits& bits, int j) {
  if (j < 64) {
    bits.low |= std::uint64_t{1} << j;
  } else {
    bits.high |= std::uint64_t{1} << (j - 64);
  }
}
int CountBits(const CellBits& bits) { return std::popcount(bits.low) + std::popcount(bits.high); }

struct ColorSum {
  unsigned red = 0, green = 0, blue = 0, count = 0;
  void Add(ColorRef c) {
    red += RedOf(c);
    green += GreenOf(c);
    blue += BlueOf(c);
    ++count;
  }
  // Rounded to the nearest; only called with count > 0.
  ColorRef Mean() const {
    const unsigned half = count / 2;
    return MakeColor((red + half) / count, (green + half) / count, (blue + half) / count);
  }
};

// The same in linear light, the mean back in sRGB: the color the eye sees
// when it mixes the pixels, as it mixes a cell's ink and paper at a distance.
struct LinearSum {
  unsigned red = 0, green = 0, blue = 0, count = 0;  // at most 104 times 2^20
  void Add(ColorRef c) {
    red += LinearOfComponent(RedOf(c));
    green += LinearOfComponent(GreenOf(c));
    blue += LinearOfComponent(BlueOf(c));
    ++count;
  }
  ColorRef Mean() const {
    const unsigned half = count / 2;
    return MakeColor(ComponentOfLinear((red + half) / count), ComponentOfLinear((green + half) / count),
                     ComponentOfLinear((blue + half) / count));
  }
};

// The means of the cell's pixels under `ink` and under the rest; a group with
// no pixels takes the other's mean (it is not seen).
template <typename Sum>
void MeansUnder(const CellPixels& cell, const CellBits& ink, ColorRef& foreground, ColorRef& background) {
  Sum under_ink, rest;
  for (int k = 0; k < cell.count; ++k) (HasBit(ink, cell.places[k]) ? under_ink : rest).Add(cell.colors[k]);
  foreground = under_ink.count ? under_ink.Mean() : rest.Mean();
  background = rest.count ? rest.Mean() : foreground;
}

// Byte means for the split, which compares sRGB values; a cell is drawn in
// the means in linear light.
void MeansUnder(const CellPixels& cell, const CellBits& ink, ColorRef& foreground, ColorRef& background) {
  MeansUnder<ColorSum>(cell, ink, foreground, background);
}
void ShownMeansUnder(const CellPixels& cell, const CellBits& ink, ColorRef& foreground, ColorRef& background) {
  MeansUnder<LinearSum>(cell, ink, foreground, background);
}

// Luma times 10000 from the sRGB components (Rec. 709 weights).
int LumaOf(ColorRef c) { return 2126 * static_cast<int>(RedOf(c)) + 7152 * static_cast<int>(GreenOf(c)) + 722 * static_cast<int>(BlueOf(c)); }

int SquaredDistance(ColorRef p, ColorRef q) {
  const int dr = static_cast<int>(RedOf(p)) - static_cast<int>(RedOf(q));
  const int dg = static_cast<int>(GreenOf(p)) - static_cast<int>(GreenOf(q));
  const int db = static_cast<int>(BlueOf(p)) - static_cast<int>(BlueOf(q));
  return dr * dr + dg * dg + db * db;
}

// The darker group of the split, as bits of the cell: the ink of the
// black-and-white convention, which the glyph is matched to.
CellBits LumaMeanSplit(const CellPixels& cell) {
  long long sum = 0;
  for (int k = 0; k < cell.count; ++k) sum += LumaOf(cell.colors[k]);
  CellBits dark;
  for (int k = 0; k < cell.count; ++k) {
    if (LumaOf(cell.colors[k]) * static_cast<long long>(cell.count) < sum) SetBit(dark, cell.places[k]);
  }
  return dark;
}

CellBits TwoMeansSplit(const CellPixels& cell) {
  CellBits dark = LumaMeanSplit(cell);
  for (int round = 0; round < 4; ++round) {
    ColorRef dark_mean = 0, light_mean = 0;
    MeansUnder(cell, dark, dark_mean, light_mean);
    if (dark_mean == light_mean) break;
    CellBits next;
    for (int k = 0; k < cell.count; ++k) {
      if (SquaredDistance(cell.colors[k], dark_mean) < SquaredDistance(cell.colors[k], light_mean)) {
        SetBit(next, cell.places[k]);
      }
    }
    if (next == dark) break;
    dark = next;
  }
  // The group of the lower mean luma is the dark one.
  ColorRef dark_mean = 0, light_mean = 0;
  MeansUnder(cell, dark, dark_mean, light_mean);
  if (LumaOf(dark_mean) > LumaOf(light_mean)) {
    dark.low = ~dark.low & cell.inside.low;
    dark.high = ~dark.high & cell.inside.high;
  }
  return dark;
}

CellBits WidestChannelSplit(const CellPixels& cell) {
  int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
  const auto component = [](ColorRef c, int i) { return static_cast<int>((c >> (8 * i)) & 255u); };
  for (int k = 0; k < cell.count; ++k) {
    for (int i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], component(cell.colors[k], i));
      high[i] = std::max(high[i], component(cell.colors[k], i));
    }
  }
  int widest = 0;
  for (int i = 1; i < 3; ++i) {
    if (high[i] - low[i] > high[widest] - low[widest]) widest = i;
  }
  CellBits dark;
  for (int k = 0; k < cell.count; ++k) {
    if (2 * component(cell.colors[k], widest) < low[widest] + high[widest]) SetBit(dark, cell.places[k]);
  }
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

SplitFit FitOf(const CellPixels& cell, const CellBits& ink, const ColorSum& whole) {
  ColorSum under_ink;
  for (int k = 0; k < cell.count; ++k) {
    if (HasBit(ink, cell.places[k])) under_ink.Add(cell.colors[k]);
  }
  const ColorSum rest{whole.red - under_ink.red, whole.green - under_ink.green, whole.blue - under_ink.blue,
                      whole.count - under_ink.count};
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

ColoredArt EmptyArt(const ColorPicture& picture) {
  ColoredArt art = picture.whole_cells
                       ? ColoredArt{picture.width / CELL_WIDTH, picture.height / CELL_HEIGHT, {}}
                       : ColoredArt{CellsPerRow(picture.width), CellRows(picture.height), {}};
  art.cells.resize(static_cast<std::size_t>(art.cells_per_row) * art.rows);
  return art;
}

}  // namespace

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
      const CellBits light{~dark.low & cell.inside.low, ~dark.high & cell.inside.high};
      const GlyphIndex direct = matcher.Match(dark);
      const GlyphIndex inverse = matcher.Match(light);
      const auto distance = [&](const CellBits& bits, GlyphIndex code) {
        return CountBits(CellBits{bits.low ^ masks[code].low, bits.high ^ masks[code].high});
      };
      out.code = distance(light, inverse) < distance(dark, direct) ? inverse : direct;
      if (pick == GlyphPick::kColorError) {
        // The glyph of the candidates that paints the cell nearest its pixels
        // (the first of them on a tie: the agreement's own choice).
        std::vector<GlyphIndex> candidates = matcher.Nearest(dark, light, kCandidates);
        candidates.insert(candidates.begin(), {out.code, out.code == direct ? inverse : direct});
        ColorSum whole;
        for (int k = 0; k < cell.count; ++k) whole.Add(cell.colors[k]);
        SplitFit best;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
          const SplitFit fit = FitOf(cell, masks[candidates[i]], whole);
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
