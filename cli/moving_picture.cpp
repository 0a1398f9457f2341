/*
 * Writes the asked part of a moving picture as a terminal recording, an HTML page or numbered
 * files, or writes its first frame as a still. All of these pull their frames through
 * ForEachAskedFrame, which reads, selects and converts them one at a time and hands each to a
 * callback; a callback that returns false ends the loop without making it a failure. The recording
 * and the page are produced inside StreamFrames, so bytes go out as frames are converted. Callers
 * therefore keep their own record of whether writing worked and whether a frame came at all.
 */
#include "cli/moving_picture.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "cli/motion_options.h"
#include "cli/output_file.h"
#include "output/animated_page.h"
#include "output/art_formats.h"
#include "output/asciicast.h"
#include "output/frame_difference.h"

namespace {

// With items of one byte, fwrite returns the bytes written, so a short write is noticed; an empty
// view succeeds.
bool Put(std::FILE* out, std::string_view bytes) { return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size(); }

// A file for each frame: DIR/<name>-000001.txt for the first one written.
std::string NumberedPath(const std::string& destination, long long number) {
  // "out/a.txt" with number 12 becomes "out/a-000012.txt". Six digits are the least, not the most:
  // larger numbers simply grow wider.
  const std::filesystem::path path(destination);
  char digits[24];
  std::snprintf(digits, sizeof digits, "-%06lld", number);
  return (path.parent_path() / (path.stem().string() + digits + path.extension().string())).string();
}

// How many times an animation asks to be played: --loop, else as the file says.
int LoopsOf(const MotionOptions& motion, const FrameSource& frames) {
  return motion.loops >= 0 ? motion.loops : frames.LoopCount();
}

// The frames written as they come into one stream by `produce`, which sets
// `error` when a frame fails.
bool StreamFrames(const MovingJob& job, const char* command,
                  const std::function<bool(std::FILE*, std::string&)>& produce) {
  std::string error;
  const StreamedOutput result = WriteOutputStream(command, job.destination, [&](std::FILE* out) {
    return produce(out, error);
  });
  // Only a failing producer is reported here; WriteOutputStream has already printed its own
  // message when the output itself failed.
  if (result == StreamedOutput::kProducerFailed) {
    std::fprintf(stderr, "glyphwright-cli %s: %s\n", command, error.c_str());
  }
  return result == StreamedOutput::kWritten;
}

bool WriteCast(FrameSource& frames, const MovingJob& job, const char* command) {
  const FrameStyle style{job.mode, TextEncoding::kUtf8, job.glyphs.list.characters};
  return StreamFrames(job, command, [&](std::FILE* out, std::string& error) {
    std::optional<ColoredArt> shown;
    bool written = true;
    const bool read = ForEachAskedFrame(
        frames, job.conversion, job.options.motion,
        [&](const PictureArt& art, double time, double, long long) {
          ColoredArt cells = CellsOfArt(art);
          // The header states the size in cells, which is known only once the first frame is
          // converted.
          if (!shown) written = Put(out, AsciicastHeader(cells.cells_per_row, cells.rows, job.title));
          const std::string data = FrameDifference(shown ? &*shown : nullptr, cells, style);
          // A frame that changes nothing adds no event. Later events keep their timing, since each
          // is given its time from the first frame, not from the event before.
          if (!data.empty()) written = written && Put(out, AsciicastEvent(time, data));
          // Moved only after the comparison: these cells are what the next frame is compared with.
          shown = std::move(cells);
          return written;
        },
        error);
    if (read && !shown) error = "'" + job.title + "': no frame in the part asked for";
    // False makes WriteOutputStream drop the partial file, so a regular file already at the
    // destination keeps its old content.
    return read && written && shown;
  });
}

bool WritePage(FrameSource& frames, const MovingJob& job, const char* command) {
  return StreamFrames(job, command, [&](std::FILE* out, std::string& error) {
    bool written = Put(out, AnimatedPageStart(job.title, job.options.picture.invert));
    long long count = 0;
    const bool read = ForEachAskedFrame(
        frames, job.conversion, job.options.motion,
        [&](const PictureArt& art, double, double duration, long long) {
          ++count;
          // Testing written first carries a failed page start into the first frame, which then
          // ends the loop.
          written = written && Put(out, AnimatedPageFrame(ArtPreMarkup(art, job.glyphs.list), duration));
          return written;
        },
        error);
    if (read && count == 0) error = "'" + job.title + "': no frame in the part asked for";
    // The page is closed only if everything before it succeeded, and the loop count is asked for
    // after the frames have been read.
    return read && count > 0 && written && Put(out, AnimatedPageEnd(LoopsOf(job.options.motion, frames)));
  });
}

// Each frame whole in a file of its own, as a still of these options is written.
bool WriteFrameFiles(FrameSource& frames, const MovingJob& job, const char* command) {
  std::string error;
  long long number = 0;
  bool written = true;
  const bool read = ForEachAskedFrame(
      frames, job.conversion, job.options.motion,
      [&](const PictureArt& art, double, double, long long) {
        const std::optional<ArtBytes> bytes = FormatPictureArt(art, ArtFormatOf(job.options), job.glyphs.list,
                                                               job.title, error);
        // The number counts files, not frames of the source, so a part beginning at frame 500
        // still starts with 000001. Files finished before a failure stay in the folder.
        written = bytes && WriteOutput(command, NumberedPath(job.destination, ++number), bytes->bytes);
        return written;
      },
      error);
  // A failed format stops the loop with read still true, hence the look at error. When WriteOutput
  // fails it prints its own message and error stays empty, so nothing is said twice.
  if (!read || (!written && !error.empty())) std::fprintf(stderr, "glyphwright-cli %s: %s\n", command, error.c_str());
  return read && written;
}

}  // namespace

bool WritesAnimation(const ConvertOptions& options) {
  return options.motion.export_format != MotionExport::kNone || options.format == OutputFormat::kHtml ||
         options.motion.all_frames;
}

bool ForEachAskedFrame(FrameSource& frames, FrameConversion& conversion, const MotionOptions& motion,
                       const FrameTaker& take, std::string& error) {
  // Where the source cannot seek, reading begins at its current place and FrameIsAsked skips the
  // frames before the start.
  if (motion.start > 0 && frames.CanSeek() && !frames.Seek(motion.start, error)) return false;
  MovingFrame frame;
  double first_time = -1;
  while (frames.Next(frame, error)) {
    bool past = false;
    if (!FrameIsAsked(motion, frame.index, frame.time, past)) {
      if (past) return true;
      continue;
    }
    // Times count from the first frame taken, not from --start: if that one is at 10.02 s, a frame
    // at 12.02 s with speed 2 is handed over at 1.0.
    if (first_time < 0) first_time = frame.time;
    std::optional<PictureArt> art = conversion.Convert(frame.pixels, error);
    if (!art) return false;
    if (!take(*art, (frame.time - first_time) / motion.speed, frame.duration / motion.speed, frame.index)) return true;
  }
  // Next returns false both at the end and on failure, and only error tells them apart, so callers
  // must pass it in empty.
  return error.empty();
}

bool WriteAnimation(FrameSource& frames, const MovingJob& job, const char* command) {
  // Checked first, so --frames all gives a file a frame whatever the format; the page is what
  // remains when neither test holds.
  if (job.options.motion.all_frames) return WriteFrameFiles(frames, job, command);
  if (job.options.motion.export_format == MotionExport::kCast) return WriteCast(frames, job, command);
  return WritePage(frames, job, command);
}

bool WriteAskedFrame(FrameSource& frames, const MovingJob& job, const char* command) {
  std::string error;
  std::optional<ArtBytes> bytes;
  const bool read = ForEachAskedFrame(
      frames, job.conversion, job.options.motion,
      [&](const PictureArt& art, double, double, long long) {
        bytes = FormatPictureArt(art, ArtFormatOf(job.options), job.glyphs.list, job.title, error);
        // Stopping after one frame keeps the rest of the part from being read and converted.
        return false;
      },
      error);
  if (!bytes) {
    // Without bytes and without an error, the loop ran to the end and met no frame of the part.
    if (read && error.empty()) error = "'" + job.title + "': no frame in the part asked for";
    std::fprintf(stderr, "glyphwright-cli %s: %s\n", command, error.c_str());
    return false;
  }
  return WriteOutput(command, job.destination, bytes->bytes);
}
