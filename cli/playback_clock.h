#pragma once
// The clock a moving picture is played on: the file's own times, scaled by
// the speed, laid over the steady clock from an anchor (the first frame shown
// after a start, a seek or a resize). Portable and free of waiting: the
// player asks it when a frame is due and whether it is already too late.
#include <chrono>

class PlaybackClock {
 public:
  using Clock = std::chrono::steady_clock;

  explicit PlaybackClock(double speed) : speed_(speed > 0 ? speed : 1) {}

  // `time` (seconds of the file) is shown at `now`; a pause in progress ends.
  void Anchor(double time, Clock::time_point now);
  bool anchored() const { return anchored_; }

  // While paused no frame is due; Resume moves the anchor on by the pause.
  void Pause(Clock::time_point now);
  void Resume(Clock::time_point now);
  bool paused() const { return paused_; }

  // When the frame at `time` is due (the anchor's instant before any anchor).
  Clock::time_point DueAt(double time) const;

  enum class Verdict { kWait, kShow, kDrop };
  // A frame shown from `time` for `duration` seconds: wait for it, show it,
  // or drop it because the next frame's time has come already. A frame of
  // no known duration is shown (the next one is judged in its turn), and so
  // is any frame before the first anchor.
  Verdict Judge(double time, double duration, Clock::time_point now) const;

 private:
  Clock::duration Scaled(double seconds) const;

  double speed_;
  bool anchored_ = false;
  double anchor_time_ = 0;
  Clock::time_point anchor_now_{};
  bool paused_ = false;
  Clock::time_point paused_at_{};
};
