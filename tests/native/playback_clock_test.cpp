// The player's clock: when a frame is due, when it is too late, and what a
// pause does to both.
#include <gtest/gtest.h>

#include "cli/playback_clock.h"

namespace {

using Clock = PlaybackClock::Clock;
using Verdict = PlaybackClock::Verdict;

Clock::time_point At(double seconds) {
  return Clock::time_point{} +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1000 + seconds));
}

TEST(PlaybackClock, JudgesEachFrameAgainstItsSlot) {
  const struct {
    const char* name;
    double speed;
    double time;      // the frame's, with the clock anchored at file time 1 at At(0)
    double duration;
    double now;
    Verdict expected;
  } cases[] = {
      {"early", 1, 1.5, 0.1, 0.4, Verdict::kWait},
      {"on time", 1, 1.5, 0.1, 0.5, Verdict::kShow},
      {"late within its slot", 1, 1.5, 0.1, 0.59, Verdict::kShow},
      {"its slot over", 1, 1.5, 0.1, 0.6, Verdict::kDrop},
      {"long over", 1, 1.5, 0.1, 9, Verdict::kDrop},
      {"no duration, late", 1, 1.5, 0, 9, Verdict::kShow},
      {"twice as fast: due sooner", 2, 2, 0.2, 0.5, Verdict::kShow},
      {"twice as fast: its slot halved", 2, 2, 0.2, 0.6, Verdict::kDrop},
      {"half speed: not yet", 0.5, 1.5, 0.1, 0.9, Verdict::kWait},
      {"half speed: due", 0.5, 1.5, 0.1, 1.0, Verdict::kShow},
      {"the anchor frame itself", 1, 1, 0.04, 0, Verdict::kShow},
      {"before the anchor: long gone", 1, 0.5, 0.04, 0, Verdict::kDrop},
  };
  for (const auto& c : cases) {
    PlaybackClock clock(c.speed);
    clock.Anchor(1, At(0));
    EXPECT_EQ(clock.Judge(c.time, c.duration, At(c.now)), c.expected) << c.name;
  }
}

TEST(PlaybackClock, ShowsTheFirstFrameBeforeAnyAnchor) {
  PlaybackClock clock(1);
  EXPECT_EQ(clock.Judge(30, 0.1, At(0)), Verdict::kShow);
}

TEST(PlaybackClock, APauseHoldsEveryFrameAndMovesTheClockOnByItsLength) {
  PlaybackClock clock(1);
  clock.Anchor(0, At(0));
  clock.Pause(At(0.2));
  EXPECT_TRUE(clock.paused());
  // Paused, even a frame long overdue waits.
  EXPECT_EQ(clock.Judge(0.1, 0.1, At(5)), Verdict::kWait);
  clock.Pause(At(1));  // again: still from 0.2
  clock.Resume(At(3.2));
  EXPECT_FALSE(clock.paused());
  // Three seconds paused: the frame at 0.5 is due at 3.5, not 0.5.
  EXPECT_EQ(clock.DueAt(0.5), At(3.5));
  EXPECT_EQ(clock.Judge(0.5, 0.1, At(3.4)), Verdict::kWait);
  EXPECT_EQ(clock.Judge(0.5, 0.1, At(3.55)), Verdict::kShow);
  clock.Resume(At(9));  // not paused: nothing moves
  EXPECT_EQ(clock.DueAt(0.5), At(3.5));
}

TEST(PlaybackClock, AnAnchorWhilePausedStaysPaused) {
  // A seek while paused shows its frame and holds there.
  PlaybackClock clock(1);
  clock.Anchor(0, At(0));
  clock.Pause(At(1));
  clock.Anchor(10, At(2));
  EXPECT_TRUE(clock.paused());
  clock.Resume(At(4));
  EXPECT_EQ(clock.DueAt(10.5), At(4.5));
}

}  // namespace
