#pragma once
// The console program's standard streams. Platform twins: console_win.cpp,
// console_linux.cpp.
#include <string_view>

// Before anything is written: standard output takes exact bytes (text art
// ends its lines itself).
void PrepareStandardStreams();

// Writes all of `bytes` to standard output and flushes it; false when that failed.
bool WriteStandardOutput(std::string_view bytes);

// Whether standard error is a terminal (a progress display makes sense there).
bool StandardErrorIsTerminal();
