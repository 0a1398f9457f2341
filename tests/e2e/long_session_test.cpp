// A long session: round after round the application loads pictures of every
// kind and size (some through the open dialog), fails on bad ones, shows the
// black-and-white preview and converts, and its GDI objects, its windows and
// its memory must come back to their level after every round.
//
// GW_LONG_SESSION_ROUNDS sets the number of rounds (default 10). The figures
// of every round go to <out>\long-session.csv and a summary to the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bad_inputs.h"
#include "process_resources.h"

namespace e2e {
namespace {

constexpr int kDefaultRounds = 10;
// The first rounds fill what is filled once (the dialog's libraries, Wine's
// caches of icons and fonts): GDI objects were seen to rise until the fourth
// round and stay put after it. The level is taken in the second half of the
// session, after at least this many rounds.
constexpr int kWarmUpRounds = 4;
// Windows come back exactly when nothing is lost. GDI objects too, but for
// Wine's open dialog, which fills its icon caches in steps of a few objects
// now and then long after the warm-up (seen: +6 in round 9 of one session;
// +2, +6, +6 and +1 in rounds 15, 19, 43 and 58 of 200, nothing after). A
// leak makes a new high nearly every round instead: in the steady part the
// count may reach a new high in at most a fifth of the rounds (two at least),
// and rise by at most this much in all. Memory moves a little with the heaps.
constexpr long kGdiCacheObjects = 16;
constexpr long kUserNoise = 0;
constexpr double kPrivateNoiseBytes = 4.0 * 1024 * 1024;
// A trend of this much per round would add up to a leak worth a look; one
// lost picture of the 2000 x 1500 step alone is about 12 MB.
constexpr double kPrivateSlopeBytesPerRound = 16.0 * 1024;

struct Step {
  const char* input;  // the case in the manifest
  const char* name;   // its short name in the work folder (the command line is long)
  bool convert;       // "Create ASCII" after loading it
};

// Every format, the smallest and the widest pictures, a large photograph,
// and failed loads between them. One more load per round goes through the
// open dialog.
constexpr Step kRound[] = {
    {"BMP 64 x 48", "b.bmp", true},
    {"text named .png", "t.png", false},
    {"ICO 32 x 32", "i.ico", false},
    {"PNG 300 x 200", "p.png", true},
    {"missing file", "m.png", false},
    {"1 x 1 PNG", "1.png", false},
    {"32767 x 1 PNG", "w.png", true},
    {"PNG declaring 100000 x 100000", "d.png", false},
    {"JPEG 2000 x 1500", "j.jpg", true},
    {"CMYK JPEG", "c.jpg", false},
};
constexpr const char* kDialogStep = "JPEG 227 x 149";

int Rounds() {
  const char* set = std::getenv("GW_LONG_SESSION_ROUNDS");
  const int rounds = set != nullptr ? std::atoi(set) : kDefaultRounds;
  return std::max(rounds, kWarmUpRounds + 2);
}

struct Figures {
  int round;
  ProcessResources resources;
  double seconds;
};

// Least-squares slope of private bytes per round.
double PrivateSlope(const std::vector<Figures>& figures) {
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const Figures& f : figures) {
    const double x = f.round;
    const double y = static_cast<double>(f.resources.privateBytes);
    n += 1;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  const double denominator = n * sxx - sx * sx;
  return denominator == 0 ? 0 : (n * sxy - sx * sy) / denominator;
}

void WriteFigures(const std::vector<Figures>& figures, const std::string& path) {
  std::ofstream out(path);
  out << "round,gdi_objects,user_objects,private_kb,working_set_kb,seconds\n";
  for (const Figures& f : figures) {
    out << f.round << ',' << f.resources.gdiObjects << ',' << f.resources.userObjects << ','
        << f.resources.privateBytes / 1024 << ',' << f.resources.workingSet / 1024 << ',' << f.seconds << '\n';
  }
}

using LongSessionTest = BadInputsAppTest;

TEST_F(LongSessionTest, ResourcesComeBackToTheirLevelAfterEveryRound) {
  const int rounds = Rounds();
  // Short copies in the work folder, and the preview each good one must give.
  std::map<std::string, Pixels> previews;
  for (const Step& step : kRound) {
    const BadInput& input = Input(step.input);
    if (FileExists(input.path)) {
      ASSERT_TRUE(CopyFileA(input.path.c_str(), WorkPath(step.name).c_str(), FALSE));
    }
    if (input.loads) previews[step.name] = ExpectedPreview(WorkPath(step.name), 366, WorkDir());
  }
  const BadInput& dialogInput = Input(kDialogStep);
  const Pixels dialogPreview = ExpectedPreview(dialogInput.path, 366, WorkDir());

  // An empty parameter ("") is taken by its press like any other and makes
  // that press ask with the open dialog.
  std::string parameters;
  for (int round = 0; round < rounds; ++round) {
    for (const Step& step : kRound) parameters += std::string(step.name) + " ";
    parameters += "\"\" ";
  }
  ASSERT_NO_FATAL_FAILURE(StartApp(parameters));
  ASSERT_EQ(TrackbarValue(), 366) << "the previews were made for the slider's start value";

  std::vector<Figures> figures;
  const ProcessResources started = MeasureProcess(app().handle(), app().id());
  std::printf("started: %s\n", Describe(started).c_str());
  for (int round = 1; round <= rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const auto t0 = std::chrono::steady_clock::now();
    bool first = true;
    for (const Step& step : kRound) {
      SCOPED_TRACE(step.input);
      const Pixels before = PreviewShot();
      const bool loads = previews.count(step.name) != 0;
      ASSERT_NO_FATAL_FAILURE(PressLoadImage(loads));
      if (!loads) {
        ASSERT_NO_FATAL_FAILURE(ExpectLoadFailed(step.name, before));
        continue;
      }
      ASSERT_TRUE(ExpectLoaded(previews[step.name]));
      if (first) {
        // The preview again, as its button makes it: the same picture.
        ASSERT_NO_FATAL_FAILURE(PressAndWaitTaken(kBwPreview));
        first = false;
      }
      if (step.convert) {
        ASSERT_NO_FATAL_FAILURE(CreateAscii());
      }
    }
    Press(kLoadImage);
    std::optional<FileDialog> dialog = ExpectFileDialog("Choose an image");
    ASSERT_TRUE(dialog.has_value());
    ASSERT_TRUE(dialog->Choose(dialogInput.path));
    ASSERT_TRUE(ExpectLoaded(dialogPreview));
    ASSERT_NO_FATAL_FAILURE(ExpectAlive("round " + std::to_string(round)));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    figures.push_back({round, MeasureProcess(app().handle(), app().id()), seconds});
    std::printf("round %3d: %s, %.1f s\n", round, Describe(figures.back().resources).c_str(), seconds);
  }
  WriteFigures(figures, Settings().out + "\\long-session.csv");

  // The steady part: the second half of the session, after the warm-up. A
  // leak grows there round by round; windows and memory must come back to the
  // level every round, GDI objects with room for the dialog's caches.
  const size_t first = std::max<size_t>(kWarmUpRounds, figures.size() / 2);
  const std::vector<Figures> steady(figures.begin() + static_cast<std::ptrdiff_t>(first), figures.end());
  ASSERT_GE(steady.size(), 2u);
  const ProcessResources& level = steady.front().resources;
  ASSERT_GE(level.gdiObjects, 0) << "the GDI objects could not be counted";
  ASSERT_GE(level.userObjects, 0) << "the USER objects could not be counted";
  long gdiHigh = level.gdiObjects;
  size_t gdiNewHighs = 0;
  for (const Figures& f : steady) {
    SCOPED_TRACE("round " + std::to_string(f.round));
    if (f.resources.gdiObjects > gdiHigh) {
      gdiHigh = f.resources.gdiObjects;
      ++gdiNewHighs;
    }
    EXPECT_LE(std::labs(f.resources.userObjects - level.userObjects), kUserNoise);
    EXPECT_LE(std::fabs(static_cast<double>(f.resources.privateBytes) - static_cast<double>(level.privateBytes)),
              kPrivateNoiseBytes);
  }
  EXPECT_LE(gdiNewHighs, std::max<size_t>(2, steady.size() / 5)) << "GDI objects grow round by round";
  EXPECT_LE(gdiHigh - level.gdiObjects, kGdiCacheObjects) << "GDI objects grow";
  const double slope = PrivateSlope(steady);
  EXPECT_LE(slope, kPrivateSlopeBytesPerRound);
  std::printf("level from round %d: %s; GDI objects at most %ld (%zu new highs); private bytes change by %.0f "
              "bytes per round over rounds %d to %d\n",
              steady.front().round, Describe(level).c_str(), gdiHigh, gdiNewHighs, slope, steady.front().round,
              steady.back().round);
}

}  // namespace
}  // namespace e2e
