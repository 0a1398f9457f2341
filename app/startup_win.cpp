// The order in which the application comes up and goes down. Its own layers
// (files, windows and controls, dialogs) come first, then the engine's;
// shutdown frees images before the window goes and the font after it.
#include "app/startup.h"

#include <windows.h>

#include "app/event_loop.h"
#include "app/file_slots.h"
#include "app/main_window.h"
#include "engine/engine_startup.h"
#include "imaging/drawing.h"
#include "ui/dialogs.h"
#include "ui/window_layer.h"

void StartApplication() {
  InitFileLayer();
  InitWindowLayer();
  InitDialogLayer();
  StartEngine();
  // Without a main window the loop would wait for events that never come.
  OpenMainWindow();
  if (CurrentWindowHandle()) RunEventLoop();
  EndApplication();
}

void EndApplication() {
  ReleaseAllImages();
  CloseAllWindows();
  ReleaseAllFonts();
  CloseAllFiles();
  ExitProcess(0);
}
