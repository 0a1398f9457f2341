// glyphwright-cli: the engine of the application without a window: pictures
// to text art, and what the engine sees of them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/console.h"
#include "cli/large_blocks.h"
#include "gw_version.h"

namespace {

// The list lives inside the function because registrations are objects built before main, in files
// whose order of initialisation C++ leaves open; the first call creates it, whichever file comes
// first.
std::vector<CliCommand>& Commands() {
  static std::vector<CliCommand> commands;
  return commands;
}

int PrintUsage(FILE* out) {
  std::fprintf(out, "usage:\n");
  for (const CliCommand& command : Commands()) std::fprintf(out, "  glyphwright-cli %s\n", command.synopsis);
  std::fprintf(out, "  glyphwright-cli --version\n");
  std::fprintf(out, "'glyphwright-cli COMMAND --help' describes a command and its options.\n");
  // Usage that was asked for goes to stdout and succeeds; after a wrong command line it goes to
  // stderr with the usage exit code.
  return out == stdout ? 0 : kExitUsage;
}

}  // namespace

CliCommandRegistration::CliCommandRegistration(const CliCommand& command) { Commands().push_back(command); }

bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    // Arguments after "--" are no options, so a "--help" there is not a request for help.
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

int PrintCommandHelp(const CliCommand& command) {
  std::printf("usage: glyphwright-cli %s\n\n%s", command.synopsis, command.help);
  return std::fflush(stdout) == 0 ? 0 : kExitFailure;
}

int main(int argc, char** argv) {
  PrepareStandardStreams();
  PrepareForLargeBlocks();
  if (argc < 2) return PrintUsage(stderr);
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("glyphwright-cli %s\n", kGlyphwrightVersion);
    // The text may still sit in the buffer, so a full disk or closed pipe can show only at the
    // flush.
    return std::fflush(stdout) == 0 ? 0 : kExitFailure;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "help") == 0) {
    return PrintUsage(stdout);
  }
  for (const CliCommand& command : Commands()) {
    if (std::strcmp(argv[1], command.name) == 0) {
      // argc is at least 2 here, so the range is valid, and empty when only the command is given.
      std::vector<std::string> args(argv + 2, argv + argc);
      if (AsksForHelp(args)) return PrintCommandHelp(command);
      return command.run(args);
    }
  }
  std::fprintf(stderr, "glyphwright-cli: unknown command '%s'\n", argv[1]);
  return PrintUsage(stderr);
}
