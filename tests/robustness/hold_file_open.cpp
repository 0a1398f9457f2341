// gw_hold_file_open FILE PROGRAM [ARGS...]: holds FILE open for reading with
// share mode 0 (no other open of it succeeds, as when another program has it
// open exclusively), runs PROGRAM with ARGS meanwhile, and ends with its exit
// code. 125 when FILE cannot be held or PROGRAM cannot be started.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kHelperFailed = 125;

// Quotes an argument for the C runtime's parser when it holds a space or a
// tab; the tests' paths hold no double quotes, so none are escaped.
std::string Quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t") == std::string::npos) return arg;
  return "\"" + arg + "\"";
}

struct OwnedHandle {
  HANDLE handle;
  ~OwnedHandle() {
    if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: gw_hold_file_open FILE PROGRAM [ARGS...]\n");
    return kHelperFailed;
  }
  OwnedHandle held{CreateFileA(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (held.handle == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "gw_hold_file_open: cannot open '%s' (error %lu)\n", argv[1], GetLastError());
    return kHelperFailed;
  }
  std::string command_line;
  for (int i = 2; i < argc; ++i) command_line += (i > 2 ? " " : "") + Quoted(argv[i]);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The child inherits the standard handles, so its output lands where ours does.
  if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::fprintf(stderr, "gw_hold_file_open: cannot start '%s' (error %lu)\n", argv[2], GetLastError());
    return kHelperFailed;
  }
  OwnedHandle child{process.hProcess};
  OwnedHandle thread{process.hThread};
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = kHelperFailed;
  GetExitCodeProcess(process.hProcess, &code);
  return static_cast<int>(code);
}
