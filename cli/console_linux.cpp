#include "cli/console.h"

#include <unistd.h>

#include <cstdio>

void PrepareStandardStreams() {}

bool WriteStandardOutput(std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
}

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void EnableTerminalColors() {}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool WriteTextToStandardOutput(std::string_view bytes, std::string_view /*utf8*/) { return WriteStandardOutput(bytes); }
