/*
 * Reads CPU time through getrusage and the memory peaks from the text of /proc/self/status; a
 * reading that fails becomes 0 instead of an error.
 */
#include "cli/process_stats.h"

#include <sys/resource.h>

#include <fstream>
#include <string>

namespace {

// A field of /proc/self/status in megabytes ("VmHWM:   1234 kB").
double StatusMegabytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string name;
  double kilobytes = 0;
  while (status >> name) {
    // Reading splits at white space, so other fields' values and units pass by as names that do
    // not match.
    if (name == field + ":" && status >> kilobytes) return kilobytes / 1024.0;
  }
  return 0;
}

}  // namespace

const char* const kPeakMemoryNames[2] = {"peak resident", "peak virtual"};

double ProcessCpuSeconds() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

PeakMemory ProcessPeakMemory() { return {StatusMegabytes("VmHWM"), StatusMegabytes("VmPeak")}; }
