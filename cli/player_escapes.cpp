/*
 * Wraps one frame's bytes in a fixed beginning and end, reserving the exact total length up front.
 */
#include "cli/player_escapes.h"

std::string FrameUpdate(std::string_view changes) {
  constexpr std::string_view kBegin = "\x1b[?2026h\x1b[H";
  constexpr std::string_view kEnd = "\x1b[0m\x1b[?2026l";
  std::string out;
  out.reserve(kBegin.size() + changes.size() + kEnd.size());
  out += kBegin;
  out += changes;
  out += kEnd;
  return out;
}
