// gw_bench: the performance figures of the glyph matching and the conversion.
// A measuring program, not a test: tests/bench/run_bench.sh runs it.
//   gw_bench matcher MASKS.txt PICTURE.ppm   the matchers on a picture's cells and on random cells
//   gw_bench.exe convert [--no-window] PICTURE
//                                            (Windows) per-pixel method against the fast path, the
//                                            stages, the matchers, the preview, the progress updates
//   gw_bench masks [FONT]                    (native) building the glyph mask table, whole and by stage
//   gw_bench colors MASKS.txt PICTURE.ppm...  the two-color cells' splits against the full search
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "color_bench.h"
#include "matcher_bench.h"
#ifdef _WIN32
#include "conversion_bench_win.h"
#else
#include "glyph_masks_bench_linux.h"
#endif

namespace {

constexpr int kThreshold = 366;

int RunMatcherSection(const std::string& masks_path, const std::string& picture_path) {
  GlyphMaskTable table;
  if (!ReadMaskTable(masks_path, table)) {
    std::fprintf(stderr, "gw_bench: '%s' is not a mask table\n", masks_path.c_str());
    return 1;
  }
  BenchPicture picture;
  if (!ReadPpm(picture_path, picture)) {
    std::fprintf(stderr, "gw_bench: '%s' is not a binary PPM\n", picture_path.c_str());
    return 1;
  }
  const bool agree =
      RunMatcherBench(table, CellsOfPicture(picture, kThreshold), picture_path + " at threshold 366") &&
      RunMatcherBench(table, RandomCells(100000, 1), "random cells");
  return agree ? 0 : 1;
}

int RunColorSection(const std::string& masks_path, const std::vector<std::string>& pictures) {
  GlyphMaskTable table;
  if (!ReadMaskTable(masks_path, table)) {
    std::fprintf(stderr, "gw_bench: '%s' is not a mask table\n", masks_path.c_str());
    return 1;
  }
  return RunColorBench(table, pictures) ? 0 : 1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: gw_bench matcher MASKS.txt PICTURE.ppm\n"
               "       gw_bench colors MASKS.txt PICTURE.ppm...\n"
               "       gw_bench convert [--no-window] PICTURE   (Windows build)\n"
               "       gw_bench masks [FONT]                    (native build)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "matcher") == 0) return RunMatcherSection(argv[2], argv[3]);
  if (argc >= 4 && std::strcmp(argv[1], "colors") == 0) {
    return RunColorSection(argv[2], std::vector<std::string>(argv + 3, argv + argc));
  }
#ifdef _WIN32
  if (argc == 3 && std::strcmp(argv[1], "convert") == 0) return RunConversionBench(argv[2], true);
  if (argc == 4 && std::strcmp(argv[1], "convert") == 0 && std::strcmp(argv[2], "--no-window") == 0) {
    return RunConversionBench(argv[3], false);
  }
#else
  if ((argc == 2 || argc == 3) && std::strcmp(argv[1], "masks") == 0) {
    return RunGlyphMasksBench(argc == 3 ? argv[2] : "") ? 0 : 1;
  }
#endif
  return Usage();
}
