#include "cli/frame_player.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <thread>

#include "cli/cli_command.h"
#include "cli/console.h"
#include "cli/frame_queue.h"
#include "cli/frame_reader.h"
#include "cli/playback_clock.h"
#include "cli/player_escapes.h"
#include "cli/player_keys.h"
#include "cli/player_terminal.h"
#include "cli/terminal_defaults.h"
#include "engine/frame_conversion.h"
#include "output/frame_difference.h"

namespace {

using namespace std::chrono_literals;
using Clock = PlaybackClock::Clock;

// Frames converted ahead of the one drawn: enough to ride over a slow frame,
// few enough that a seek or a resize throws little work away.
constexpr std::size_t kQueuedFrames = 4;
constexpr double kSeekSeconds = 5;
// The longest the drawer waits without looking at the keys and the signals.
constexpr auto kLongestWait = 100ms;
// How long it waits at a time for the reader when the next frame is not there yet.
constexpr auto kReaderWait = 5ms;
// A lone ESC with nothing after it for this long was the Esc key, not the
// start of an arrow's sequence.
constexpr auto kEscapeAlone = 30ms;

// The part of `art` a screen of `size` shows: its top left, when the art
// (of a size the user asked for) is larger; cells past the edge would wrap
// onto the next rows.
ColoredArt Visible(ColoredArt&& art, std::optional<TerminalSize> size) {
  if (!size || (art.cells_per_row <= size->columns && art.rows <= size->rows)) return std::move(art);
  ColoredArt visible;
  visible.cells_per_row = std::min(art.cells_per_row, size->columns);
  visible.rows = std::min(art.rows, size->rows);
  visible.cells.reserve(static_cast<std::size_t>(visible.cells_per_row) * visible.rows);
  for (int row = 0; row < visible.rows; ++row) {
    const auto first = art.cells.begin() + static_cast<std::ptrdiff_t>(row) * art.cells_per_row;
    visible.cells.insert(visible.cells.end(), first, first + visible.cells_per_row);
  }
  return visible;
}

struct PlayOutcome {
  std::string error;  // the file failed, or the terminal went away
  bool signaled = false;
  long long shown = 0;
  long long dropped = 0;  // late frames left out
};

class Player {
 public:
  Player(PlayerTerminal& terminal, FrameQueue& queue, const FrameSource& frames, const ConvertOptions& options,
         const FrameStyle& style)
      : terminal_(terminal),
        queue_(queue),
        frames_(frames),
        options_(options),
        style_(style),
        clock_(options.motion.speed),
        shown_time_(std::max(0.0, options.motion.start)),
        screen_size_(StandardOutputTerminalSize()) {}

  PlayOutcome Play();

 private:
  // What the keys typed ask; false to stop.
  bool Obey(const std::vector<PlayerKey>& keys);
  void Seek(double seconds);
  void Refit();
  // Draws the screen's cells again, whole (a resize at a fixed size).
  bool Redraw();
  bool Draw(PlayerFrame& frame);

  PlayerTerminal& terminal_;
  FrameQueue& queue_;
  const FrameSource& frames_;
  const ConvertOptions& options_;
  FrameStyle style_;
  PlaybackClock clock_;
  KeyDecoder keys_;
  Clock::time_point typed_at_{};  // when the bytes the key decoder waits on began
  PlayOutcome outcome_;
  std::optional<PlayerItem> next_;
  long long generation_ = 0;          // of the frames drawn
  std::optional<ColoredArt> screen_;  // what the screen shows; nothing once it is cleared or unknown
  bool fresh_ = true;                 // no frame drawn since the start, a seek or a resize
  double shown_time_;                 // the file time of the frame on the screen
  double shown_end_ = 0;              // when its slot ends on the playing clock
  std::optional<TerminalSize> screen_size_;
};

PlayOutcome Player::Play() {
  for (;;) {
    if (terminal_.StopSignal() != 0) {
      outcome_.signaled = true;
      return outcome_;
    }
    if (terminal_.TakeResize()) {
      Refit();
      if (!outcome_.error.empty()) return outcome_;
    }
    if (!next_) next_ = queue_.PopFor(0ms);
    Clock::duration wait = kLongestWait;
    if (!next_) {
      // The reader is behind: wait for it a little at a time, the keys read between.
      next_ = queue_.PopFor(kReaderWait);
      wait = 0ms;
    } else if (!next_->frame) {
      // The end: the last frame stays for its time (the file failed: at once).
      if (!next_->error.empty()) {
        outcome_.error = next_->error;
        return outcome_;
      }
      const Clock::time_point now = Clock::now(), over = clock_.DueAt(shown_end_);
      if (fresh_ || (!clock_.paused() && now >= over)) return outcome_;
      if (!clock_.paused()) wait = std::min<Clock::duration>(wait, over - now);
    } else {
      PlayerFrame& frame = *next_->frame;
      const Clock::time_point now = Clock::now();
      // The first frame after a start, a seek or a resize is shown at once, paused or not.
      PlaybackClock::Verdict verdict =
          fresh_ ? PlaybackClock::Verdict::kShow : clock_.Judge(frame.time, frame.duration, now);
      // A late frame gives way only to a later one that is ready: when the
      // reader cannot keep up, dropping each frame it brings would show none.
      if (verdict == PlaybackClock::Verdict::kDrop && !queue_.HasWaiting()) verdict = PlaybackClock::Verdict::kShow;
      if (verdict == PlaybackClock::Verdict::kShow) {
        if (fresh_) {
          clock_.Anchor(frame.time, now);
          queue_.ShareClock(clock_, generation_);
        }
        fresh_ = false;
        if (!Draw(frame)) return outcome_;
        next_.reset();
        continue;
      }
      if (verdict == PlaybackClock::Verdict::kDrop) {
        ++outcome_.dropped;
        next_.reset();
        continue;
      }
      if (!clock_.paused()) wait = std::min<Clock::duration>(wait, clock_.DueAt(frame.time) - now);
    }
    if (keys_.waiting()) wait = std::min<Clock::duration>(wait, kEscapeAlone);
    const std::string typed = terminal_.Read(std::chrono::ceil<std::chrono::milliseconds>(wait));
    if (!typed.empty()) {
      if (!keys_.waiting()) typed_at_ = Clock::now();
      if (!Obey(keys_.Feed(typed))) return outcome_;
    } else if (keys_.waiting() && Clock::now() - typed_at_ >= kEscapeAlone) {
      if (!Obey(keys_.Idle())) return outcome_;
    }
  }
}

bool Player::Obey(const std::vector<PlayerKey>& keys) {
  for (const PlayerKey key : keys) {
    switch (key) {
      case PlayerKey::kStop:
        return false;
      case PlayerKey::kPause:
        if (clock_.paused()) {
          clock_.Resume(Clock::now());
        } else {
          clock_.Pause(Clock::now());
        }
        queue_.ShareClock(clock_, generation_);
        break;
      case PlayerKey::kSeekBack:
        Seek(-kSeekSeconds);
        break;
      case PlayerKey::kSeekForward:
        Seek(kSeekSeconds);
        break;
    }
  }
  return true;
}

void Player::Seek(double seconds) {
  if (!frames_.CanSeek()) return;
  generation_ = queue_.Restart(std::max(0.0, shown_time_ + seconds), std::nullopt);
  next_.reset();
  fresh_ = true;
}

void Player::Refit() {
  const std::optional<TerminalSize> terminal = StandardOutputTerminalSize();
  screen_size_ = terminal;
  // A size of the user's stays; the screen is drawn again whole.
  if (!options_.picture.size.shrink_only || !terminal) {
    if (!Redraw()) outcome_.error = "cannot write to the terminal";
    return;
  }
  // The frame on the screen again at the new size where the file can seek,
  // else the next one.
  generation_ = queue_.Restart(frames_.CanSeek() ? std::optional<double>(shown_time_) : std::nullopt,
                               TerminalTextSize(*terminal));
  next_.reset();
  screen_.reset();
  fresh_ = true;
}

bool Player::Redraw() {
  if (!screen_) return true;
  screen_ = Visible(std::move(*screen_), screen_size_);
  return terminal_.Write(FrameUpdate(FrameDifference(nullptr, *screen_, style_)));
}

bool Player::Draw(PlayerFrame& frame) {
  frame.cells = Visible(std::move(frame.cells), screen_size_);
  const std::string changes = FrameDifference(screen_ ? &*screen_ : nullptr, frame.cells, style_);
  if (!changes.empty() && !terminal_.Write(FrameUpdate(changes))) {
    outcome_.error = "cannot write to the terminal";
    return false;
  }
  screen_ = std::move(frame.cells);
  shown_time_ = frame.file_time;
  shown_end_ = frame.time + frame.duration;
  ++outcome_.shown;
  return true;
}

// Stops the reader on every way out of the drawing, before its thread is joined.
struct StopReading {
  FrameQueue& queue;
  ~StopReading() { queue.Stop(); }
};

}  // namespace

int PlayMovingPicture(FrameSource& frames, const ConvertOptions& options, const SymbolGlyphs& glyphs,
                      const GlyphMatcher& matcher, ColorMode mode, const std::string& shown) {
  const std::string prefix = "glyphwright-cli convert: '" + shown + "': ";
  FrameConversion conversion(options.picture, {mode, options.color_cells}, matcher, glyphs.list);
  FrameQueue queue(kQueuedFrames);
  FrameReader reader(frames, conversion, PlayPartOf(options.motion, frames.LoopCount()), queue);
  const FrameStyle style{mode, options.encoding, glyphs.list.characters};
  PlayerTerminal terminal;
  if (std::string error = terminal.Open(); !error.empty()) {
    std::fprintf(stderr, "%s%s\n", prefix.c_str(), error.c_str());
    return kExitFailure;
  }
  PlayOutcome outcome;
  {
    std::jthread reading([&reader] {
      PlayerTerminal::KeepSignalsAway();
      reader.Run();
    });
    StopReading stop{queue};
    outcome = Player(terminal, queue, frames, options, style).Play();
  }
  outcome.dropped += queue.left_out();
  terminal.Restore();
  // Said once the terminal is back, where it stays readable.
  if (!outcome.error.empty()) std::fprintf(stderr, "%s%s\n", prefix.c_str(), outcome.error.c_str());
  if (options.verbose || options.stats) {
    std::fprintf(stderr, "%s%lld frames shown, %lld dropped as late\n", prefix.c_str(), outcome.shown,
                 outcome.dropped);
  }
  return outcome.error.empty() && !outcome.signaled ? 0 : kExitFailure;
}
