/*
 * Runs seven conversions of each picture: three color splits with two glyph picks each, then one
 * exhaustive search as the yardstick. Each result goes through one report step, which paints the
 * art, measures it against the picture and prints a line. One matcher built from the table serves
 * the split runs, while the full search takes the table itself. An unreadable picture ends the
 * bench with false, after the lines of earlier pictures are already printed.
 */
#include "color_bench.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "bench_support.h"
#include "engine/cell_colors.h"
#include "tests/support/two_color_reference.h"

bool RunColorBench(const GlyphMaskTable& table, const std::vector<std::string>& pictures) {
  const GlyphMatcher matcher(table);
  const struct {
    const char* name;
    ColorSplit split;
  } splits[] = {{"luma mean", ColorSplit::kLumaMean},
                {"two means", ColorSplit::kTwoMeans},
                {"widest channel", ColorSplit::kWidestChannel}};
  for (const std::string& path : pictures) {
    BenchPicture bench;
    if (!ReadPpm(path, bench)) {
      std::fprintf(stderr, "gw_bench: '%s' is not a binary PPM\n", path.c_str());
      return false;
    }
    const ColorPicture picture{bench.pixels.data(), bench.width, bench.height};
    // Widened to double before the multiplication, so a large picture cannot overflow int.
    const double pixels = static_cast<double>(bench.width) * bench.height;
    std::printf("%s, %d x %d pixels: RMS RGB error of the painted art, CPU ms\n", path.c_str(), bench.width,
                bench.height);
    const auto report = [&](const char* name, const ColoredArt& art, const RunTime& time) {
      std::printf("  %-24s %7.3f %9.2f\n", name, std::sqrt(PaintedSquaredError(picture, art, table) / pixels),
                  time.cpu * 1000);
    };
    for (const auto& s : splits) {
      for (const GlyphPick pick : {GlyphPick::kAgreement, GlyphPick::kColorError}) {
        ColoredArt art;
        // Each run assigns the art anew, so the report scores the last run's art.
        const RunTime time = TimeRuns([&] { art = TwoColorCells(picture, matcher, table, s.split, pick); });
        report((std::string(s.name) + (pick == GlyphPick::kAgreement ? ", bits" : ", color")).c_str(), art, time);
      }
    }
    ColoredArt best;
    const RunTime time =
        TimeRuns([&] { best = TwoColorFullSearch(picture, table, AllowedCodesOf(CharacterSet::kAll)); }, 0, 1);
    report("full search", best, time);
  }
  return true;
}
