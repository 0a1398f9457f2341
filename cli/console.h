#pragma once
// The console program's standard streams. Platform twins: console_win.cpp,
// console_linux.cpp.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Before anything is written: standard output takes exact bytes (text art
// ends its lines itself).
void PrepareStandardStreams();

// Writes all of `bytes` to standard output and flushes it; false when that failed.
bool WriteStandardOutput(std::string_view bytes);

// Text for standard output: `bytes` as asked for, except that a Windows
// console window, whose own code page is not the text's, gets `utf8` through
// its Unicode interface so that it shows the same characters.
bool WriteTextToStandardOutput(std::string_view bytes, std::string_view utf8);

// Whether standard output is a terminal (or a console window).
bool StandardOutputIsTerminal();

// A terminal window's size in character cells.
struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

// The size of the terminal standard output shows in; nothing when it is no
// terminal or does not say. The Windows build says nothing, so its console
// windows get today's full-size text.
std::optional<TerminalSize> StandardOutputTerminalSize();

// Before colored text goes to standard output: a Windows console window is
// told to read the escapes (virtual-terminal processing); a terminal reads
// them anyway.
void EnableTerminalColors();

// Whether standard error is a terminal (a progress display makes sense there).
bool StandardErrorIsTerminal();

// A command's arguments (those after its name) in UTF-8. Natively they are
// `args` as given; on Windows `args` holds them in the ANSI code page, which
// cannot hold every character, so they are read again from the wide command
// line, each kept as given where the two readings disagree.
std::vector<std::string> ArgumentsInUtf8(const std::vector<std::string>& args);
