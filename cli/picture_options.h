#pragma once
// Options several commands share.
#include <vector>

#include "cli/command_line.h"

inline constexpr int kMaximumThreshold = 733;  // the slider's range is 0 to 733

// `--font` exists in the native build only: the Windows build draws the
// application's own face.
#ifdef _WIN32
inline constexpr bool kHasFontOption = false;
#else
inline constexpr bool kHasFontOption = true;
#endif

// The options a command knows: `own` plus `--font` where the build has it.
std::vector<KnownOption> WithFontOption(std::vector<KnownOption> own);
