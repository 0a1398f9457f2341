#pragma once
// What the player writes to the terminal besides the cells: entering and
// leaving the alternate screen with the cursor hidden, and each frame drawn
// whole or not at all (synchronized output, DEC private mode 2026; a
// terminal without it ignores the mode and draws as the bytes come).
#include <string>
#include <string_view>

// The alternate screen, cleared, the cursor hidden.
inline constexpr std::string_view kEnterPlayerScreen = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
// Colors reset, the cursor shown, the main screen back as it was.
inline constexpr std::string_view kLeavePlayerScreen = "\x1b[0m\x1b[?25h\x1b[?1049l";

// One frame's bytes: the cells' `changes` (cursor moves, colors and
// characters) inside synchronized output, the cursor homed first and the
// colors reset after, so that nothing after the frame takes its last color.
std::string FrameUpdate(std::string_view changes);
