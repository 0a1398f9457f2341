// The player's reading side on its own thread: which frames of a file are
// played and when (the part asked for, loops), failures mid-file, the short
// queue, and restarts for a seek or a resize. The frames come from a listed
// source, so that each case says exactly what the file holds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "cli/frame_reader.h"
#include "engine_test_support.h"

namespace {

using namespace std::chrono_literals;

// Frames at the listed times, each 40 x 26 pixels of a gray of its own.
class ListedFrames : public FrameSource {
 public:
  ListedFrames(std::vector<double> times, double last_duration, bool seekable = true, int loops = 1,
               long long fail_at = -1)
      : times_(std::move(times)), last_duration_(last_duration), seekable_(seekable), loops_(loops),
        fail_at_(fail_at) {}

  int width() const override { return 40; }
  int height() const override { return 26; }
  bool Next(MovingFrame& frame, std::string& error) override {
    ++reads;
    if (next_ == fail_at_) {
      error = "damaged frame";
      return false;
    }
    if (next_ >= static_cast<long long>(times_.size())) return false;
    const std::size_t i = static_cast<std::size_t>(next_);
    std::fill(frame.pixels.data(), frame.pixels.data() + frame.pixels.size(), static_cast<std::uint8_t>(20 * i));
    frame.time = times_[i];
    frame.duration = i + 1 < times_.size() ? times_[i + 1] - times_[i] : last_duration_;
    frame.index = next_++;
    return true;
  }
  double Duration() const override { return times_.back() + last_duration_; }
  int LoopCount() const override { return loops_; }
  bool CanSeek() const override { return seekable_; }
  bool Seek(double seconds, std::string& error) override {
    if (!seekable_ && seconds > 0) {
      error = "cannot seek";
      return false;
    }
    next_ = 0;
    while (next_ < static_cast<long long>(times_.size()) && times_[next_] < seconds) ++next_;
    return true;
  }

  std::atomic<int> reads{0};

 private:
  std::vector<double> times_;
  double last_duration_;
  bool seekable_;
  int loops_;
  long long fail_at_;
  long long next_ = 0;
};

class FrameReaderTest : public ::testing::Test {
 protected:
  // The reader's items up to its end (or `most` of them), on its own thread as the player runs it.
  struct Run {
    FrameQueue queue;
    FrameConversion conversion;
    FrameReader reader;
    std::jthread thread;
    Run(FrameSource& source, const FrameReaderTest& test, const PlayPart& part, std::size_t capacity)
        : queue(capacity),
          conversion(PictureSettings{}, ArtColors{}, test.matcher_, test.list_),
          reader(source, conversion, part, queue),
          thread([this] { reader.Run(); }) {}
    ~Run() { queue.Stop(); }

    PlayerItem Pop() {
      std::optional<PlayerItem> item = queue.PopFor(5s);
      EXPECT_TRUE(item.has_value()) << "the reader gave nothing";
      return item ? std::move(*item) : PlayerItem{std::nullopt, "nothing came", -1};
    }
  };

  std::mt19937 rng_{35};
  GlyphMaskTable table_ = TableOfRandomDensities(rng_);
  GlyphList list_{table_};
  GlyphMatcher matcher_{table_};
};

struct Played {
  std::vector<double> times;       // on the playing clock
  std::vector<double> file_times;
  std::string error;
};

void ExpectTimes(const std::vector<double>& got, const std::vector<double>& expected, const char* what,
                 const char* name) {
  ASSERT_EQ(got.size(), expected.size()) << name << ": " << what;
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-9) << name << ": " << what << " " << i;
}

TEST_F(FrameReaderTest, PlaysThePartAskedForAsOftenAsAsked) {
  const std::vector<double> times = {0, 0.1, 0.2, 0.3};
  const auto part = [](double start, double duration, long long first, long long last, int loops) {
    MotionOptions motion;
    motion.start = start;
    motion.duration = duration;
    motion.first_frame = first;
    motion.last_frame = last;
    motion.loops = loops;
    return motion;
  };
  const struct {
    const char* name;
    MotionOptions motion;
    bool seekable;
    int file_loops;
    long long fail_at;
    std::vector<double> times;
    std::vector<double> file_times;
    std::string error;
  } cases[] = {
      {"the whole file once", part(0, -1, 0, -1, -1), true, 1, -1, times, times, ""},
      {"--start, seeking", part(0.15, -1, 0, -1, -1), true, 1, -1, {0.2, 0.3}, {0.2, 0.3}, ""},
      {"--start, read up to", part(0.15, -1, 0, -1, -1), false, 1, -1, {0.2, 0.3}, {0.2, 0.3}, ""},
      {"--duration", part(0, 0.2, 0, -1, -1), true, 1, -1, {0, 0.1}, {0, 0.1}, ""},
      {"--frames 1-2", part(0, -1, 1, 2, -1), true, 1, -1, {0.1, 0.2}, {0.1, 0.2}, ""},
      // Each play goes on where the last ended: the last frame keeps its 0.1 s.
      {"--loop 2", part(0, -1, 0, -1, 2), true, 1, -1,
       {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}, {0, 0.1, 0.2, 0.3, 0, 0.1, 0.2, 0.3}, ""},
      {"the file's loops", part(0, -1, 0, -1, -1), false, 2, -1,
       {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}, {0, 0.1, 0.2, 0.3, 0, 0.1, 0.2, 0.3}, ""},
      {"--loop 1 over the file's 2", part(0, -1, 0, -1, 1), true, 2, -1, times, times, ""},
      {"a part played twice", part(0.1, 0.2, 0, -1, 2), true, 1, -1, {0.1, 0.2, 0.3, 0.4}, {0.1, 0.2, 0.1, 0.2}, ""},
      {"a part played twice, no seeking", part(0.1, 0.2, 0, -1, 2), false, 1, -1,
       {0.1, 0.2, 0.3, 0.4}, {0.1, 0.2, 0.1, 0.2}, ""},
      {"a part of no frame ends", part(5, -1, 0, -1, 0), true, 1, -1, {}, {}, ""},
      {"a damaged frame: those before it, then the message", part(0, -1, 0, -1, 3), true, 1, 2,
       {0, 0.1}, {0, 0.1}, "damaged frame"},
  };
  for (const auto& c : cases) {
    ListedFrames source(times, 0.1, c.seekable, c.file_loops, c.fail_at);
    Run run(source, *this, PlayPartOf(c.motion, source.LoopCount()), 2);
    Played played;
    for (std::size_t i = 0; i < 20; ++i) {
      PlayerItem item = run.Pop();
      if (!item.frame) {
        played.error = item.error;
        break;
      }
      played.times.push_back(item.frame->time);
      played.file_times.push_back(item.frame->file_time);
      EXPECT_EQ(item.frame->cells.cells_per_row, 6) << c.name;  // 40 pixels: 40 / 8 + 1 cells
    }
    ExpectTimes(played.times, c.times, "times", c.name);
    ExpectTimes(played.file_times, c.file_times, "file times", c.name);
    EXPECT_EQ(played.error, c.error) << c.name;
  }
}

TEST_F(FrameReaderTest, LoopsForEverWhenAsked) {
  ListedFrames source({0, 0.5}, 0.5);
  MotionOptions motion;
  motion.loops = 0;
  Run run(source, *this, PlayPartOf(motion, 1), 2);
  for (int i = 0; i < 50; ++i) {
    const PlayerItem item = run.Pop();
    ASSERT_TRUE(item.frame) << i;
    EXPECT_DOUBLE_EQ(item.frame->time, 0.5 * i);
  }
}

TEST_F(FrameReaderTest, RunsOnlyAFewFramesAhead) {
  // Memory stays flat however long the file: the queue's frames and one in hand.
  std::vector<double> times(1000);
  for (std::size_t i = 0; i < times.size(); ++i) times[i] = i / 30.0;
  ListedFrames source(times, 1 / 30.0);
  Run run(source, *this, PlayPartOf({}, 1), 3);
  for (int waited = 0; source.reads < 4 && waited < 500; ++waited) std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(source.reads, 4);
}

TEST_F(FrameReaderTest, ASeekRestartsAtTheFrameAskedFor) {
  ListedFrames source({0, 0.1, 0.2, 0.3, 0.4, 0.5}, 0.1);
  Run run(source, *this, PlayPartOf({}, 1), 1);
  EXPECT_DOUBLE_EQ(run.Pop().frame->time, 0);
  const long long generation = run.queue.Restart(0.4, std::nullopt);
  // Whatever was read for the old place is thrown away.
  PlayerItem item = run.Pop();
  EXPECT_EQ(item.generation, generation);
  ASSERT_TRUE(item.frame);
  EXPECT_DOUBLE_EQ(item.frame->file_time, 0.4);
  EXPECT_DOUBLE_EQ(run.Pop().frame->file_time, 0.5);
  // And back, before the start: from the start.
  run.queue.Restart(-3, std::nullopt);
  EXPECT_DOUBLE_EQ(run.Pop().frame->file_time, 0);
}

TEST_F(FrameReaderTest, AResizeConvertsAtTheNewSizeFromThere) {
  for (const bool seekable : {true, false}) {
    ListedFrames source({0, 0.1, 0.2, 0.3, 0.4, 0.5}, 0.1, seekable);
    Run run(source, *this, PlayPartOf({}, 1), 1);
    const PlayerItem first = run.Pop();
    EXPECT_EQ(first.frame->cells.cells_per_row, 6);
    // Seekable: again from the frame on the screen; else from the one in hand, none lost.
    const long long generation = run.queue.Restart(seekable ? std::optional<double>(0.0) : std::nullopt,
                                                   TextSize{2, 0, true});
    const PlayerItem item = run.Pop();
    EXPECT_EQ(item.generation, generation);
    ASSERT_TRUE(item.frame);
    EXPECT_EQ(item.frame->cells.cells_per_row, 2) << seekable;
    if (seekable) {
      EXPECT_DOUBLE_EQ(item.frame->file_time, 0);
    } else {
      EXPECT_GT(item.frame->file_time, 0);
      EXPECT_LE(item.frame->file_time, 0.2);
    }
    EXPECT_EQ(run.Pop().frame->cells.cells_per_row, 2);
  }
}

TEST_F(FrameReaderTest, ASeekInAFileThatCannotSeekGoesOn) {
  ListedFrames source({0, 0.1, 0.2}, 0.1, /*seekable=*/false);
  MotionOptions motion;
  Run run(source, *this, PlayPartOf(motion, 1), 2);
  EXPECT_TRUE(run.Pop().frame);
  // A player never asks a file that cannot seek to; the reader only continues.
  run.queue.Restart(1.0, std::nullopt);
  const PlayerItem item = run.Pop();
  ASSERT_TRUE(item.frame);
  EXPECT_GT(item.frame->file_time, 0);
}

TEST_F(FrameReaderTest, LeavesOutFramesTheDrawerWouldDropUnconverted) {
  ListedFrames source({0, 0.1, 0.2, 0.3}, 0.1);
  Run run(source, *this, PlayPartOf({}, 1), 1);
  const PlayerItem first = run.Pop();
  ASSERT_TRUE(first.frame);
  // Shown long ago: every later frame's slot is over.
  PlaybackClock clock(1);
  clock.Anchor(0, PlaybackClock::Clock::now() - std::chrono::seconds(100));
  run.queue.ShareClock(clock, first.generation);
  // The frame queued and the one converted before the clock came still go; the last is left out.
  long long drawn = 0;
  for (PlayerItem item = run.Pop(); item.frame; item = run.Pop()) ++drawn;
  EXPECT_LE(drawn, 2);
  EXPECT_GE(run.queue.left_out(), 1);
  EXPECT_EQ(drawn + run.queue.left_out(), 3);
  // A new generation's frames are not judged by the old clock: the first anchors the next.
  run.queue.Restart(0.0, std::nullopt);
  EXPECT_TRUE(run.Pop().frame);
}

TEST_F(FrameReaderTest, StopsWhileWaitingForRoom) {
  std::vector<double> times(100);
  for (std::size_t i = 0; i < times.size(); ++i) times[i] = i;
  ListedFrames source(times, 1);
  {
    Run run(source, *this, PlayPartOf({}, 1), 1);
    for (int waited = 0; source.reads < 2 && waited < 500; ++waited) std::this_thread::sleep_for(10ms);
  }  // joined: the full queue did not hold the reader
  EXPECT_LT(source.reads, 5);
}

}  // namespace
