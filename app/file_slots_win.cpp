/*
 * Keeps open file handles in a table indexed by the caller's number and remembers the file created
 * last, which receives the writes. A slot owns its handle until it is closed or its number is used
 * for another file. Writes therefore belong between creating a file and closing its slot.
 */
#include "app/file_slots.h"

#include <vector>

namespace {

constexpr int kFileSlotGrowth = 10;

std::vector<HANDLE> g_files;      // 0 for an empty entry
HANDLE g_current_file = nullptr;  // 0 after a failed creation

}  // namespace

void InitFileLayer() {
  g_files.clear();
  g_current_file = nullptr;
}

HANDLE NewOutputFile(int number, const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // CREATE_ALWAYS with normal attributes is refused for a hidden or system file;
    // truncating keeps its attributes and succeeds.
    file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, TRUNCATE_EXISTING, 0, nullptr);
  }
  // CreateFileA reports failure with a non-zero value; turning it into null lets one test cover
  // failed files and empty slots.
  if (file == INVALID_HANDLE_VALUE) file = nullptr;
  g_current_file = file;
  if (!file) return nullptr;
  // Number 17 on an empty table gives 27 entries, all null except the one filled below.
  if (number >= static_cast<int>(g_files.size())) g_files.resize(number + kFileSlotGrowth, nullptr);
  CloseFileSlot(number);
  g_files[number] = file;
  return file;
}

DWORD WriteCurrentFile(std::string_view text) {
  if (!g_current_file || text.empty()) return 0;
  DWORD written = 0;
  if (!WriteFile(g_current_file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) return 0;
  return written;
}

void CloseFileSlot(int number) {
  if (number < 0 || number >= static_cast<int>(g_files.size()) || !g_files[number]) return;
  CloseHandle(g_files[number]);
  // Clearing the entry makes a second close, such as the one from CloseAllFiles, do nothing.
  g_files[number] = nullptr;
}

void CloseAllFiles() {
  for (int number = 0; number < static_cast<int>(g_files.size()); ++number) CloseFileSlot(number);
}
