// The player's keys from the bytes a terminal in raw mode sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/player_keys.h"

namespace {

using K = PlayerKey;

// Each piece is one read; Idle after the last when `idle`.
std::vector<PlayerKey> Decode(const std::vector<std::string>& reads, bool idle) {
  // One decoder serves all the reads, since it has to remember an unfinished sequence from one
  // read to the next.
  KeyDecoder decoder;
  std::vector<PlayerKey> keys;
  for (const std::string& bytes : reads) {
    const std::vector<PlayerKey> got = decoder.Feed(bytes);
    keys.insert(keys.end(), got.begin(), got.end());
  }
  // An Esc byte may be a key or the start of an arrow's sequence. Only the idle call settles it,
  // so cases ending in a lone Esc give kStop with `idle` and nothing without.
  if (idle) {
    const std::vector<PlayerKey> got = decoder.Idle();
    keys.insert(keys.end(), got.begin(), got.end());
  }
  return keys;
}

TEST(PlayerKeys, DecodesWhatTheTerminalSends) {
  // A terminal in raw mode sends Ctrl-C as byte 3 instead of raising a signal. In these strings a
  // \x escape takes in every hex digit after it, so a key such as "a" straight after \x1b would
  // need a separate literal; "[", "O" and a space end the escape.
  const struct {
    const char* name;
    std::vector<std::string> reads;
    bool idle;
    std::vector<PlayerKey> expected;
  } cases[] = {
      {"q", {"q"}, false, {K::kStop}},
      {"Q", {"Q"}, false, {K::kStop}},
      {"Ctrl-C", {"\x03"}, false, {K::kStop}},
      {"space", {" "}, false, {K::kPause}},
      {"left", {"\x1b[D"}, false, {K::kSeekBack}},
      {"right", {"\x1b[C"}, false, {K::kSeekForward}},
      {"arrows in application mode", {"\x1bOD\x1bOC"}, false, {K::kSeekBack, K::kSeekForward}},
      {"Ctrl-right", {"\x1b[1;5C"}, false, {K::kSeekForward}},
      {"up and down do nothing", {"\x1b[A\x1b[B"}, true, {}},
      {"other keys do nothing", {"xyz\r\t"}, true, {}},
      {"a function key (ESC [ 1 5 ~) does nothing", {"\x1b[15~"}, true, {}},
      {"Esc alone, once the terminal is idle", {"\x1b"}, true, {K::kStop}},
      {"Esc alone, not yet idle: undecided", {"\x1b"}, false, {}},
      {"an arrow split over reads", {"\x1b", "[", "D"}, true, {K::kSeekBack}},
      {"Esc, then space", {"\x1b "}, false, {K::kStop, K::kPause}},
      {"Esc twice", {"\x1b\x1b"}, true, {K::kStop, K::kStop}},
      {"Esc, then an arrow", {"\x1b\x1b[C"}, false, {K::kStop, K::kSeekForward}},
      {"a sequence cut short means nothing", {"\x1b[1;"}, true, {}},
      {"keys in a row", {"  \x1b[C q"}, false, {K::kPause, K::kPause, K::kSeekForward, K::kPause, K::kStop}},
  };
  // The keys of all reads are compared as one list, so a key given twice or out of order fails
  // too.
  for (const auto& c : cases) EXPECT_EQ(Decode(c.reads, c.idle), c.expected) << c.name;
}

}  // namespace
