#pragma once
// Modal standard dialogs: the message box and the open and save file dialogs.
// Around each one the thread's other top-level windows are disabled.
// Win32 only; GUI thread only.
#include <windows.h>

#include <string>

// Start-up: makes the common controls available to the dialogs.
void InitDialogLayer();

// A message box; with flags 0 it has one OK button and no icon. Returns the
// button pressed (MessageBoxA's result).
int ShowMessage(const std::string& title, const std::string& text, UINT flags = 0);

// The chosen file's full path, or "" when the user cancels or the dialog
// fails. `default_path` ("" for none) gives the initial folder and file name,
// `pattern` the filters ("Text|*.txt"), `pattern_position` the 0-based filter
// shown first. The current directory is the same afterwards.
std::string AskOpenFileName(const std::string& title, const std::string& default_path,
                            const std::string& pattern, int pattern_position);
std::string AskSaveFileName(const std::string& title, const std::string& default_path,
                            const std::string& pattern, int pattern_position);
std::string RunFileDialog(const std::string& title, const std::string& default_path,
                          const std::string& pattern, int pattern_position, bool save);

// The foreground window when it belongs to this process, else nullptr.
HWND DialogOwnerWindow();
// Disables the calling thread's visible, enabled top-level windows other than
// the foreground window, and enables exactly those again.
void DisableThreadWindows();
void ReenableThreadWindows();

// The 1-based filter index of the last confirmed file dialog, 0 after a cancel.
int SelectedPatternIndex();
