#include "outside_dialogs.h"

#include <dlgs.h>

#include "desktop.h"

namespace e2e {

namespace {

constexpr int kMessageTextId = 0xFFFF;
constexpr int kMessageIconId = 0x440;  // Wine's box keeps it, empty, when there is no icon
constexpr DWORD kCloseTimeoutMs = 5000;

bool IsDialog(HWND window) { return ClassName(window) == "#32770"; }

HWND FileNameFieldOf(HWND dialog) {
  // The explorer-style dialog keeps the name in a combo box; older templates in an edit.
  HWND field = GetDlgItem(dialog, cmb13);
  return field != nullptr ? field : GetDlgItem(dialog, edt1);
}

bool IsFileDialog(HWND window) { return IsDialog(window) && FileNameFieldOf(window) != nullptr; }

bool IsMessageBox(HWND window) {
  return IsDialog(window) && !IsFileDialog(window) && GetDlgItem(window, kMessageTextId) != nullptr;
}

struct ButtonList {
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectButton(HWND child, LPARAM param) {
  if (ClassName(child) == "Button" && IsWindowVisible(child))
    reinterpret_cast<ButtonList*>(param)->windows.push_back(child);
  return TRUE;
}

std::vector<HWND> ButtonsOf(HWND dialog) {
  ButtonList list;
  EnumChildWindows(dialog, CollectButton, reinterpret_cast<LPARAM>(&list));
  return list.windows;
}

HWND FindDialog(DWORD processId, bool (*matches)(HWND)) {
  for (HWND window : TopLevelWindows(processId))
    if (matches(window)) return window;
  return nullptr;
}

bool WaitUntilGone(HWND window, DWORD timeoutMs) {
  return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, timeoutMs);
}

void PressDialogButton(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

}  // namespace

std::optional<SeenMessageBox> WaitForMessageBox(DWORD processId, DWORD timeoutMs) {
  HWND window = nullptr;
  // The box sets its caption and text, and hides the buttons it does not use,
  // before it shows: read it only once it is visible.
  if (!WaitUntil(
          [&] {
            window = FindDialog(processId, IsMessageBox);
            return window != nullptr && IsWindowVisible(window) && !ButtonsOf(window).empty();
          },
          timeoutMs)) {
    return std::nullopt;
  }
  SeenMessageBox box;
  box.window = window;
  box.caption = WindowText(window);
  box.text = WindowText(GetDlgItem(window, kMessageTextId));
  for (HWND button : ButtonsOf(window)) box.buttons.push_back(WindowText(button));
  HWND icon = GetDlgItem(window, kMessageIconId);
  box.hasIcon = icon != nullptr && SendValue(icon, STM_GETICON) != 0;
  return box;
}

bool PressMessageBoxButton(const SeenMessageBox& box, const std::string& text) {
  for (HWND button : ButtonsOf(box.window)) {
    if (WindowText(button) != text) continue;
    ClickAt(CenterOf(WindowRectOf(button)));
    if (WaitUntilGone(box.window, kCloseTimeoutMs)) return true;
    // The click did not reach it (focus elsewhere): press it all the same so
    // the scenario can go on, but report the failure.
    PressDialogButton(box.window, GetDlgCtrlID(button));
    WaitUntilGone(box.window, kCloseTimeoutMs);
    return false;
  }
  return false;
}

HWND OpenDialogOf(DWORD processId) {
  return FindDialog(processId, [](HWND window) { return IsMessageBox(window) || IsFileDialog(window); });
}

std::string FileDialog::Title() const { return WindowText(window_); }

std::string FileDialog::FileName() const { return WindowText(NameField()); }

std::string FileDialog::FileType() const { return WindowText(GetDlgItem(window_, cmb1)); }

HWND FileDialog::NameField() const { return FileNameFieldOf(window_); }

bool FileDialog::WaitUntilClosed() const { return WaitUntilGone(window_, kCloseTimeoutMs); }

bool FileDialog::BrowseTo(const std::string& folder) const {
  Send(NameField(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
  PressDialogButton(window_, IDOK);
  // The dialog opens the folder, stays open and clears the name field.
  return WaitUntil([&] { return IsWindowVisible(window_) && FileName().empty(); }, kCloseTimeoutMs);
}

bool FileDialog::Choose(const std::string& name) const {
  Send(NameField(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
  PressDialogButton(window_, IDOK);
  return WaitUntilClosed();
}

bool FileDialog::Cancel() const {
  PressDialogButton(window_, IDCANCEL);
  return WaitUntilClosed();
}

std::optional<FileDialog> WaitForFileDialog(DWORD processId, DWORD timeoutMs) {
  HWND window = nullptr;
  // The dialog exists, with its name field, while it still initialises: its
  // title and a name typed then would be overwritten. It shows when it is done
  // (a slow machine, such as the 32-bit build under emulation, shows the gap),
  // though under heavy load it was seen visible with no title and no file
  // type yet: every dialog of the application has both.
  if (!WaitUntil(
          [&] {
            window = FindDialog(processId, IsFileDialog);
            return window != nullptr && IsWindowVisible(window) && !WindowText(window).empty() &&
                   !WindowText(GetDlgItem(window, cmb1)).empty();
          },
          timeoutMs))
    return std::nullopt;
  return FileDialog(window);
}

std::vector<HWND> NotepadWindowsOn(const std::string& fileName) {
  std::vector<HWND> found;
  for (HWND window : TopLevelWindows()) {
    if (ClassName(window) == "Notepad" && WindowText(window).find(fileName) != std::string::npos)
      found.push_back(window);
  }
  return found;
}

std::string NotepadText(HWND notepad) {
  HWND edit = FindWindowExA(notepad, nullptr, "Edit", nullptr);
  if (edit == nullptr) return "";
  std::string text(static_cast<size_t>(SendValue(edit, WM_GETTEXTLENGTH)) + 1, '\0');
  const LRESULT length = SendValue(edit, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

bool CloseProgramWindow(HWND window, DWORD timeoutMs) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, ProcessOf(window));
  PostMessageA(window, WM_CLOSE, 0, 0);
  bool ended = false;
  if (process != nullptr) {
    ended = WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
    CloseHandle(process);
  } else {
    ended = WaitUntilGone(window, timeoutMs);
  }
  return ended;
}

}  // namespace e2e
