/*
 * Finds out whether the text goes to a terminal, then fills in the symbols and size that the
 * command line left open. The encoding and cell colors in the options must be final before
 * ReadTerminalDefaults, since they decide the symbol set.
 */
#include "cli/terminal_defaults.h"

#include <algorithm>

#include "cli/color_choice.h"

OutputTerminal OutputTerminalOf(const ConvertOptions& options) {
  if (!options.output.empty() || !options.output_dir.empty() || !StandardOutputIsTerminal()) return {};
  return {true, StandardOutputTerminalSize(), ResolveColorMode(options.color, true, EnvironmentValue)};
}

TextSize TerminalTextSize(TerminalSize terminal) {
  // A terminal of 80 x 24 gives 80 columns and 23 rows; one that reports a single row still gets
  // 1.
  return {std::clamp(terminal.columns, 1, kMaximumTextSide), std::clamp(terminal.rows - 1, 1, kMaximumTextSide), true};
}

std::string ReadTerminalDefaults(const ParsedArguments& parsed, const OutputTerminal& terminal,
                                 ConvertOptions& options) {
  const bool size_given = parsed.Has("--size") || parsed.Has("--columns") || parsed.Has("--rows");
  // Tested before the terminal check, so the contradiction is refused for files and pipes as well.
  if (parsed.Has("--full-size") && size_given) return "--full-size cannot be given with --size, --columns or --rows";
  if (!terminal.is_terminal) return "";
  if (!parsed.Has("--symbols") && !parsed.Has("--charset") && !parsed.Has("--chars")) {
    options.symbols.clear();
    // Block elements need UTF-8: with --encoding cp1252 the page's own set.
    const bool two_colors = terminal.color != ColorMode::kNone &&
                            options.color_cells == ColorCells::kForegroundBackground &&
                            options.encoding == TextEncoding::kUtf8;
    const char* symbols = two_colors ? kTerminalTwoColorSymbols : kTerminalSymbols;
    if (std::string error = ReadSymbolSet(symbols, options.symbols); !error.empty()) return error;
  }
  if (!size_given && !parsed.Has("--full-size") && terminal.size) {
    options.picture.size = TerminalTextSize(*terminal.size);
  }
  return "";
}
