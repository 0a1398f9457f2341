#pragma once
// glyphwright-cli sub-commands. Each command file registers itself with a
// static CliCommandRegistration, so adding a command touches no other file.
#include <string>
#include <vector>

struct CliCommand {
  const char* name;
  const char* synopsis;  // one line, after "glyphwright-cli "
  const char* help;      // `glyphwright-cli NAME --help`: what it does, then one line per option
  // Arguments after the command name; returns the process exit code.
  int (*run)(const std::vector<std::string>& args);
};

struct CliCommandRegistration {
  explicit CliCommandRegistration(const CliCommand& command);
};

// Exit codes: 0 done, 1 a picture, face or file failed, 2 the command line is wrong.
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// True when `args` asks for the command's help (`--help` before any `--`).
bool AsksForHelp(const std::vector<std::string>& args);
// Prints the command's help on standard output; exit code 0.
int PrintCommandHelp(const CliCommand& command);
