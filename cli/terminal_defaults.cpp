#include "cli/terminal_defaults.h"

#include <algorithm>

OutputTerminal OutputTerminalOf(const ConvertOptions& options) {
  if (!options.output.empty() || !options.output_dir.empty() || !StandardOutputIsTerminal()) return {};
  return {true, StandardOutputTerminalSize()};
}

TextSize TerminalTextSize(TerminalSize terminal) {
  return {std::clamp(terminal.columns, 1, kMaximumTextSide), std::clamp(terminal.rows - 1, 1, kMaximumTextSide), true};
}

std::string ReadTerminalDefaults(const ParsedArguments& parsed, const OutputTerminal& terminal,
                                 ConvertOptions& options) {
  const bool size_given = parsed.Has("--size") || parsed.Has("--columns") || parsed.Has("--rows");
  if (parsed.Has("--full-size") && size_given) return "--full-size cannot be given with --size, --columns or --rows";
  if (!terminal.is_terminal) return "";
  if (!parsed.Has("--symbols") && !parsed.Has("--charset") && !parsed.Has("--chars")) {
    options.symbols.clear();
    if (std::string error = ReadSymbolSet(kTerminalSymbols, options.symbols); !error.empty()) return error;
  }
  if (!size_given && !parsed.Has("--full-size") && terminal.size) {
    options.picture.size = TerminalTextSize(*terminal.size);
  }
  return "";
}
