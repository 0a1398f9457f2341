#pragma once
// glyphwright-cli sub-commands. Each command file registers itself with a
// static CliCommandRegistration, so adding a command touches no other file.
#include <string>
#include <vector>

struct CliCommand {
  const char* name;
  const char* usage;  // one line, after "glyphwright-cli "
  // Arguments after the command name; returns the process exit code.
  int (*run)(const std::vector<std::string>& args);
};

struct CliCommandRegistration {
  explicit CliCommandRegistration(const CliCommand& command);
};

// Brings up the layers the commands share with the application: drawing, fonts,
// images, decoders, the glyph font and the glyph masks.
void StartCliLayers();
