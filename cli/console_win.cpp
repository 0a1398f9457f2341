#include "cli/console.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

void PrepareStandardStreams() {
  // Text mode would turn every line feed into CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
}

bool WriteStandardOutput(std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
}

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }
