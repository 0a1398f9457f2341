/*
 * Drives a file dialog from a timer callback on the thread that opens it. The constructor puts the
 * script, step and deadline in globals, since the callback gets no user pointer, so one driver at
 * a time can be in use. Ticks do nothing until a visible dialog turns up; later ones perform the
 * script's steps in turn, and past the deadline they cancel instead.
 */
#include "file_dialog_script.h"

#include <dlgs.h>

namespace {

FileDialogScript* g_script = nullptr;
int g_step = 0;
ULONGLONG g_deadline = 0;

std::string WindowText(HWND window) {
  char text[1024] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
  char name[16] = {};
  GetClassNameA(window, name, sizeof name);
  if (IsWindowVisible(window) && std::string(name) == "#32770") {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// The explorer-style dialog keeps the name in a combo box; older templates in an edit.
HWND FileNameField(HWND dialog) {
  HWND field = GetDlgItem(dialog, cmb13);
  return field != nullptr ? field : GetDlgItem(dialog, edt1);
}

// Posted, not sent, so the timer callback returns before the dialog acts on the button.
void Press(HWND dialog, int button) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); }

}  // namespace

FileDialogDriver::FileDialogDriver(FileDialogScript& script) {
  g_script = &script;
  g_step = 0;
  g_deadline = GetTickCount64() + 10000;
  timer_ = SetTimer(nullptr, 0, 100, Tick);
}

FileDialogDriver::~FileDialogDriver() {
  KillTimer(nullptr, timer_);
  g_script = nullptr;
}

void CALLBACK FileDialogDriver::Tick(HWND, UINT, UINT_PTR, DWORD) {
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
  if (dialog == nullptr || g_script == nullptr) return;
  if (GetTickCount64() > g_deadline) {
    Press(dialog, IDCANCEL);
    return;
  }
  FileDialogScript& script = *g_script;
  HWND field = FileNameField(dialog);
  // The step advances only on ticks that found a dialog. Typing the name waits for the tick after
  // browsing, which gives the dialog's loop time to open the folder.
  switch (g_step++) {
    case 0:
      script.appeared = true;
      script.title = WindowText(dialog);
      script.initialName = WindowText(field);
      if (!script.browseTo.empty()) {
        // A folder typed into the name field and confirmed opens that folder.
        SetWindowTextA(field, script.browseTo.c_str());
        Press(dialog, IDOK);
      }
      break;
    case 1:
      if (script.confirm) {
        SetWindowTextA(field, script.typeName.c_str());
        Press(dialog, IDOK);
      } else {
        Press(dialog, IDCANCEL);
      }
      break;
    default:
      break;  // waiting for the dialog to close, or for the deadline
  }
}
