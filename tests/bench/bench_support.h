#pragma once
// Small helpers shared by the benchmark's sections: pictures, mask tables, timing.
#include <string>
#include <vector>

#include "engine/cell_bits.h"
#include "engine/glyph_mask_table.h"
#include "imaging/color.h"

struct BenchPicture {
  int width = 0;
  int height = 0;
  std::vector<ColorRef> pixels;  // top row first
};

// A binary PPM (P6, maximum 255) as written by ImageMagick's convert -strip.
bool ReadPpm(const std::string& path, BenchPicture& picture);

// The output of "glyphwright-cli masks": 255 lines of 104 '0'/'1', line c for code c.
bool ReadMaskTable(const std::string& path, GlyphMaskTable& table);

// Every cell of the picture at the threshold, in the conversion's order.
std::vector<CellBits> CellsOfPicture(const BenchPicture& picture, int threshold);

// Cells with a random share of ink each (from none to all), so the matcher
// sees every density and almost no cell twice.
std::vector<CellBits> RandomCells(std::size_t count, unsigned seed);

// CPU time of the calling thread, and wall-clock time. The machine is shared,
// so CPU time is the figure a busy neighbour changes least.
double ThreadCpuSeconds();
double WallSeconds();

struct RunTime {
  double cpu = 0;   // CPU seconds of this thread per run, the mean
  double wall = 0;  // wall-clock seconds of the quickest run
  int runs = 0;
};

// Runs `run` at least `min_runs` times and until it has used `min_cpu`
// seconds of CPU (the thread clock may tick in steps of 10 ms or more).
template <typename Run>
RunTime TimeRuns(Run&& run, double min_cpu = 0.5, int min_runs = 3) {
  RunTime time;
  time.wall = 1e30;
  const double cpu_start = ThreadCpuSeconds();
  double cpu_used = 0;
  while (time.runs < min_runs || cpu_used < min_cpu) {
    const double wall_start = WallSeconds();
    run();
    const double wall = WallSeconds() - wall_start;
    if (wall < time.wall) time.wall = wall;
    ++time.runs;
    cpu_used = ThreadCpuSeconds() - cpu_start;
  }
  time.cpu = cpu_used / time.runs;
  return time;
}
