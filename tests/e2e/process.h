#pragma once
// Programs the driver starts: the application under test (kept running while
// a scenario works it, ended by force if a scenario leaves it running) and
// helper programs that run to their end.
#include <windows.h>

#include <string>

namespace e2e {

class Process {
 public:
  Process() = default;
  ~Process() { Kill(); }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Starts `program` with `parameters` appended to its quoted name, in
  // `directory`. Returns false (and says why in `error`) when it cannot start.
  bool Start(const std::string& program, const std::string& parameters, const std::string& directory,
             std::string& error);
  bool Running() const;
  // Waits for the end; returns whether it came within the time, and the exit code.
  bool WaitForExit(DWORD timeoutMs, DWORD& exitCode) const;
  // Ends the program by force when it is still running.
  void Kill();

  DWORD id() const { return info_.dwProcessId; }
  DWORD threadId() const { return info_.dwThreadId; }
  HANDLE handle() const { return info_.hProcess; }

 private:
  PROCESS_INFORMATION info_{};
};

// Runs a program to its end and returns its exit code; -1 when it cannot
// start or overruns `timeoutMs` (it is ended then).
int RunToEnd(const std::string& program, const std::string& parameters, const std::string& directory,
             DWORD timeoutMs);

}  // namespace e2e
