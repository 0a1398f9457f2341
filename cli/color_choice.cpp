/*
 * An explicit choice is returned at once; auto goes through the environment, where the reasons for
 * no color are tested before the color depth.
 */
#include "cli/color_choice.h"

#include <cstdlib>

ColorMode ResolveColorMode(ColorChoice choice, bool to_terminal, const EnvironmentLookup& environment) {
  switch (choice) {
    case ColorChoice::kNone:
      return ColorMode::kNone;
    case ColorChoice::k16:
      return ColorMode::k16;
    case ColorChoice::k256:
      return ColorMode::k256;
    case ColorChoice::kTrueColor:
      return ColorMode::kTrueColor;
    case ColorChoice::kAuto:
      break;
  }
  const std::string term = environment("TERM");
  if (!to_terminal || !environment("NO_COLOR").empty() || term == "dumb") return ColorMode::kNone;
  const std::string colorterm = environment("COLORTERM");
  if (colorterm == "truecolor" || colorterm == "24bit") return ColorMode::kTrueColor;
  // "xterm-256color" gives 256 colors; an unset TERM reads as "" and falls through to 16.
  if (term.find("256") != std::string::npos) return ColorMode::k256;
  return ColorMode::k16;
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  // getenv returns null for an unset variable, which must not reach the std::string constructor.
  return value ? value : "";
}
