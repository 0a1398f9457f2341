#pragma once
// Moving pictures as the conversion reads them: frames, each whole as it is
// shown (disposal and transparency applied) with its display time, streamed
// one at a time so that memory does not grow with the file's length. The
// native twin (frame_source_linux.cpp) reads animated GIF, APNG and video
// files with FFmpeg's libraries and animated WebP with libwebpdemux; the
// Windows build has none (OpenFrames says so).
#include <memory>
#include <string>

#include "imaging/pixel_buffer.h"

struct MovingFrame {
  PixelBuffer pixels;     // blue, green, red rows, the picture's full size
  double time = 0;        // when it is shown, in seconds from the start of the file
  double duration = 0;    // how long it stays: the next frame's time less this one's
  long long index = 0;    // 0 for the first frame of the file
};

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // The next frame into `frame` (its buffer reused when the size allows):
  // true; false at the end, with `error` empty, or when the file fails, with
  // `error` a line for the user (the frames before it were good).
  virtual bool Next(MovingFrame& frame, std::string& error) = 0;
  // Seconds, or a negative number when the file does not say.
  virtual double Duration() const = 0;
  // How often the file asks to be played: 0 for ever, 1 once (videos), N times.
  virtual int LoopCount() const = 0;
  // Whether Seek can jump (videos with an index); every source can go back
  // to its start.
  virtual bool CanSeek() const = 0;
  // The next Next() gives the first frame shown at or after `seconds` (0:
  // the first frame). False with `error` set when that cannot be done.
  virtual bool Seek(double seconds, std::string& error) = 0;
};

// Whether this build reads moving pictures at all (the Windows build does not).
bool ReadsMovingPictures();

// Whether the file at `path` is a moving picture: an image file of more than
// one frame, or a file with a video stream. Reads no more than it must.
bool IsMovingPicture(const std::string& path);

// The frames of `path`, or null with `error` a line for the user.
std::unique_ptr<FrameSource> OpenFrames(const std::string& path, std::string& error);
