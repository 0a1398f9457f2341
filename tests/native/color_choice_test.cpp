/*
 * Checks how ResolveColorMode turns a color choice into the mode to print in. The first test runs
 * kAuto over a table of terminal flags and environments; the second asks for modes by name in
 * settings that would push kAuto elsewhere. The environment reaches the function through a
 * callback, so no test depends on the variables of the real process.
 */
#include <gtest/gtest.h>

#include <map>

#include "cli/color_choice.h"

namespace {

TEST(ColorChoice, AutoFollowsTheTerminalAndTheEnvironment) {
  using Env = std::map<std::string, std::string>;
  const struct {
    const char* label;
    bool to_terminal;
    Env environment;
    ColorMode expected;
  } cases[] = {
      {"a pipe or a file", false, {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}}, ColorMode::kNone},
      {"truecolor", true, {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}}, ColorMode::kTrueColor},
      {"24bit", true, {{"TERM", "xterm"}, {"COLORTERM", "24bit"}}, ColorMode::kTrueColor},
      {"256 colors", true, {{"TERM", "screen-256color"}}, ColorMode::k256},
      {"COLORTERM of another kind", true, {{"TERM", "xterm"}, {"COLORTERM", "yes"}}, ColorMode::k16},
      {"plain xterm", true, {{"TERM", "xterm"}}, ColorMode::k16},
      {"no TERM", true, {}, ColorMode::k16},
      {"NO_COLOR", true, {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}, {"NO_COLOR", "1"}},
       ColorMode::kNone},
      {"NO_COLOR set empty", true, {{"TERM", "xterm-256color"}, {"NO_COLOR", ""}}, ColorMode::k256},
      {"dumb", true, {{"TERM", "dumb"}, {"COLORTERM", "truecolor"}}, ColorMode::kNone},
  };
  for (const auto& c : cases) {
    // An absent name gives an empty string, just as one set to nothing does, so the row with
    // NO_COLOR empty still expects 256 colors.
    const auto lookup = [&](const char* name) {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? std::string() : found->second;
    };
    EXPECT_EQ(ResolveColorMode(ColorChoice::kAuto, c.to_terminal, lookup), c.expected) << c.label;
  }
}

// A mode asked for by name holds whatever the output and the environment.
TEST(ColorChoice, NamedModesIgnoreTheEnvironment) {
  // Under kAuto this environment means no color twice over: TERM is dumb and NO_COLOR, like any
  // name but TERM, reads 1.
  const auto hostile = [](const char* name) { return std::string(name) == "TERM" ? "dumb" : "1"; };
  EXPECT_EQ(ResolveColorMode(ColorChoice::kTrueColor, false, hostile), ColorMode::kTrueColor);
  EXPECT_EQ(ResolveColorMode(ColorChoice::k256, false, hostile), ColorMode::k256);
  EXPECT_EQ(ResolveColorMode(ColorChoice::k16, false, hostile), ColorMode::k16);
  EXPECT_EQ(ResolveColorMode(ColorChoice::kNone, true, [](const char*) { return std::string(); }), ColorMode::kNone);
}

}  // namespace
