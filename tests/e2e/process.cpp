/*
 * Starts a child program with CreateProcessA and holds its process and thread handles in info_
 * until Kill closes them. A null hProcess means nothing is held; Running, WaitForExit and Kill
 * test for it first. RunToEnd joins Start and WaitForExit and leaves the cleanup to the
 * destructor.
 */
#include "process.h"

#include <vector>

namespace e2e {

bool Process::Start(const std::string& program, const std::string& parameters, const std::string& directory,
                    std::string& error) {
  // Ends an earlier program and closes its handles, which overwriting info_ below would otherwise
  // leak.
  Kill();
  std::string commandLine = "\"" + program + "\"";
  if (!parameters.empty()) commandLine += " " + parameters;
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');  // CreateProcessA may write into the command line
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  info_ = PROCESS_INFORMATION{};
  if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      directory.empty() ? nullptr : directory.c_str(), &startup, &info_)) {
    error = "CreateProcess failed for " + commandLine + " (error " + std::to_string(GetLastError()) + ")";
    info_ = PROCESS_INFORMATION{};
    return false;
  }
  return true;
}

bool Process::Running() const {
  // A zero timeout polls without blocking, and a program that exits with code 259 (STILL_ACTIVE)
  // is not mistaken for a running one.
  return info_.hProcess != nullptr && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

bool Process::WaitForExit(DWORD timeoutMs, DWORD& exitCode) const {
  if (info_.hProcess == nullptr) return false;
  if (WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
  return GetExitCodeProcess(info_.hProcess, &exitCode) != 0;
}

void Process::Kill() {
  if (info_.hProcess == nullptr) return;
  if (Running()) {
    TerminateProcess(info_.hProcess, 99);
    // TerminateProcess only requests the end, so wait up to five seconds for it.
    WaitForSingleObject(info_.hProcess, 5000);
  }
  CloseHandle(info_.hProcess);
  CloseHandle(info_.hThread);
  info_ = PROCESS_INFORMATION{};
}

int RunToEnd(const std::string& program, const std::string& parameters, const std::string& directory,
             DWORD timeoutMs) {
  Process process;
  std::string error;
  if (!process.Start(program, parameters, directory, error)) return -1;
  DWORD exitCode = 0;
  if (!process.WaitForExit(timeoutMs, exitCode)) return -1;  // Kill ends it on the way out
  return static_cast<int>(exitCode);
}

}  // namespace e2e
