// Events: the procedure of every layer window records what a dispatched
// message meant, and the waits report it as one event code per message.
#include "ui/control_ids.h"
#include "ui/window_layer.h"
#include "ui/window_layer_internal.h"

namespace {

struct EventRecord {
  int code = EVENT_NONE;  // recorded event, EVENT_NONE when nothing was recorded
  HWND window = nullptr;
  int control = 0;
  int type = -1;
  // Size and activation events wait here and are reported by the next wait
  // before it reads any message.
  int pending_code = EVENT_NONE;
  HWND pending_window = nullptr;
};

EventRecord g_event;
MSG g_message{};

void RecordControlEvent(HWND source, int type) {
  g_event.code = EVENT_CONTROL;
  g_event.control = static_cast<int>(GetWindowLongPtrA(source, GWLP_ID));
  g_event.type = type;
}

void SetPendingEvent(int code, HWND window) {
  g_event.pending_code = code;
  g_event.pending_window = window;
}

// Keyboard navigation runs through each layer window's accelerator table.
bool TranslateLayerAccelerator(MSG& message) {
  HWND active = GetActiveWindow();
  if (active == nullptr || !IsLayerWindow(active)) return false;
  HACCEL accelerators = AcceleratorsOf(active);
  return accelerators != nullptr && TranslateAcceleratorA(active, accelerators, &message) != 0;
}

int ReadEvent(bool wait) {
  g_event.type = -1;
  if (g_event.pending_code != EVENT_NONE) {
    const int code = g_event.pending_code;
    g_event.window = g_event.pending_window;
    g_event.pending_code = EVENT_NONE;
    g_event.pending_window = nullptr;
    g_event.code = EVENT_NONE;
    return code;
  }

  if (wait) {
    GetMessageA(&g_message, nullptr, 0, 0);
  } else if (!PeekMessageA(&g_message, nullptr, 0, 0, PM_REMOVE)) {
    return EVENT_NONE;
  }

  if (!TranslateLayerAccelerator(g_message)) {
    TranslateMessage(&g_message);
    DispatchMessageA(&g_message);
  }

  const int result = g_event.code != EVENT_NONE ? g_event.code : static_cast<int>(g_message.message);
  g_event.code = EVENT_NONE;
  return result;
}

LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  if (lParam != 0) {
    // The notification code: BN_CLICKED for a button press, STN_CLICKED for
    // a click on an image view.
    RecordControlEvent(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
    return 0;
  }
  const int command = LOWORD(wParam);
  if (command == CMD_FOCUS_NEXT || command == CMD_FOCUS_PREV) {
    MoveFocus(command == CMD_FOCUS_NEXT);
    return 0;
  }
  return DefWindowProcA(window, WM_COMMAND, wParam, lParam);
}

LRESULT OnScroll(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A window's own scroll bars (no control handle) are not controls of ours.
  if (lParam == 0) return DefWindowProcA(window, message, wParam, lParam);
  RecordControlEvent(reinterpret_cast<HWND>(lParam), -1);
  g_event.window = GetAncestor(window, GA_ROOT);
  return 0;
}

}  // namespace

LRESULT CALLBACK LayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_event.window = window;
  switch (message) {
    case MSG_CONTROL_NOTIFY:
      g_event.code = EVENT_CONTROL;
      g_event.control = static_cast<int>(wParam);
      g_event.type = static_cast<int>(lParam);
      return lParam;
    case WM_COMMAND:
      return OnCommand(window, wParam, lParam);
    case WM_VSCROLL:
    case WM_HSCROLL:
      return OnScroll(window, message, wParam, lParam);
    case WM_NOTIFY:
      return 0;
    case WM_CLOSE:
      // Closing is the caller's decision: the window stays until it is destroyed.
      g_event.code = EVENT_CLOSE;
      return 0;
    case WM_MOVE:
      g_event.code = EVENT_MOVE;
      return 0;
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) SetPendingEvent(EVENT_SIZE, window);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) SetPendingEvent(EVENT_ACTIVATE, window);
      return 1;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

int WaitEvent() { return ReadEvent(true); }
int PollEvent() { return ReadEvent(false); }

int LastEventWindow() { return WindowNumberOf(g_event.window); }
int LastEventControl() { return g_event.control; }
int LastEventType() { return g_event.type; }
