#pragma once
// The short queue between the thread that reads and converts a moving
// picture's frames and the one that draws them. Bounded, so that reading runs
// only a few frames ahead and memory stays flat. A restart (a seek, or a new
// size after a resize) throws away what is queued and starts a new
// generation: the reader takes the request, and whatever it was about to push
// for the old generation is refused.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "cli/playback_clock.h"
#include "engine/cell_colors.h"
#include "engine/resampling.h"

struct PlayerFrame {
  ColoredArt cells;
  double time = 0;       // on the playing clock: the file's time, and each loop after the last
  double duration = 0;
  double file_time = 0;  // the file's own time, where a seek starts from
};

// A frame, or the end of what is played: `error` empty at the end, else the
// line for the user when the file failed.
struct PlayerItem {
  std::optional<PlayerFrame> frame;
  std::string error;
  long long generation = 0;
};

struct RestartRequest {
  std::optional<double> file_time;  // go on from here (seconds of the file); nothing: from where it is
  std::optional<TextSize> size;     // convert at this size from now on
  long long generation = 0;
};

class FrameQueue {
 public:
  explicit FrameQueue(std::size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {}

  // The reader's side. Push waits for room; false (the item dropped) once the
  // queue is stopped or `item` is of a generation restarted since.
  bool Push(PlayerItem item);
  std::optional<RestartRequest> TakeRestart();
  // Waits until a restart is asked for or the queue is stopped (after the end).
  void WaitForRestart();
  bool stopped() const;

  // The drawer's side. PopFor waits at most `wait` for an item.
  std::optional<PlayerItem> PopFor(std::chrono::milliseconds wait);
  // Whether an item waits: a later frame is ready.
  bool HasWaiting() const;
  // Empties the queue and asks the reader to restart; the new generation.
  long long Restart(std::optional<double> file_time, std::optional<TextSize> size);
  // The reader stops at its next push or wait.
  void Stop();

  // The drawer's clock as it is now (anchored, paused), for the frames of
  // `generation`: the reader leaves out a frame that the drawer would drop
  // as late anyway, and so spares its conversion when it falls behind.
  void ShareClock(const PlaybackClock& clock, long long generation);
  // Whether the reader should leave out this frame of `generation`; counted when so.
  bool LeaveOut(double time, double duration, long long generation);
  long long left_out() const;

 private:
  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<PlayerItem> items_;
  std::optional<RestartRequest> restart_;
  long long generation_ = 0;
  bool stopped_ = false;
  std::optional<PlaybackClock> clock_;
  long long clock_generation_ = -1;
  long long left_out_ = 0;
};
