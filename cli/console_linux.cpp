/*
 * Serves the standard streams on Linux through stdio, isatty and the window-size ioctl. Arguments
 * and text pass through unchanged, and neither the streams nor the colors need preparing.
 */
#include "cli/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

void PrepareStandardStreams() {}

bool WriteStandardOutput(std::string_view bytes) {
  // fwrite may only fill the buffer; the flush brings out errors such as a full disk.
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
}

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

std::optional<TerminalSize> StandardOutputTerminalSize() {
  winsize size{};
  // A pseudo-terminal nobody sized reports 0 x 0.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return std::nullopt;
  return TerminalSize{size.ws_col, size.ws_row};
}

void EnableTerminalColors() {}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool WriteTextToStandardOutput(std::string_view bytes, std::string_view /*utf8*/) { return WriteStandardOutput(bytes); }

std::vector<std::string> ArgumentsInUtf8(const std::vector<std::string>& args) { return args; }
