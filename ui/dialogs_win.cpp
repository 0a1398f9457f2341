// The modal standard dialogs over USER32 and COMDLG32.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "ui/dialog_paths.h"
#include "ui/dialogs.h"

namespace {

// One file-name buffer for the process; every file dialog clears it first.
std::array<char, 10000> g_file_name{};
int g_selected_pattern = 0;

// The thread is stored with the window so that ReenableThreadWindows takes back only the calling
// thread's entries.
struct DisabledWindow {
  DWORD thread;
  HWND window;
};
std::vector<DisabledWindow> g_disabled_windows;

BOOL CALLBACK DisableIfThreadWindow(HWND window, LPARAM) {
  const DWORD thread = GetCurrentThreadId();
  // Windows that are already disabled are skipped and never recorded; otherwise closing the dialog
  // would enable a window the program had disabled itself. Returning TRUE in every case keeps the
  // enumeration going.
  if (GetWindowThreadProcessId(window, nullptr) != thread || !IsWindowVisible(window) ||
      !IsWindowEnabled(window) || window == GetForegroundWindow()) {
    return TRUE;
  }
  try {
    // Recorded before it is disabled, so nothing stays disabled unrecorded.
    g_disabled_windows.push_back({thread, window});
  } catch (const std::bad_alloc&) {
    // Without a record the window could not be enabled again, so it stays enabled.
    return TRUE;
  }
  EnableWindow(window, FALSE);
  return TRUE;
}

// Pairs every disabling with its re-enabling on every path out of a dialog.
class ThreadWindowsDisabled {
 public:
  ThreadWindowsDisabled() { DisableThreadWindows(); }
  ~ThreadWindowsDisabled() { ReenableThreadWindows(); }
  ThreadWindowsDisabled(const ThreadWindowsDisabled&) = delete;
  ThreadWindowsDisabled& operator=(const ThreadWindowsDisabled&) = delete;
};

void PutInitialFileName(const std::string& name) {
  // One byte is reserved for the terminator: of a longer name, the first 9999 bytes are kept in
  // the 10000-byte buffer.
  const std::size_t length = std::min(name.size(), g_file_name.size() - 1);
  std::memcpy(g_file_name.data(), name.data(), length);
  g_file_name[length] = '\0';
}

}  // namespace

void InitDialogLayer() { InitCommonControls(); }

HWND DialogOwnerWindow() {
  HWND foreground = GetForegroundWindow();
  if (foreground == nullptr) return nullptr;
  DWORD process = 0;
  GetWindowThreadProcessId(foreground, &process);
  // A foreground window of another process must not become the owner, since a modal dialog
  // disables its owner. The dialog then opens without one.
  return process == GetCurrentProcessId() ? foreground : nullptr;
}

void DisableThreadWindows() { EnumWindows(DisableIfThreadWindow, 0); }

void ReenableThreadWindows() {
  const DWORD thread = GetCurrentThreadId();
  // Enables and forgets each entry in one pass, so a second call finds nothing left to enable for
  // this thread.
  std::erase_if(g_disabled_windows, [thread](const DisabledWindow& entry) {
    if (entry.thread != thread) return false;
    EnableWindow(entry.window, TRUE);
    return true;
  });
}

int ShowMessage(const std::string& title, const std::string& text, UINT flags) {
  const ThreadWindowsDisabled disabled;
  // An owned box keeps the application's window disabled while it is open.
  return MessageBoxA(DialogOwnerWindow(), text.c_str(), title.c_str(), flags);
}

std::string AskOpenFileName(const std::string& title, const std::string& default_path,
                            const std::string& pattern, int pattern_position) {
  return RunFileDialog(title, default_path, pattern, pattern_position, false);
}

std::string AskSaveFileName(const std::string& title, const std::string& default_path,
                            const std::string& pattern, int pattern_position) {
  return RunFileDialog(title, default_path, pattern, pattern_position, true);
}

std::string RunFileDialog(const std::string& title, const std::string& default_path,
                          const std::string& pattern, int pattern_position, bool save) {
  // Reset before anything can fail, so a cancel or an early return leaves 0 and not the index of
  // an earlier dialog.
  g_selected_pattern = 0;
  g_file_name.fill('\0');

  // Both objects are declared outside the try block because the dialog structure points into their
  // strings until the dialog closes.
  std::string filter;
  std::optional<DefaultPathParts> initial;
  try {
    filter = BuildDialogFilter(pattern);
    if (!default_path.empty()) initial = SplitDefaultPath(default_path);
  } catch (const std::bad_alloc&) {
    return {};
  }
  if (initial) PutInitialFileName(initial->file_name);

  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = DialogOwnerWindow();
  // The filter contains zero bytes: "Text|*.txt" becomes "Text", a zero, "*.txt" and two zeros, 12
  // bytes in all. The dialog reads on to the double zero.
  dialog.lpstrFilter = filter.c_str();
  // The dialog counts filters from 1, so position 0 selects index 1.
  dialog.nFilterIndex = static_cast<DWORD>(pattern_position + 1);
  // The buffer works both ways: it supplies the initial name and receives the chosen full path.
  dialog.lpstrFile = g_file_name.data();
  dialog.nMaxFile = static_cast<DWORD>(g_file_name.size());
  dialog.lpstrInitialDir = initial ? initial->directory.c_str() : nullptr;
  dialog.lpstrTitle = title.c_str();
  // NOCHANGEDIR: browsing must not move the process's current directory.
  dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;

  BOOL chosen = FALSE;
  {
    // The inner scope enables the windows again as soon as the dialog closes, before the result is
    // examined, and on cancel too.
    const ThreadWindowsDisabled disabled;
    chosen = save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
  }
  if (!chosen) return {};

  // On return the dialog has stored the filter the user last selected here, still counted from 1.
  g_selected_pattern = static_cast<int>(dialog.nFilterIndex);
  g_file_name.back() = '\0';
  return std::string(g_file_name.data());
}

int SelectedPatternIndex() { return g_selected_pattern; }
