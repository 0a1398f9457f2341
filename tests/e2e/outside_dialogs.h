#pragma once
// Dialogs of another process, worked from outside: its message boxes, its
// open and save dialogs, and the Notepad windows it starts.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct SeenMessageBox {
  HWND window = nullptr;
  std::string caption;
  std::string text;                  // the static with id 0xFFFF
  std::vector<std::string> buttons;  // visible buttons, in z order
  bool hasIcon = false;
};

// Waits for a message box of `processId`; nothing when none appears in time.
std::optional<SeenMessageBox> WaitForMessageBox(DWORD processId, DWORD timeoutMs);
// Clicks the box's button with this text and waits until the box is gone.
bool PressMessageBoxButton(const SeenMessageBox& box, const std::string& button);
// Any message box or file dialog of the process that is open now.
HWND OpenDialogOf(DWORD processId);

// An open or save dialog of the application.
class FileDialog {
 public:
  explicit FileDialog(HWND window) : window_(window) {}
  HWND window() const { return window_; }
  std::string Title() const;
  std::string FileName() const;  // the file name field
  std::string FileType() const;  // the selected entry of the file type list
  // Types a folder into the file name field and confirms it: the dialog opens that folder.
  bool BrowseTo(const std::string& folder) const;
  // Types a name or path and confirms; true when the dialog closed.
  bool Choose(const std::string& name) const;
  // Presses Cancel; true when the dialog closed.
  bool Cancel() const;

 private:
  HWND NameField() const;
  bool WaitUntilClosed() const;
  HWND window_;
};

// Waits for a file dialog of `processId`.
std::optional<FileDialog> WaitForFileDialog(DWORD processId, DWORD timeoutMs);

// Notepad windows (of any process) whose title names `fileName`.
std::vector<HWND> NotepadWindowsOn(const std::string& fileName);
// The text a Notepad window shows.
std::string NotepadText(HWND notepad);
// Closes a top-level window of another program and waits until its process ends.
bool CloseProgramWindow(HWND window, DWORD timeoutMs);

}  // namespace e2e
