// glyphwright-cli: the application's start-up, loading and engine without a window.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "gw_version.h"

namespace {

std::vector<CliCommand>& Commands() {
  static std::vector<CliCommand> commands;
  return commands;
}

int PrintUsage(FILE* out) {
  std::fprintf(out, "usage:\n");
  std::fprintf(out, "  glyphwright-cli --version\n");
  for (const CliCommand& command : Commands()) std::fprintf(out, "  glyphwright-cli %s\n", command.usage);
  return out == stdout ? 0 : 2;
}

}  // namespace

CliCommandRegistration::CliCommandRegistration(const CliCommand& command) { Commands().push_back(command); }

int main(int argc, char** argv) {
  // Output is exact bytes (text art ends lines in CR LF itself).
  _setmode(_fileno(stdout), _O_BINARY);
  if (argc < 2) return PrintUsage(stderr);
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) return PrintUsage(stdout);
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("glyphwright-cli %s\n", kGlyphwrightVersion);
    return 0;
  }
  for (const CliCommand& command : Commands()) {
    if (std::strcmp(argv[1], command.name) == 0) {
      std::vector<std::string> args(argv + 2, argv + argc);
      return command.run(args);
    }
  }
  std::fprintf(stderr, "glyphwright-cli: unknown command '%s'\n", argv[1]);
  return PrintUsage(stderr);
}
