/*
 * Turns the options for a moving picture into a MotionOptions and then decides, frame by frame,
 * what belongs to the part they describe. Each value is checked by itself first, then the
 * combinations that exclude each other; the first problem ends the reading with its message, which
 * may leave the structure partly filled. On Windows any of the options is refused, so the parsers
 * are compiled only for other systems. FrameIsAsked relies on the same fields, where a negative
 * last frame or a duration not above 0 sets no bound.
 */
#include "cli/motion_options.h"

#include <charconv>
#include <cmath>

namespace {

constexpr KnownOption kMotionOptions[] = {
    {"--frames", true}, {"--start", true}, {"--duration", true}, {"--speed", true}, {"--loop", true}};

#ifndef _WIN32
constexpr long long kLastFrame = 1'000'000'000'000LL;
constexpr double kLongestSeconds = 1e9;

// Seconds or a factor, written as 12, 1.5 or .5: no sign, no exponent.
bool ParseDecimal(const std::string& text, double minimum, double maximum, double& value) {
  // from_chars alone would also take "-1", "1e3", "inf" and "nan"; the allowed characters rule
  // them out beforehand.
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
  const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first character that does not fit: "1.2.3" gives 1.2 with ".3" left over,
  // which the comparison of end refuses.
  return failed == std::errc() && end == text.data() + text.size() && std::isfinite(value) && value >= minimum &&
         value <= maximum;
}

// all, N, N- or N-M (frames counted from 0).
std::string ReadFrames(const std::string& text, MotionOptions& motion) {
  const std::string wrong = "--frames must be all, N, N- or N-M (frames counted from 0), not '" + text + "'";
  if (text == "all") {
    motion.all_frames = true;
    return "";
  }
  // Without a dash, substr takes the whole text, so "7" is read as the first frame and then copied
  // to the last. "7-" leaves last_frame untouched.
  const std::size_t dash = text.find('-');
  if (!ParseWholeNumber(text.substr(0, dash), 0, kLastFrame, motion.first_frame)) return wrong;
  if (dash == std::string::npos) {
    motion.last_frame = motion.first_frame;
  } else if (dash + 1 < text.size()) {
    if (!ParseWholeNumber(text.substr(dash + 1), 0, kLastFrame, motion.last_frame)) return wrong;
    if (motion.last_frame < motion.first_frame) return "--frames: the last frame comes before the first in '" + text + "'";
  }
  return "";
}
#endif

}  // namespace

std::span<const KnownOption> MotionKnownOptions() { return kMotionOptions; }

std::string ReadMotionOptions(const ParsedArguments& parsed, MotionOptions& motion) {
  for (const KnownOption& option : kMotionOptions) motion.asked = motion.asked || parsed.Has(option.name);
#ifdef _WIN32
  for (const KnownOption& option : kMotionOptions) {
    if (parsed.Has(option.name)) return std::string(option.name) + " is not available: this build reads no moving pictures";
  }
  return "";
#else
  if (parsed.Has("--frames")) {
    const std::string error = ReadFrames(parsed.Value("--frames"), motion);
    if (!error.empty()) return error;
  }
  if (parsed.Has("--start") && !ParseDecimal(parsed.Value("--start"), 0, kLongestSeconds, motion.start)) {
    return "--start must be seconds from 0, such as 12 or 1.5, not '" + parsed.Value("--start") + "'";
  }
  // The minimum passed to ParseDecimal is itself allowed, so a duration of 0 needs the second
  // test.
  if (parsed.Has("--duration") &&
      (!ParseDecimal(parsed.Value("--duration"), 0, kLongestSeconds, motion.duration) || motion.duration <= 0)) {
    return "--duration must be seconds above 0, such as 10 or 0.5, not '" + parsed.Value("--duration") + "'";
  }
  if (parsed.Has("--speed") && !ParseDecimal(parsed.Value("--speed"), 0.01, 100, motion.speed)) {
    return "--speed must be a factor from 0.01 to 100, such as 2 or 0.5, not '" + parsed.Value("--speed") + "'";
  }
  if (parsed.Has("--loop")) {
    const std::string text = parsed.Value("--loop");
    long long loops = 0;
    // 0 stands for playing without end, which is why a typed 0 is refused below instead of being
    // stored.
    if (text == "forever") {
      motion.loops = 0;
    } else if (ParseWholeNumber(text, 1, 1'000'000, loops)) {
      motion.loops = static_cast<int>(loops);
    } else {
      return "--loop must be a number of times from 1 to 1000000 or forever, not '" + text + "'";
    }
  }
  if (motion.all_frames && (parsed.Has("--start") || parsed.Has("--duration"))) {
    return "--frames all cannot be given with --start or --duration";
  }
  if (parsed.Has("--frames") && !motion.all_frames && (parsed.Has("--start") || parsed.Has("--duration"))) {
    return "--frames N-M cannot be given with --start or --duration";
  }
  return "";
#endif
}

bool FrameIsAsked(const MotionOptions& motion, long long frame, double time, bool& past) {
  // The last frame belongs to the part, the end time does not: with start 2 and duration 3, a
  // frame at 5 is past. The small margin lets a time just under 5 from rounding count as 5.
  past = (motion.last_frame >= 0 && frame > motion.last_frame) ||
         (motion.duration > 0 && time >= motion.start + motion.duration - 1e-9);
  // A frame before the part gives false with past unset, which tells the caller to read on rather
  // than stop.
  return !past && frame >= motion.first_frame && time + 1e-9 >= motion.start;
}
