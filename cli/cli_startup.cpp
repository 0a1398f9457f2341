#include <windows.h>

#include "app/startup.h"
#include "cli/cli_command.h"

// Once per run: a command may start the layers before the shared loading
// step does.
void StartCliLayers() {
  static bool started = false;
  if (started) return;
  started = true;
  StartCoreLayers(GetModuleHandleA(nullptr), false);
}
