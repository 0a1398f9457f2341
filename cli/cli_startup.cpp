#include <windows.h>

#include "app/startup.h"
#include "cli/cli_command.h"

void StartCliLayers() { StartCoreLayers(GetModuleHandleA(nullptr), false); }
