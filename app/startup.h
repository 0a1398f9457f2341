#pragma once
#include <windows.h>

// Brings up every layer up to and including the glyph mask table, in the fixed
// order the rest of the program relies on. Shared by the application and the CLI;
// `with_windows` adds the window, control and dialog layers.
void StartCoreLayers(HINSTANCE instance, bool with_windows);

// Start-up, the main window and the event loop; never returns.
[[noreturn]] void StartApplication(HINSTANCE instance);

// Frees images, closes windows, frees fonts, closes files, then ends the process with exit code 0.
[[noreturn]] void EndApplication();
