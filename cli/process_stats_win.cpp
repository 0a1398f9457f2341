/*
 * Takes CPU time from GetProcessTimes and memory peaks from GetProcessMemoryInfo, in the seconds
 * and megabytes that PhaseStats prints.
 */
#include "cli/process_stats.h"

#include <windows.h>
#include <psapi.h>

namespace {

double Seconds(const FILETIME& t) {
  // A FILETIME counts units of 100 ns in two 32-bit halves: high 0 and low 15000000 make 1.5 s.
  return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1e-7;
}

constexpr double kMegabyte = 1024.0 * 1024.0;

}  // namespace

const char* const kPeakMemoryNames[2] = {"peak working set", "peak pagefile"};

double ProcessCpuSeconds() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  return Seconds(kernel) + Seconds(user);
}

PeakMemory ProcessPeakMemory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return {static_cast<double>(counters.PeakWorkingSetSize) / kMegabyte,
          static_cast<double>(counters.PeakPagefileUsage) / kMegabyte};
}
