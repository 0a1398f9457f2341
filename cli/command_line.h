#pragma once
// The console program's command line, read the same way by every command:
// options may come before, between or after the file arguments, as
// `--name VALUE` or `--name=VALUE`; `--` ends the options; `-` alone is a
// file argument (standard input). An option given twice is an error.
#include <map>
#include <span>
#include <string>
#include <vector>

struct KnownOption {
  const char* name;  // with its dashes: "--threshold"
  bool takes_value;
};

struct ParsedArguments {
  std::map<std::string, std::string> options;  // name -> value ("" for a flag)
  std::vector<std::string> positional;

  bool Has(const std::string& name) const { return options.count(name) != 0; }
  // The option's value, or `fallback` when it was not given.
  std::string Value(const std::string& name, const std::string& fallback = "") const;
};

// Fills `parsed`; returns "" or a one-line message saying what is wrong.
std::string ParseArguments(const std::vector<std::string>& args, std::span<const KnownOption> known,
                           ParsedArguments& parsed);

// Sets the value of option `name`, when given, from the arguments read in
// UTF-8 (ArgumentsInUtf8): for an option that lists characters, which may lie
// beyond the code page a Windows program's arguments come in.
void ReadOptionInUtf8(const std::vector<std::string>& args, std::span<const KnownOption> known,
                      const std::string& name, ParsedArguments& parsed);

// A whole number from `minimum` to `maximum`, nothing else (no sign for a
// positive number, no spaces, no fraction).
bool ParseWholeNumber(const std::string& text, long long minimum, long long maximum, long long& value);
