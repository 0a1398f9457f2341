#pragma once
// Catches the modal message boxes the calling thread opens, through a WH_CBT
// hook: records caption, text and buttons, then presses the first button, so a
// test proves the box appeared and never blocks on it.
#include <windows.h>

#include <string>
#include <vector>

struct CaughtMessageBox {
  std::string caption;
  std::string text;
  std::vector<std::string> buttons;
  bool has_icon = false;
};

class MessageBoxCatcher {
 public:
  MessageBoxCatcher();
  ~MessageBoxCatcher();
  MessageBoxCatcher(const MessageBoxCatcher&) = delete;
  MessageBoxCatcher& operator=(const MessageBoxCatcher&) = delete;

  const std::vector<CaughtMessageBox>& boxes() const { return boxes_; }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
  static void CALLBACK PressFirstButton(HWND box, UINT, UINT_PTR timer, DWORD);

  HHOOK hook_ = nullptr;
  std::vector<CaughtMessageBox> boxes_;
};
