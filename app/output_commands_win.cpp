#include "app/output_commands.h"

#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "app/directory_path.h"
#include "app/file_slots.h"
#include "ui/dialogs.h"

std::string GetCurrentDirectoryWithSlash() {
  // Ask for the size first: a directory longer than MAX_PATH must not be cut.
  const DWORD needed = GetCurrentDirectoryA(0, nullptr);
  std::vector<char> buffer(needed + 1, '\0');
  const DWORD length = needed ? GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data()) : 0;
  const std::string directory = length < buffer.size() ? std::string(buffer.data(), length) : std::string();
  return WithTrailingBackslash(directory);
}

bool WriteTextFile(std::string_view text, const std::string& path) {
  const std::string message = "It wasn't possible to create a Cout-File.\n" + path;
  if (!NewOutputFile(FILE_OUTPUT, path.c_str())) {
    ShowMessage("Error", message);
    return false;
  }
  const DWORD written = WriteCurrentFile(text);
  CloseFileSlot(FILE_OUTPUT);
  // A short write (a full disk) must not pass for a saved text.
  if (written != text.size()) {
    ShowMessage("Error", message);
    return false;
  }
  return true;
}

void LaunchProgram(const std::string& program, const std::string& parameters) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = "Open";
  info.lpFile = program.c_str();
  info.lpParameters = parameters.c_str();
  info.nShow = SW_SHOWNORMAL;
  // Not waited for: the handle is only closed.
  if (ShellExecuteExA(&info) && info.hProcess) CloseHandle(info.hProcess);
}

void RunSaveCommand(const std::string& text) {
  const std::string path = AskSaveFileName("Saverequester", GetCurrentDirectoryWithSlash(), "Text|*.txt", 0);
  if (path.empty()) return;
  WriteTextFile(text, path);
}

void RunShowCommand(const std::string& text) {
  const std::string path = GetCurrentDirectoryWithSlash() + "Ascii-Cout.txt";
  WriteTextFile(text, path);
  // Started even when the write failed, as the user asked to see the file.
  LaunchProgram("notepad.exe", path);
}
