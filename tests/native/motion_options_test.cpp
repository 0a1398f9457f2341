// The options that pick a part of a moving picture, and which frames they pick.
#include <gtest/gtest.h>

#include "cli/motion_options.h"

namespace {

// Parses and then interprets, with the second step run only when the first gave no error, so
// `error` holds the first complaint. On failure the returned options mean nothing; callers look at
// `error` first.
MotionOptions Read(const std::vector<std::string>& args, std::string& error) {
  ParsedArguments parsed;
  error = ParseArguments(args, MotionKnownOptions(), parsed);
  MotionOptions motion;
  if (error.empty()) error = ReadMotionOptions(parsed, motion);
  return motion;
}

// The row without arguments pins the defaults: first frame 0, last frame -1 for no last one,
// duration -1 for no limit, speed 1, loops -1. As `--loop forever` gives 0, -1 stays distinct as
// "not given".
TEST(MotionOptions, ReadsEachForm) {
  const struct {
    std::vector<std::string> args;
    long long first, last;
    bool all;
    double start, duration, speed;
    int loops;
  } cases[] = {
      {{}, 0, -1, false, 0, -1, 1, -1},
      {{"--frames", "3-7"}, 3, 7, false, 0, -1, 1, -1},
      {{"--frames", "4"}, 4, 4, false, 0, -1, 1, -1},
      {{"--frames", "2-"}, 2, -1, false, 0, -1, 1, -1},
      {{"--frames", "all"}, 0, -1, true, 0, -1, 1, -1},
      {{"--start", "1.5", "--duration", ".5"}, 0, -1, false, 1.5, 0.5, 1, -1},
      {{"--speed", "2", "--loop", "forever"}, 0, -1, false, 0, -1, 2, 0},
      {{"--loop", "3"}, 0, -1, false, 0, -1, 1, 3},
  };
  for (const auto& c : cases) {
    std::string error;
    const MotionOptions motion = Read(c.args, error);
    // A row needs either no arguments or at least two, since the label reads `args[1]` whenever
    // the list is not empty.
    const std::string label = c.args.empty() ? "none" : c.args[0] + " " + c.args[1];
    EXPECT_EQ(error, "") << label;
    EXPECT_EQ(motion.first_frame, c.first) << label;
    EXPECT_EQ(motion.last_frame, c.last) << label;
    EXPECT_EQ(motion.all_frames, c.all) << label;
    EXPECT_DOUBLE_EQ(motion.start, c.start) << label;
    EXPECT_DOUBLE_EQ(motion.duration, c.duration) << label;
    EXPECT_DOUBLE_EQ(motion.speed, c.speed) << label;
    EXPECT_EQ(motion.loops, c.loops) << label;
    // Any of these options sets `asked`, even `--speed` or `--loop`, which leave the range of
    // frames alone.
    EXPECT_EQ(motion.asked, !c.args.empty()) << label;
  }
}

TEST(MotionOptions, RefusesInOneLine) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--frames", "7-3"}, "comes before the first"},
      {{"--frames", "-3"}, "--frames must be"},
      {{"--frames", "x"}, "--frames must be"},
      {{"--start", "-1"}, "--start must be"},
      {{"--start", "1e3"}, "--start must be"},
      {{"--duration", "0"}, "--duration must be"},
      {{"--speed", "0"}, "--speed must be"},
      {{"--speed", "101"}, "--speed must be"},
      {{"--loop", "0"}, "--loop must be"},
      {{"--frames", "all", "--start", "2"}, "cannot be given"},
      {{"--frames", "1-2", "--duration", "2"}, "cannot be given"},
  };
  for (const auto& c : cases) {
    std::string error;
    Read(c.args, error);
    // An accepted row leaves `error` empty, so the search finds nothing and the row fails just as
    // a wrong message would.
    EXPECT_NE(error.find(c.says), std::string::npos) << c.args[0] << " " << c.args[1] << ": " << error;
  }
}

// A frame is in the part by its number or its time; past the end, the
// reading stops.
TEST(MotionOptions, FramesAsked) {
  // Numbers include both ends: with 2 to 3, frame 3 is asked and frame 4 is past.
  MotionOptions numbers;
  numbers.first_frame = 2;
  numbers.last_frame = 3;
  // Times include the start but not the end: 1 plus 0.5 ends at 1.5, so 1.0 and 1.4 are asked and
  // 1.5 is past. These bounds are exact in binary, so rounding cannot move the edge.
  MotionOptions times;
  times.start = 1;
  times.duration = 0.5;
  const struct {
    const MotionOptions& motion;
    long long frame;
    double time;
    bool asked, past;
  } cases[] = {
      {numbers, 1, 0.1, false, false}, {numbers, 2, 0.2, true, false}, {numbers, 3, 0.3, true, false},
      {numbers, 4, 0.4, false, true},  {times, 0, 0.9, false, false},  {times, 9, 1.0, true, false},
      {times, 10, 1.4, true, false},   {times, 11, 1.5, false, true},
  };
  for (const auto& c : cases) {
    // Reset for each row, so a true from an earlier row cannot carry over. A frame before the part
    // is neither asked nor past.
    bool past = false;
    EXPECT_EQ(FrameIsAsked(c.motion, c.frame, c.time, past), c.asked) << c.frame;
    EXPECT_EQ(past, c.past) << c.frame;
  }
}

}  // namespace
