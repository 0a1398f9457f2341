#pragma once
// Works a file dialog that the calling thread opens, the way a user would:
// reads the file name field, may type a folder and confirm it to browse there,
// then types a name and confirms, or cancels. It runs from a thread timer that
// the dialog's own message loop dispatches; after ten seconds it cancels
// whatever dialog is open, so a test can never hang.
#include <windows.h>

#include <string>

struct FileDialogScript {
  std::string browseTo;  // a folder to open first; "" to stay
  std::string typeName;  // typed into the file name field before confirming
  bool confirm = false;  // false: the dialog is cancelled
  // Filled in while the dialog runs.
  bool appeared = false;
  std::string title;
  std::string initialName;  // the file name field as the dialog opened
};

class FileDialogDriver {
 public:
  explicit FileDialogDriver(FileDialogScript& script);
  ~FileDialogDriver();
  FileDialogDriver(const FileDialogDriver&) = delete;
  FileDialogDriver& operator=(const FileDialogDriver&) = delete;

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
  UINT_PTR timer_ = 0;
};
