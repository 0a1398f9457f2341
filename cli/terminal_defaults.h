#pragma once
// What `convert` does by default when its text goes to a terminal: the
// picture fits the window, and the characters are ones a terminal shows.
// Files, pipes, --output and --output-dir keep the full size and every code.
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "cli/console.h"
#include "cli/convert_options.h"

// The characters of text for a terminal when none of --symbols, --charset
// and --chars is given: natively the printable characters of code page 1252
// (a control or undefined code would show as U+FFFD), with the block
// elements when each cell takes two colors (the art score is higher with
// them in two colors, lower without colors); the Windows build keeps every
// code.
#ifdef _WIN32
inline constexpr const char* kTerminalSymbols = kDefaultSymbols;
inline constexpr const char* kTerminalTwoColorSymbols = kDefaultSymbols;
#else
inline constexpr const char* kTerminalSymbols = "cp1252";
inline constexpr const char* kTerminalTwoColorSymbols = "cp1252+blocks";
#endif

// Standard output as one call of `convert` writes to it.
struct OutputTerminal {
  bool is_terminal = false;          // a terminal, and no --output or --output-dir
  std::optional<TerminalSize> size;  // the terminal's size, when it says
  ColorMode color = ColorMode::kNone;  // what --color makes of it
};

OutputTerminal OutputTerminalOf(const ConvertOptions& options);

// The text size asked for on a terminal of `terminal` cells: all its columns
// and its rows but one (the prompt's line), each at least 1 and at most
// kMaximumTextSide; a picture is only ever shrunk to it.
TextSize TerminalTextSize(TerminalSize terminal);

// --full-size, and what the command line leaves open when the text goes to a
// terminal: without --symbols, --charset or --chars, kTerminalSymbols
// (kTerminalTwoColorSymbols in color with two colors a cell); without --size,
// --columns, --rows or --full-size, TerminalTextSize when the size is known.
// "" when the options are good, else a one-line message (exit code 2).
std::string ReadTerminalDefaults(const ParsedArguments& parsed, const OutputTerminal& terminal,
                                 ConvertOptions& options);
