/*
 * Loads one picture into the source slot and puts it through the conversion, the matchers and the
 * preview by a quick and a slow route, comparing what they produce. The image slots are shared
 * state: the source slot must be filled before anything else here runs, and the preview step
 * overwrites the preview slot. Pixels and cells are taken out of the slot once and handed to the
 * stage timings and the matcher comparison. A mismatch does not stop the run; it is carried
 * through to the exit code.
 */
#include "conversion_bench_win.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "bench_support.h"
#include "engine/create_ascii_win.h"
#include "engine/engine_startup.h"
#include "engine/preview_win.h"
#include "engine/recent_cell_codes.h"
#include "engine/slot_conversion_win.h"
#include "engine/text_conversion.h"
#include "imaging/drawing.h"
#include "imaging/image_loader.h"
#include "imaging/image_slots.h"
#include "matcher_bench.h"
#include "tests/support/preview_reference_win.h"
#include "tests/support/slot_conversion_reference_win.h"
#include "ui/control_ids.h"
#include "ui/window_layer.h"

namespace {

constexpr int kThreshold = 366;  // the slider's start value

// Keeps the compiler from dropping work whose result is otherwise unused.
volatile unsigned g_sink = 0;

bool LoadSource(const std::string& path) {
  if (LoadImageFile(IMAGE_SOURCE, path.c_str())) return true;
  std::fprintf(stderr, "gw_bench: cannot load '%s'\n", path.c_str());
  return false;
}

BenchPicture PictureOfSlot(int slot) {
  BenchPicture picture;
  // The width and height calls name no slot: they answer for the image selected here, so the
  // selection has to come first.
  SelectImage(slot);
  picture.width = CurrentImageWidth();
  picture.height = CurrentImageHeight();
  ReadImageRows(slot, 0, picture.height, picture.pixels);
  return picture;
}

// Both methods without progress reports: what the conversion itself costs.
bool ComparePlainAndFast(std::size_t cells) {
  std::string fast_text;
  const RunTime fast = TimeRuns([&] { fast_text = ConvertSlotToText(IMAGE_SOURCE, kThreshold).text; });
  std::string plain_text;
  const RunTime plain =
      TimeRuns([&] { plain_text = ConvertSlotToTextPixelByPixel(IMAGE_SOURCE, kThreshold).text; }, 0, 1);
  // Compares the texts left by the last run of each method.
  const bool same = fast_text == plain_text;
  // Seconds become nanoseconds per cell: 0.5 s over 100000 cells prints as 5000 ns/cell.
  std::printf("  per-pixel method (ReadPixel x 104, byte matcher)   %8.3f s CPU  (%.0f ns/cell, wall %.3f s)\n",
              plain.cpu, plain.cpu * 1e9 / static_cast<double>(cells), plain.wall);
  std::printf("  fast path (bulk rows, bit planes, bit matcher)     %8.3f s CPU  (%.0f ns/cell, wall %.3f s)\n",
              fast.cpu, fast.cpu * 1e9 / static_cast<double>(cells), fast.wall);
  std::printf("  speed-up %.0fx (CPU), %.0fx (wall); text %s (%zu bytes)\n", plain.cpu / fast.cpu,
              plain.wall / fast.wall, same ? "identical" : "DIFFERENT", fast_text.size());
  return same;
}

// Where the fast path's time goes, one stage at a time.
void BreakDownFastPath(const BenchPicture& picture, const std::vector<CellBits>& cells) {
  std::vector<ColorRef> band;
  // Reads the picture band by band, one row of cells at a time. The last band is cut to the rows
  // that remain: a picture three rows taller than two cells is read as two full bands and one of
  // three rows.
  const RunTime read = TimeRuns([&] {
    for (int y0 = 0; y0 < picture.height; y0 += CELL_HEIGHT) {
      ReadImageRows(IMAGE_SOURCE, y0, std::min(CELL_HEIGHT, picture.height - y0), band);
    }
  });
  std::vector<CellBits> cellband;
  const RunTime threshold = TimeRuns([&] {
    // Unlike the reading loop, this one also runs for y0 equal to the height. When the height is a
    // multiple of CELL_HEIGHT, the last call therefore gets zero rows and a pointer just past the
    // last pixel, which must not be read.
    for (int y0 = 0; y0 <= picture.height; y0 += CELL_HEIGHT) {
      ThresholdBandIntoCells(picture.pixels.data() + static_cast<std::size_t>(y0) * picture.width, picture.width,
                             std::min(CELL_HEIGHT, picture.height - y0), kThreshold, cellband);
    }
  });
  const GlyphMatcher matcher(TheGlyphMaskTable());
  unsigned sum = 0;
  const RunTime cached = TimeRuns([&] {
    // Made inside the timed run, so that each run starts with no remembered cells and pays for
    // filling the cache.
    RecentCellCodes codes(matcher);
    for (const CellBits& cell : cells) sum += codes.Match(cell);
  });
  const RunTime uncached = TimeRuns([&] {
    for (const CellBits& cell : cells) sum += matcher.Match(cell);
  });
  // The sum gathers the codes of both loops over all their runs. It may wrap around, which is
  // harmless for an unsigned value that nobody reads.
  g_sink = sum;
  std::printf("  fast path by stage: bulk row reads %.3f s, thresholding into cells %.3f s,\n"
              "    matching %.3f s with the cache of recent cells (%.3f s without)\n",
              read.cpu, threshold.cpu, cached.cpu, uncached.cpu);
}

// The preview of this picture: scaled into the 285 x 273 slot and thresholded.
bool ComparePreviews() {
  if (!NewImage(IMAGE_PREVIEW, kPreviewWidth, kPreviewHeight)) return false;
  // The drawing target is taken while the preview slot is selected. Selecting the source
  // afterwards supplies the picture to draw, so the two selections must keep this order.
  const auto draw_scaled = [] {
    SelectImage(IMAGE_PREVIEW);
    BeginDrawing(CurrentImageTarget());
    DrawImageScaled(SelectImage(IMAGE_SOURCE), 0, 0, kPreviewWidth, kPreviewHeight);
    EndDrawing();
  };
  std::vector<ColorRef> bulk_pixels, plain_pixels;
  const RunTime scaling = TimeRuns(draw_scaled, 0.2);
  // Thresholding changes the preview slot in place, so every run has to draw the scaled picture
  // again first. The scaling is timed alone above for that reason and subtracted when printing: 5
  // ms for both steps with 3 ms of scaling leaves 2 ms.
  const RunTime bulk = TimeRuns([&] {
    draw_scaled();
    RenderBlackWhite(IMAGE_PREVIEW, kThreshold);
  }, 0.2);
  // Must be read out before the other method draws over the same slot.
  ReadImageRows(IMAGE_PREVIEW, 0, kPreviewHeight, bulk_pixels);
  const RunTime plain = TimeRuns([&] {
    draw_scaled();
    RenderBlackWhitePixelByPixel(IMAGE_PREVIEW, kThreshold);
  }, 0.2);
  ReadImageRows(IMAGE_PREVIEW, 0, kPreviewHeight, plain_pixels);
  const bool same = bulk_pixels == plain_pixels;
  std::printf("  preview 285 x 273: scaling %.2f ms; thresholding pixel by pixel %.2f ms, in bulk %.2f ms "
              "(CPU); pixels %s\n",
              scaling.cpu * 1e3, (plain.cpu - scaling.cpu) * 1e3, (bulk.cpu - scaling.cpu) * 1e3,
              same ? "identical" : "DIFFERENT");
  return same;
}

// A window with the progress bar and the status text, as the main window has them.
bool OpenProgressWindow() {
  HWND window = OpenAppWindow(WINDOW_MAIN, 0, 0, 400, 120, WS_OVERLAPPEDWINDOW, "gw_bench");
  if (!window) return false;
  // The calls that create the controls take no parent, so it has to be set before them.
  SetControlParent(window);
  return CreateProgressBar(ID_PROGRESS, 10, 10, 380, 20, 0, 100) &&
         CreateTextLabel(ID_STATUS, 10, 40, 380, 20, "0%");
}

// The bar, the status text and one handled message every 20 cells. Wall
// time, since much of it is spent in the window system's server and the X
// server rather than in this thread.
void MeasureProgressShare(std::size_t cells) {
  // A missing window only skips this measurement; it does not make the bench fail.
  if (!OpenProgressWindow()) {
    std::printf("  progress updates: no window could be opened, not measured\n");
    return;
  }
  long updates = 0;
  const RunTime reporting = TimeRuns([&] {
    // Reset in each run, so the count printed is that of one conversion and not of all runs
    // together.
    updates = 0;
    ConvertSlotToText(IMAGE_SOURCE, kThreshold, [&](const ConversionProgress& progress) {
      ShowConversionProgress(progress);
      ++updates;
    });
  }, 0, 3);
  const RunTime quiet = TimeRuns([&] { ConvertSlotToText(IMAGE_SOURCE, kThreshold); }, 0, 3);
  // The lower bound of 1 avoids a division by zero when no update came, and the share is held at 0
  // when noise makes the reporting run the quicker one. With 1.2 s reporting, 0.9 s quiet and 3000
  // updates, this prints 100 us each and 25 %.
  std::printf("  with progress bar, status text and PollEvent every 20 cells: %.3f s wall (%.3f s CPU),\n"
              "    without: %.3f s wall (%.3f s CPU); %ld updates, %.0f us each; updates take %.0f %% of the "
              "conversion's wall time (%zu cells)\n",
              reporting.wall, reporting.cpu, quiet.wall, quiet.cpu, updates,
              (reporting.wall - quiet.wall) * 1e6 / static_cast<double>(std::max(updates, 1L)),
              100.0 * std::max(0.0, reporting.wall - quiet.wall) / reporting.wall, cells);
}

}  // namespace

int RunConversionBench(const std::string& picture_path, bool with_window) {
  if (with_window) InitWindowLayer();
  StartEngine();
  if (!LoadSource(picture_path)) return 1;
  const BenchPicture picture = PictureOfSlot(IMAGE_SOURCE);
  const std::vector<CellBits> cells = CellsOfPicture(picture, kThreshold);
  std::printf("conversion of %s (%d x %d, %zu cells) at threshold %d, %s build, hardware popcount %s\n",
              picture_path.c_str(), picture.width, picture.height, cells.size(), kThreshold,
              sizeof(void*) == 8 ? "x86_64" : "i686", HardwarePopcountAvailable() ? "present" : "absent");

  // In the lines below, each call stands to the left of "&& ok", so it still runs after an earlier
  // mismatch. Swapping the operands would skip it.
  bool ok = ComparePlainAndFast(cells.size());
  BreakDownFastPath(picture, cells);
  ok = RunMatcherBench(TheGlyphMaskTable(), cells, "the cells of this picture") && ok;
  ok = RunMatcherBench(TheGlyphMaskTable(), RandomCells(100000, 1), "random cells") && ok;
  ok = ComparePreviews() && ok;
  if (with_window) MeasureProgressShare(cells.size());
  return ok ? 0 : 1;
}
