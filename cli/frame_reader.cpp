#include "cli/frame_reader.h"

#include <algorithm>
#include <new>

#include "output/frame_difference.h"

namespace {

// A frame's time as the part's bounds are compared with it: a millionth of a
// second either way is the same instant (times come from integer time bases).
constexpr double kSameInstant = 1e-6;

}  // namespace

PlayPart PlayPartOf(const MotionOptions& motion, int file_loops) {
  PlayPart part;
  part.start = std::max(0.0, motion.start);
  if (motion.duration >= 0) part.end = part.start + motion.duration;
  part.first_frame = motion.first_frame;
  part.last_frame = motion.last_frame;
  part.plays = motion.loops >= 0 ? motion.loops : std::max(0, file_loops);
  return part;
}

FrameReader::Place FrameReader::PlaceOf(const MovingFrame& frame) const {
  if (frame.index < part_.first_frame || frame.time < part_.start - kSameInstant) return Place::kBefore;
  if ((part_.last_frame >= 0 && frame.index > part_.last_frame) ||
      (part_.end >= 0 && frame.time >= part_.end - kSameInstant)) {
    return Place::kAfter;
  }
  return Place::kIn;
}

bool FrameReader::Rewind(std::string& error) {
  ++plays_done_;
  // A part without a frame, or without length, would start again for ever at once.
  if ((part_.plays != 0 && plays_done_ >= part_.plays) || part_first_ < 0 || part_end_ <= part_first_) return false;
  offset_ += part_end_ - part_first_;
  return source_.Seek(source_.CanSeek() ? part_.start : 0, error);
}

void FrameReader::Finish(std::string error, long long generation) {
  queue_.Push(PlayerItem{std::nullopt, std::move(error), generation});
  queue_.WaitForRestart();
}

void FrameReader::Run() {
  try {
    Read();
  } catch (const std::bad_alloc&) {
    // The drawer restores the terminal and says so; nothing leaves the thread.
    Finish("not enough memory for the frames", generation_);
  }
}

void FrameReader::Read() {
  std::string error;
  long long& generation = generation_;
  bool in_hand = false;  // frame_ is of the part and not yet queued
  std::optional<PixelBuffer> pixels = PixelBuffer::Allocate(source_.width(), source_.height());
  if (!pixels) return Finish("the frames are larger than a picture may be", generation);
  frame_.emplace(MovingFrame{std::move(*pixels)});
  MovingFrame& frame = *frame_;
  if (part_.start > 0 && source_.CanSeek() && !source_.Seek(part_.start, error)) Finish(error, generation);
  while (!queue_.stopped()) {
    if (std::optional<RestartRequest> restart = queue_.TakeRestart()) {
      generation = restart->generation;
      error.clear();
      if (restart->size) conversion_.Resize(*restart->size);
      // Without a seek the frame in hand is converted again.
      if (restart->file_time && source_.CanSeek()) {
        in_hand = false;
        if (!source_.Seek(std::max(part_.start, *restart->file_time), error)) {
          Finish(error, generation);
          continue;
        }
      }
    }
    if (!in_hand) {
      if (!source_.Next(frame, error)) {
        if (!error.empty() || !Rewind(error)) Finish(error, generation);
        continue;
      }
      const Place place = PlaceOf(frame);
      if (place == Place::kBefore) continue;
      if (place == Place::kAfter) {
        if (!Rewind(error)) Finish(error, generation);
        continue;
      }
      if (part_first_ < 0) part_first_ = frame.time;
      part_end_ = std::max(part_end_, frame.time + frame.duration);
      in_hand = true;
    }
    // Too late to be shown: not converted at all.
    if (queue_.LeaveOut(offset_ + frame.time, frame.duration, generation)) {
      in_hand = false;
      continue;
    }
    std::optional<PictureArt> art = conversion_.Convert(frame.pixels, error);
    if (!art) {
      Finish(error, generation);
      continue;
    }
    PlayerFrame shown{CellsOfArt(*art), offset_ + frame.time, frame.duration, frame.time};
    // Refused: stopped, or restarted meanwhile (the frame stays in hand for a resize).
    if (queue_.Push(PlayerItem{std::move(shown), "", generation})) in_hand = false;
  }
}
