#include "cli/player_keys.h"

namespace {

constexpr char kEscape = '\x1b';
constexpr char kControlC = '\x03';

// The end of a control sequence (ESC [ parameters final, ESC O final): a
// byte from '@' to '~'.
bool IsFinal(char byte) { return byte >= '@' && byte <= '~'; }

void KeyOfSequence(std::string_view sequence, std::vector<PlayerKey>& keys) {
  const char final = sequence.back();
  if (final == 'D') keys.push_back(PlayerKey::kSeekBack);
  if (final == 'C') keys.push_back(PlayerKey::kSeekForward);
}

}  // namespace

std::vector<PlayerKey> KeyDecoder::Feed(std::string_view bytes) {
  std::vector<PlayerKey> keys;
  for (const char byte : bytes) {
    if (!pending_.empty()) {
      if (pending_.size() == 1 && byte != '[' && byte != 'O') {
        // ESC and then something else: the Esc key, and the byte on its own.
        pending_.clear();
        keys.push_back(PlayerKey::kStop);
      } else {
        pending_ += byte;
        // ESC O takes one byte; ESC [ runs to its final byte.
        if (pending_.size() > 2 && (pending_[1] == 'O' || IsFinal(byte))) {
          KeyOfSequence(pending_, keys);
          pending_.clear();
        }
        continue;
      }
    }
    if (byte == kEscape) {
      pending_ = byte;
    } else if (byte == 'q' || byte == 'Q' || byte == kControlC) {
      keys.push_back(PlayerKey::kStop);
    } else if (byte == ' ') {
      keys.push_back(PlayerKey::kPause);
    }
  }
  return keys;
}

std::vector<PlayerKey> KeyDecoder::Idle() {
  if (pending_.empty()) return {};
  // A lone ESC is the key; a sequence cut short means nothing.
  const bool escape = pending_.size() == 1;
  pending_.clear();
  if (escape) return {PlayerKey::kStop};
  return {};
}
