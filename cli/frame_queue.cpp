/*
 * Hands frames from the reading thread to the drawing one. A single mutex guards all the changing
 * state, and one condition variable serves both a push waiting for room and a pop waiting for an
 * item, hence notify_all. Restart raises the generation number, and a push tagged with an older
 * number is turned away.
 */
#include "cli/frame_queue.h"

#include <utility>

bool FrameQueue::Push(PlayerItem item) {
  std::unique_lock lock(mutex_);
  // A restart or a stop has to end this wait too, or a reader blocked on a full queue would not
  // learn of it.
  changed_.wait(lock, [&] { return stopped_ || item.generation != generation_ || items_.size() < capacity_; });
  if (stopped_ || item.generation != generation_) return false;
  items_.push_back(std::move(item));
  changed_.notify_all();
  return true;
}

std::optional<RestartRequest> FrameQueue::TakeRestart() {
  std::lock_guard lock(mutex_);
  return std::exchange(restart_, std::nullopt);
}

void FrameQueue::WaitForRestart() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopped_ || restart_.has_value(); });
}

bool FrameQueue::stopped() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}

std::optional<PlayerItem> FrameQueue::PopFor(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  // With a wait of 0 this only looks.
  if (!changed_.wait_for(lock, wait, [&] { return !items_.empty(); })) return std::nullopt;
  PlayerItem item = std::move(items_.front());
  items_.pop_front();
  changed_.notify_all();
  return item;
}

long long FrameQueue::Restart(std::optional<double> file_time, std::optional<TextSize> size) {
  std::lock_guard lock(mutex_);
  items_.clear();
  ++generation_;
  // A resize asked for before the reader took an earlier seek keeps both.
  if (restart_) {
    // A seek to 12 seconds still pending, then a resize without a time, become one request: 12
    // seconds, the new size, the newest generation.
    if (!file_time) file_time = restart_->file_time;
    if (!size) size = restart_->size;
  }
  restart_ = RestartRequest{file_time, size, generation_};
  changed_.notify_all();
  return generation_;
}

void FrameQueue::Stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  items_.clear();
  changed_.notify_all();
}

void FrameQueue::ShareClock(const PlaybackClock& clock, long long generation) {
  std::lock_guard lock(mutex_);
  clock_ = clock;
  clock_generation_ = generation;
}

bool FrameQueue::LeaveOut(double time, double duration, long long generation) {
  std::lock_guard lock(mutex_);
  // A new generation's first frame is shown whatever its time: it anchors the clock anew.
  if (!clock_ || clock_generation_ != generation || generation != generation_ || !clock_->anchored()) return false;
  // Judged on the shared copy of the clock, so the reader need not wait for the drawer.
  if (clock_->Judge(time, duration, PlaybackClock::Clock::now()) != PlaybackClock::Verdict::kDrop) return false;
  ++left_out_;
  return true;
}

long long FrameQueue::left_out() const {
  std::lock_guard lock(mutex_);
  return left_out_;
}

bool FrameQueue::HasWaiting() const {
  std::lock_guard lock(mutex_);
  return !items_.empty();
}
