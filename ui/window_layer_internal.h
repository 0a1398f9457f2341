#pragma once
// What the files of the window and control layer share among themselves.
#include <windows.h>

// Per-kind operations, one static record per control kind. An absent
// operation falls back to: DestroyWindow, reads 0, does nothing, SetWindowTextA.
struct ControlKindOps {
  void (*destroy)(HWND control) = nullptr;
  INT_PTR (*get_state)(HWND control) = nullptr;
  void (*set_state)(HWND control, INT_PTR value) = nullptr;
  void (*set_text)(HWND control, const char* text) = nullptr;
};

struct ControlSlot {
  HWND window = nullptr;  // nullptr: the number is free
  const ControlKindOps* ops = nullptr;
  HANDLE shown_image = nullptr;  // what an image view draws; not owned
  WNDPROC previous_proc = nullptr;
  bool swallow_right_button_up = false;  // the release that ends a right double click
};

// The module every class and window of the layer belongs to.
HINSTANCE LayerInstance();

// The slot of a live control window, found through its child identifier;
// nullptr when the window is not (or no longer) in the table.
ControlSlot* ControlSlotOf(HWND control);
// Hands a message of a subclassed control to the procedure it had before.
LRESULT CallPreviousProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
// Frees the control's slot when it still names this window.
void ReleaseControlSlot(HWND control);

LRESULT CALLBACK ImageViewProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam);

// The control half of InitWindowLayer: empty table, font, common controls.
void InitControlLayer();

// Window table queries used by the event and focus code.
bool IsLayerWindow(HWND window);
int WindowNumberOf(HWND window);  // -1 when no open window has this handle
HACCEL AcceleratorsOf(HWND window);

// Moves the keyboard focus among the tab stops of the active window.
void MoveFocus(bool forward);
