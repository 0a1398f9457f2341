#pragma once
// The player's keys from the bytes a terminal in raw mode sends: q, Esc and
// Ctrl-C stop, space pauses and resumes, the left and right arrows seek.
// An arrow comes as an escape sequence (ESC [ D, or ESC O D in the
// terminal's application mode, with modifiers ESC [ 1 ; 5 D); Esc alone is
// the same first byte, so a lone ESC waits for the next read, and counts as
// Esc when the terminal has sent nothing more (Idle).
#include <string>
#include <string_view>
#include <vector>

enum class PlayerKey { kStop, kPause, kSeekBack, kSeekForward };

class KeyDecoder {
 public:
  // The keys of `bytes`, read after those fed before.
  std::vector<PlayerKey> Feed(std::string_view bytes);
  // Nothing more came: a sequence left open was the Esc key after all.
  std::vector<PlayerKey> Idle();
  bool waiting() const { return !pending_.empty(); }

 private:
  std::string pending_;  // an escape sequence begun and not yet ended
};
