// Process entry point of the application.
#include <windows.h>

#include "app/startup.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // The command line is not read here; "Load image" reads it when pressed.
  StartApplication();
}
