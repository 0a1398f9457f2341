/*
 * Starts the engine at most once per process: only success sets the flag, so a failed start can be
 * tried again, while calls after a success ignore their face.
 */
#include "cli/cli_engine.h"

#include <cstdio>

#include "engine/engine_startup.h"

bool StartCliEngine(const char* command, const std::string& face) {
  static bool started = false;
  if (started) return true;
  const std::string error = StartEngine(face);
  if (!error.empty()) {
    std::fprintf(stderr, "glyphwright-cli %s: %s\n", command, error.c_str());
    return false;
  }
  started = true;
  return true;
}
