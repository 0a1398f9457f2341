// Moving pictures through the interface: the frame source of imaging/ read a
// frame at a time, each converted as its still would be (FrameConversion).
#include "engine/frame_conversion.h"
#include "imaging/held_picture_source.h"
#include "lib/call_guard.h"
#include "lib/file_opening.h"
#include "lib/library_objects.h"
#include "lib/watched_picture.h"

namespace {

// The frame's settings: the options given, the automatic threshold replaced
// by the one kept from the first frame.
PictureSettings FrameSettings(const gw_frames& frames, const gw_options& options) {
  // The options are copied because they may be shared and are read only; the object keeps asking
  // for the automatic threshold after the copy has been fixed.
  PictureSettings settings = options.picture;
  // With the automatic threshold asked for and 412 kept from an earlier frame, this frame is
  // converted at a fixed 412. A threshold the caller set as a number passes through even when
  // another one is kept.
  if (settings.automatic_threshold && frames.kept_threshold) {
    settings.automatic_threshold = false;
    settings.threshold = *frames.kept_threshold;
  }
  return settings;
}

gw_status ConvertFrame(gw_frames& frames, gw_art& art, const gw_glyphs& glyphs, const gw_options& options) {
  // This pointer keeps the set alive while the conversion uses its matcher and glyph list, and the
  // same set is handed to the art at the end.
  const std::shared_ptr<const GlyphSet> set = glyphs.set;
  FrameConversion conversion(FrameSettings(frames, options), options.colors, set->matcher, set->glyphs.list);
  HeldPictureSource held(frames.frame.pixels);
  WatchedPicture watched(held, art.progress, art.progress_user);
  std::string error;
  std::optional<PictureArt> made = conversion.Convert(watched, error);
  // Cancellation is tested before the missing result: a stopped reading also fails, and would
  // otherwise be reported as a picture that cannot be converted.
  if (watched.cancelled()) {
    return Failed(&frames, GW_CANCELLED, "the conversion of frame " + std::to_string(frames.frame.index) +
                                             " was cancelled by its progress callback");
  }
  if (!made) return Failed(&frames, GW_ERROR_PICTURE, "cannot convert the frame: " + error);
  // Stored once per file, and only when the caller asked for the automatic threshold and the
  // conversion has settled on a number. A frame converted at a fixed threshold keeps nothing, so a
  // later automatic one is still measured.
  if (!frames.kept_threshold && !conversion.settings().automatic_threshold && options.picture.automatic_threshold) {
    frames.kept_threshold = conversion.settings().threshold;
  }
  // The art is filled only after the last failing exit, together with the set its cells refer to.
  art.art = std::move(made);
  art.glyphs = set;
  art.inverted = options.picture.invert;
  return GW_OK;
}

}  // namespace

extern "C" {

gw_status gw_frames_new(gw_frames** out) { return NewObject(out); }

void gw_frames_free(gw_frames* frames) { delete frames; }

gw_status gw_frames_open(gw_frames* frames, const char* path) {
  return Guarded(frames, [&](gw_frames& self) {
    // What belonged to the previous file goes before any check, so a failed open leaves no source
    // and gw_frames_next then answers GW_ERROR_STATE. The kept threshold must go too, or the new
    // file would be converted at the old one's value.
    self.source.reset();
    self.kept_threshold.reset();
    self.ended = false;
    if (!ReadsMovingPictures()) return Failed(&self, GW_ERROR_UNSUPPORTED, "this build does not read moving pictures");
    if (const gw_status status = CheckFileOpens(self, path); status != GW_OK) return status;
    std::string error;
    self.source = OpenFrames(path, error);
    if (!self.source) return Failed(&self, GW_ERROR_PICTURE, error);
    return GW_OK;
  });
}

gw_status gw_frames_size(const gw_frames* frames, int* width, int* height) {
  if (!frames || !width || !height) return GW_ERROR_NULL;
  if (!frames->source) return GW_ERROR_STATE;
  *width = frames->source->width();
  *height = frames->source->height();
  return GW_OK;
}

gw_status gw_frames_timing(const gw_frames* frames, double* duration, int* loop_count) {
  if (!frames || !duration || !loop_count) return GW_ERROR_NULL;
  if (!frames->source) return GW_ERROR_STATE;
  *duration = frames->source->Duration();
  *loop_count = frames->source->LoopCount();
  return GW_OK;
}

gw_status gw_frames_next(gw_frames* frames, gw_art* art, const gw_glyphs* glyphs, const gw_options* options,
                         double* time, double* duration) {
  return Guarded(frames, [&](gw_frames& self) {
    if (!art) return Failed(&self, GW_ERROR_NULL, "no art given");
    // Emptied before the remaining checks, so that whichever of them fails, the art does not still
    // show the previous frame.
    art->art.reset();
    if (!glyphs) return Failed(&self, GW_ERROR_NULL, "no glyphs given");
    if (!options) return Failed(&self, GW_ERROR_NULL, "no options given");
    if (!self.source) return Failed(&self, GW_ERROR_STATE, "no moving picture is open");
    // Once set, the source is not asked again until gw_frames_open clears the flag. After a
    // damaged frame the first call gives GW_ERROR_PICTURE and the following ones GW_END.
    if (self.ended) return Failed(&self, GW_END, "the file has no frames left");
    std::string error;
    if (!self.source->Next(self.frame, error)) {
      self.ended = true;
      // Next returns false both at the end and on a fault; only an empty error text marks the
      // plain end.
      if (error.empty()) return Failed(&self, GW_END, "the file has no frames left");
      return Failed(&self, GW_ERROR_PICTURE, error);
    }
    // Both times are optional and are written before the conversion, so they are set even when it
    // fails or is cancelled. That frame is not tried again: the following call asks the source for
    // another.
    if (time) *time = self.frame.time;
    if (duration) *duration = self.frame.duration;
    return ConvertFrame(self, *art, *glyphs, *options);
  });
}

const char* gw_frames_message(const gw_frames* frames) { return MessageOf(frames); }

}  // extern "C"
