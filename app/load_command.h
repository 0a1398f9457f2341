#pragma once
// "Load image": the next command-line parameter, or the open dialog's choice,
// into image slot 6.
#include <string>

// The next command-line parameter not yet used, or "" when none is left.
std::string NextProgramParameter();
// 1 when a picture is now in slot 6; 0 when the user cancelled or loading failed
// (after showing the message).
int LoadImageFromUser();
