#pragma once
// The reading side of the player, on a thread of its own: frames from the
// source, the part asked for (--start, --duration, --frames), converted as
// stills are, their cells queued with their times on the playing clock; at
// the end of the part it starts again as often as asked. Restarts from the
// queue (a seek, a resize) are taken between frames.
#include <optional>

#include "cli/convert_options.h"
#include "cli/frame_queue.h"
#include "engine/art_conversion.h"
#include "engine/frame_conversion.h"
#include "engine/glyph_list.h"
#include "imaging/frame_source.h"

// What of the file is played, and how often.
struct PlayPart {
  double start = 0;         // seconds of the file: frames from the first shown at or after it
  double end = -1;          // frames shown before it; negative: to the end
  long long first_frame = 0;
  long long last_frame = -1;  // -1: to the end
  int plays = 1;            // 0: for ever
};

// The options' part; their loop count, else the file's.
PlayPart PlayPartOf(const MotionOptions& motion, int file_loops);

class FrameReader {
 public:
  FrameReader(FrameSource& source, FrameConversion& conversion, const PlayPart& part, FrameQueue& queue)
      : source_(source), conversion_(conversion), part_(part), queue_(queue) {}

  // Reads, converts and queues until the queue is stopped; after the end, or
  // after a failure (queued as its message), it waits for a restart.
  void Run();

 private:
  void Read();
  enum class Place { kBefore, kIn, kAfter };
  Place PlaceOf(const MovingFrame& frame) const;
  // Back to the part's start for another play: false when the plays are done.
  bool Rewind(std::string& error);
  void Finish(std::string error, long long generation);

  FrameSource& source_;
  FrameConversion& conversion_;
  const PlayPart part_;
  FrameQueue& queue_;
  std::optional<MovingFrame> frame_;  // the last frame read, its buffer reused
  long long generation_ = 0;  // of the frames being queued
  int plays_done_ = 0;
  double offset_ = 0;       // added to the file's times on the playing clock
  double part_first_ = -1;  // the file time of the part's first frame, once seen
  double part_end_ = 0;     // the latest end of a frame of the part seen
};
