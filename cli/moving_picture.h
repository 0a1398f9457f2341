#pragma once
// What `convert` does with a moving picture that is not played: writes it
// as an animation (an asciicast recording, an animated page, a file a frame
// in a folder), or converts one frame of it as a still.
#include <functional>
#include <string>

#include "cli/convert_options.h"
#include "engine/art_conversion.h"
#include "engine/frame_conversion.h"
#include "engine/symbol_glyphs.h"
#include "imaging/frame_source.h"

// Whether the options make an animation of a moving picture, rather than
// converting one of its frames.
bool WritesAnimation(const ConvertOptions& options);

// Each frame of the part the options ask for, converted, handed to `take`
// with its time from the part's start and how long it is shown (both divided
// by --speed). Stops when `take` returns false. False with `error` a line
// for the user when the file or a conversion failed.
using FrameTaker = std::function<bool(const PictureArt& art, double time, double duration, long long index)>;
bool ForEachAskedFrame(FrameSource& frames, FrameConversion& conversion, const MotionOptions& motion,
                       const FrameTaker& take, std::string& error);

struct MovingJob {
  const ConvertOptions& options;
  const SymbolGlyphs& glyphs;
  FrameConversion& conversion;
  std::string destination;  // "" for standard output
  std::string title;        // the picture's file name
  ColorMode mode = ColorMode::kNone;
};

// The animation the options ask for, written as it goes; nothing is kept of
// a file that failed. False after printing why (prefixed by `command`).
bool WriteAnimation(FrameSource& frames, const MovingJob& job, const char* command);

// The first frame the options ask for, as a still would be written. False
// after printing why.
bool WriteAskedFrame(FrameSource& frames, const MovingJob& job, const char* command);
