#include "message_box_catcher.h"

namespace {

MessageBoxCatcher* g_catcher = nullptr;
std::vector<CaughtMessageBox>* g_boxes = nullptr;

std::string WindowText(HWND window) {
  char text[1024] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

bool IsDialogBox(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return std::string(name) == "#32770";
}

BOOL CALLBACK CollectButton(HWND child, LPARAM boxes) {
  char name[64] = {};
  GetClassNameA(child, name, sizeof name);
  if (lstrcmpiA(name, "Button") == 0 && IsWindowVisible(child))
    reinterpret_cast<CaughtMessageBox*>(boxes)->buttons.push_back(WindowText(child));
  return TRUE;
}

}  // namespace

MessageBoxCatcher::MessageBoxCatcher() {
  g_catcher = this;
  g_boxes = &boxes_;
  hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
}

MessageBoxCatcher::~MessageBoxCatcher() {
  if (hook_) UnhookWindowsHookEx(hook_);
  g_catcher = nullptr;
  g_boxes = nullptr;
}

void CALLBACK MessageBoxCatcher::PressFirstButton(HWND box, UINT, UINT_PTR timer, DWORD) {
  KillTimer(box, timer);
  // The static with id 0xFFFF holds a message box's text.
  CaughtMessageBox caught;
  caught.caption = WindowText(box);
  caught.text = WindowText(GetDlgItem(box, 0xFFFF));
  EnumChildWindows(box, CollectButton, reinterpret_cast<LPARAM>(&caught));
  // The icon static is always there; it is empty when the box has no icon.
  HWND icon = GetDlgItem(box, 0x440);
  caught.has_icon = icon && SendMessageA(icon, STM_GETICON, 0, 0) != 0;
  if (g_boxes) g_boxes->push_back(caught);
  HWND first = FindWindowExA(box, nullptr, "Button", nullptr);
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(first ? GetDlgCtrlID(first) : IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(first));
}

LRESULT CALLBACK MessageBoxCatcher::Hook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && g_catcher) {
    HWND window = reinterpret_cast<HWND>(wParam);
    // Read the box once it has its controls and text: on the next timer tick.
    if (IsDialogBox(window)) SetTimer(window, 0x6B6, 10, PressFirstButton);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
