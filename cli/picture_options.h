#pragma once
// Options several commands share, and their checks.
#include <string>
#include <vector>

#include "cli/command_line.h"

inline constexpr int kDefaultThreshold = 366;  // the slider's start value
inline constexpr int kMaximumThreshold = 733;  // the slider's range is 0 to 733

// `--font` exists in the native build only: the Windows build draws the
// application's own face.
#ifdef _WIN32
inline constexpr bool kHasFontOption = false;
#else
inline constexpr bool kHasFontOption = true;
#endif

// The option specs a command takes: `own` plus `--font` where the build has it.
std::vector<OptionSpec> WithFontOption(std::vector<OptionSpec> own);

// The threshold of `--threshold`, or the default; false with `error` set when
// the value is not a whole number from 0 to 733.
bool ReadThreshold(const ParsedArguments& parsed, int& threshold, std::string& error);
