#pragma once
// The frames of one moving picture into art, each as the still conversion of
// its pixels with the same options would make it. The automatic threshold is
// the exception: it is taken from the first frame converted and kept, so that
// the art does not flicker as the threshold wanders from frame to frame.
#include <optional>
#include <string>

#include "engine/art_conversion.h"
#include "engine/glyph_list.h"
#include "engine/glyph_matcher.h"
#include "engine/picture_conversion.h"
#include "imaging/picture_source.h"
#include "imaging/pixel_buffer.h"

class FrameConversion {
 public:
  FrameConversion(const PictureSettings& settings, const ArtColors& colors, const GlyphMatcher& matcher,
                  const GlyphList& glyphs)
      : settings_(settings), colors_(colors), matcher_(matcher), glyphs_(glyphs) {}

  // The art of one frame; nothing, with `error` set, as ConvertPictureArt.
  std::optional<PictureArt> Convert(const PixelBuffer& frame, std::string& error);
  // The same for a frame read through a source of its own (one that reports
  // progress or can stop the reading).
  std::optional<PictureArt> Convert(PictureSource& frame, std::string& error);

  // A new size for the frames from here on (a terminal resized); the
  // automatic threshold is kept.
  void Resize(const TextSize& size) { settings_.size = size; }

  const PictureSettings& settings() const { return settings_; }

 private:
  PictureSettings settings_;
  ArtColors colors_;
  const GlyphMatcher& matcher_;
  const GlyphList& glyphs_;
};
