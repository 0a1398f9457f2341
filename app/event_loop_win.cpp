// The event loop: one event at a time, button presses turned into commands.
#include "app/event_loop.h"

#include "app/load_command.h"
#include "app/output_commands.h"
#include "engine/create_ascii_win.h"
#include "engine/preview_refresh_win.h"
#include "imaging/drawing.h"
#include "imaging/image_slots.h"
#include "ui/control_ids.h"
#include "ui/dialogs.h"
#include "ui/window_layer.h"

namespace {

// Replaced by each conversion and not touched by loading a picture, so saving and showing go on
// using the last conversion's text until "Create ASCII" is pressed again.
std::string g_ascii_text;

constexpr const char* kErrorTitle = "Error";
constexpr const char* kNoImage = "You have to load an image first.";
constexpr const char* kNoAscii = "You have to create ASCII first.";

bool HasSourceImage() { return HasImage(IMAGE_SOURCE) != 0; }

}  // namespace

const std::string& AsciiText() { return g_ascii_text; }

void DispatchControlEvent(int control) {
  switch (control) {
    case ID_CREATE_ASCII:
      if (!HasSourceImage()) {
        ShowMessage(kErrorTitle, kNoImage);
        return;
      }
      // The slider is read at the moment of the press; moving it later leaves the stored text as
      // it is.
      g_ascii_text = ConvertImageToText(IMAGE_SOURCE, static_cast<int>(GetControlState(ID_THRESHOLD)));
      return;
    case ID_LOAD_IMAGE:
      // Zero stands for a cancelled dialog or for a failure the command has already reported, so
      // nothing is shown here.
      if (LoadImageFromUser() != 0) RefreshPreview();
      return;
    case ID_BW_PREVIEW:
      if (!HasSourceImage()) {
        ShowMessage(kErrorTitle, kNoImage);
        return;
      }
      RefreshPreview();
      return;
    case ID_SAVE_ASCII:
    case ID_SHOW_ASCII:
      // One guard serves both buttons and keeps the commands' precondition that their text is
      // never empty.
      if (g_ascii_text.empty()) {
        ShowMessage(kErrorTitle, kNoAscii);
        return;
      }
      if (control == ID_SAVE_ASCII) {
        RunSaveCommand(g_ascii_text);
      } else {
        RunShowCommand(g_ascii_text);
      }
      return;
    default:
      // The trackbar, the preview picture, labels and the progress bar.
      return;
  }
}

void RunEventLoop() {
  for (;;) {
    const int code = WaitEvent();
    const int control = LastEventControl();
    // Leaving the loop returns to StartApplication, which goes on to the shutdown. Codes other
    // than these two are dropped and the loop waits again.
    if (code == EVENT_CLOSE) break;
    if (code == EVENT_CONTROL) DispatchControlEvent(control);
  }
}
