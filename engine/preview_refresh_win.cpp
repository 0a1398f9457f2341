#include "engine/preview_refresh_win.h"

#include <windows.h>

#include "engine/preview_win.h"
#include "imaging/drawing.h"
#include "imaging/image_slots.h"
#include "ui/control_ids.h"
#include "ui/window_layer.h"

void RefreshPreview() {
  RenderPreview(static_cast<int>(GetControlState(ID_THRESHOLD)));
  // The control shows the slot's bitmap without a copy; handing it over again repaints it.
  SetControlState(ID_PREVIEW, reinterpret_cast<INT_PTR>(SelectImage(IMAGE_PREVIEW)));
}
