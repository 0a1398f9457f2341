/*
 * Splits the arguments into options and file arguments in one pass from left to right, stopping at
 * the first error, so the result may then be partly filled. Values stay text until
 * ParseWholeNumber checks and converts them. ReadOptionInUtf8 repeats the same parse to replace
 * one value, so it has to come after ParseArguments.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <charconv>

#include "cli/console.h"

std::string ParsedArguments::Value(const std::string& name, const std::string& fallback) const {
  const auto found = options.find(name);
  return found == options.end() ? fallback : found->second;
}

std::string ParseArguments(const std::vector<std::string>& args, std::span<const KnownOption> known,
                           ParsedArguments& parsed) {
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument and a lone "-" are shorter than 2 and so count as file arguments.
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      parsed.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    // Without "=" the position is npos and substr keeps the whole argument; only the first "="
    // splits.
    const std::string name = arg.substr(0, equals);
    const auto option = std::find_if(known.begin(), known.end(), [&](const KnownOption& o) { return name == o.name; });
    if (option == known.end()) return "unknown option '" + name + "'";
    if (parsed.Has(name)) return name + " is given more than once";
    std::string value;
    if (!option->takes_value) {
      if (equals != std::string::npos) return name + " takes no value";
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // Taken whatever it looks like: after "--output", a following "--quiet" becomes the file
      // name.
      value = args[++i];
    } else {
      return name + " needs a value";
    }
    if (option->takes_value && value.empty()) return name + " needs a value";
    parsed.options[name] = value;
  }
  return "";
}

void ReadOptionInUtf8(const std::vector<std::string>& args, std::span<const KnownOption> known,
                      const std::string& name, ParsedArguments& parsed) {
  ParsedArguments utf8;
  // When the second parse fails, the value read first stays.
  if (parsed.Has(name) && ParseArguments(ArgumentsInUtf8(args), known, utf8).empty() && utf8.Has(name)) {
    parsed.options[name] = utf8.Value(name);
  }
}

bool ParseWholeNumber(const std::string& text, long long minimum, long long maximum, long long& value) {
  const char* end = text.data() + text.size();
  long long parsed = 0;
  const auto [ptr, error] = std::from_chars(text.data(), end, parsed);
  // from_chars stops at the first character that does not fit, so "12x" leaves ptr short of the
  // end and is refused; value changes only on success.
  if (text.empty() || error != std::errc{} || ptr != end || parsed < minimum || parsed > maximum) return false;
  value = parsed;
  return true;
}
