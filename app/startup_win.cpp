// The order in which the layers come up and go down. Each start-up step may
// rely on everything before it; shutdown frees images before the window goes
// and the font after it.
#include "app/startup.h"

#include "app/event_loop.h"
#include "app/file_slots.h"
#include "app/main_window.h"
#include "engine/glyph_masks.h"
#include "imaging/decoder_registry.h"
#include "imaging/drawing.h"
#include "imaging/image_slots.h"
#include "imaging/jpeg_decoder.h"
#include "imaging/png_decoder.h"
#include "ui/dialogs.h"
#include "ui/window_layer.h"

void StartCoreLayers(HINSTANCE /*instance*/, bool with_windows) {
  InitDrawingLayer();
  InitFileLayer();
  InitFontLayer();
  if (with_windows) InitWindowLayer();
  ResetImageDecoders();
  InitImageLayer();
  if (with_windows) InitDialogLayer();
  // JPEG is registered first, so it is probed first.
  RegisterJpegDecoder();
  RegisterPngDecoder();
  TheGlyphMaskTable() = GlyphMaskTable{};
  NewFont(FONT_GLYPH, "Lucida Console", 10);
  BuildGlyphMaskTable();
}

void StartApplication(HINSTANCE instance) {
  StartCoreLayers(instance, true);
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
