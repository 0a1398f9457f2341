// The main window: layout of the twelve controls and the placeholder picture.
#include "app/main_window.h"

#include <windows.h>

#include <commctrl.h>

#include <string_view>

#include "imaging/drawing.h"
#include "imaging/image_slots.h"
#include "ui/control_ids.h"
#include "ui/window_layer.h"

namespace {

constexpr std::string_view kPlaceholderText = "Please load an image...";
constexpr int kPlaceholderTextTop = 120;
constexpr int kThresholdMaximum = 733;
constexpr int kThresholdStart = 366;

// A white field with the hint centred on it, in the default font of a new
// device context (no font is selected for this drawing).
void DrawPlaceholder() {
  NewImage(IMAGE_PREVIEW, kPreviewWidth, kPreviewHeight);
  BeginDrawing(CurrentImageTarget());
  FillBox(0, 0, kPreviewWidth, kPreviewHeight, kWhite);
  const int width = MeasureString(kPlaceholderText);
  SetTextPosition(kPreviewWidth / 2 - width / 2, kPlaceholderTextTop);
  DrawString(kPlaceholderText);
  EndDrawing();
}

}  // namespace

void OpenMainWindow() {
  if (OpenAppWindow(WINDOW_MAIN, 542, 196, 382, 423, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, "Glyphwright") ==
      nullptr) {
    return;
  }
  if (SetControlParent(CurrentWindowHandle()) == nullptr) return;

  // Creation order is also the Tab order.
  CreateProgressBar(ID_PROGRESS, 3, 393, 279, 24, 0, 100);
  CreateTextLabel(ID_STATUS, 3, 312, 279, 13, "0%", SS_CENTER);
  CreatePushButton(ID_CREATE_ASCII, 291, 393, 84, 24, "Create ASCII");

  DrawPlaceholder();
  CreateImageView(ID_PREVIEW, 3, 30, kPreviewWidth, kPreviewHeight, SelectImage(IMAGE_PREVIEW), WS_EX_CLIENTEDGE);

  CreateTrackBar(ID_THRESHOLD, 297, 21, 30, 294, 0, kThresholdMaximum, TBS_VERT);
  SetControlState(ID_THRESHOLD, kThresholdStart);

  CreateTextLabel(ID_LABEL_DARK, 327, 27, 51, 27, "dark");
  CreateTextLabel(ID_LABEL_LIGHT, 327, 294, 54, 21, "light");
  CreateTextLabel(ID_LABEL_HINT, 3, 3, 372, 18, "Here you can chance the black and white intesity");
  CreatePushButton(ID_LOAD_IMAGE, 6, 360, 87, 27, "Load image");
  CreatePushButton(ID_SAVE_ASCII, 99, 360, 87, 27, "Save ASCII");
  CreatePushButton(ID_SHOW_ASCII, 192, 360, 87, 27, "Show ASCII");
  CreatePushButton(ID_BW_PREVIEW, 6, 330, 273, 27, "black-white-image preview");
}
