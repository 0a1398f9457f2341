/*
 * Maps times in the file to instants on the steady clock through one anchor pair, and judges
 * frames by that mapping.
 */
#include "cli/playback_clock.h"

void PlaybackClock::Anchor(double time, Clock::time_point now) {
  anchored_ = true;
  anchor_time_ = time;
  anchor_now_ = now;
  // An anchor set while paused restarts the pause's count, so Resume shifts it only by the time
  // since.
  if (paused_) paused_at_ = now;
}

void PlaybackClock::Pause(Clock::time_point now) {
  if (paused_) return;
  paused_ = true;
  paused_at_ = now;
}

void PlaybackClock::Resume(Clock::time_point now) {
  if (!paused_) return;
  paused_ = false;
  // After a pause from 10 s to 13 s, a frame that was due at 11 s is due at 14 s.
  anchor_now_ += now - paused_at_;
}

PlaybackClock::Clock::duration PlaybackClock::Scaled(double seconds) const {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds / speed_));
}

PlaybackClock::Clock::time_point PlaybackClock::DueAt(double time) const {
  return anchor_now_ + Scaled(time - anchor_time_);
}

PlaybackClock::Verdict PlaybackClock::Judge(double time, double duration, Clock::time_point now) const {
  if (!anchored_) return Verdict::kShow;
  if (paused_) return Verdict::kWait;
  const Clock::time_point due = DueAt(time);
  if (now < due) return Verdict::kWait;
  // Shown late within its own slot it still is; past it, the next one's turn.
  return duration <= 0 || now < DueAt(time + duration) ? Verdict::kShow : Verdict::kDrop;
}
