/*
 * Gives the benchmark its inputs and clocks. Pictures and glyph masks are read from files, and
 * cells come either from a picture cut into bands or from a seeded generator, so a run can be
 * repeated on the same cells. The two clocks return seconds from an arbitrary start; only
 * differences between two readings are meaningful.
 */
#include "bench_support.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

#include "engine/text_conversion.h"

bool ReadPpm(const std::string& path, BenchPicture& picture) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maximum = 0;
  if (!(in >> magic >> picture.width >> picture.height >> maximum) || magic != "P6" || maximum != 255) return false;
  // Skips exactly one whitespace byte after the maximum; the next byte is already a pixel, even if
  // it looks like a space.
  in.get();
  std::vector<unsigned char> rgb(static_cast<std::size_t>(picture.width) * picture.height * 3);
  if (!in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()))) return false;
  picture.pixels.resize(rgb.size() / 3);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    picture.pixels[i] = MakeColor(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  }
  return true;
}

bool ReadMaskTable(const std::string& path, GlyphMaskTable& table) {
  std::ifstream in(path);
  std::string line;
  int code = 1;
  for (; code < kGlyphCodes && std::getline(in, line); ++code) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() != CELL_PIXELS) return false;
    for (int j = 0; j < CELL_PIXELS; ++j) table.rows[code][j] = line[j] == '1' ? 1 : 0;
  }
  // Too few lines fail here; lines beyond the last code are not read.
  return code == kGlyphCodes;
}

std::vector<CellBits> CellsOfPicture(const BenchPicture& picture, int threshold) {
  std::vector<CellBits> cells;
  std::vector<CellBits> band;
  // With cells 13 high, 30 rows give bands of 13, 13 and 4; 26 rows give 13, 13 and a last band of
  // 0.
  for (int y0 = 0; y0 <= picture.height; y0 += CELL_HEIGHT) {
    const int rows = std::min(CELL_HEIGHT, picture.height - y0);
    ThresholdBandIntoCells(picture.pixels.data() + static_cast<std::size_t>(y0) * picture.width, picture.width,
                           rows, threshold, band);
    cells.insert(cells.end(), band.begin(), band.end());
  }
  return cells;
}

std::vector<CellBits> RandomCells(std::size_t count, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::vector<CellBits> cells(count);
  for (CellBits& cell : cells) {
    // The share of ink is drawn once per cell, then each pixel is drawn with it.
    std::bernoulli_distribution ink(std::uniform_real_distribution<double>(0, 1)(rng));
    for (int j = 0; j < CELL_PIXELS; ++j) {
      // Pixel 70 is bit 6 of `high`.
      if (ink(rng)) (j < 64 ? cell.low : cell.high) |= std::uint64_t{1} << (j % 64);
    }
  }
  return cells;
}

double ThreadCpuSeconds() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
  const auto seconds = [](const FILETIME& t) {
    // A FILETIME counts units of 100 ns in two 32-bit halves, hence the shift and 1e-7.
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1e-7;
  };
  return seconds(kernel) + seconds(user);
#else
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
#endif
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
