#include "cli/process_stats.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A field of /proc/self/status in megabytes ("VmHWM:   1234 kB"). C stdio,
// not a C++ stream: a stream alone brings the C++ library's locale and
// stream tables into the program, relocated and set up at every start.
double StatusMegabytes(const std::string& field) {
  std::FILE* status = std::fopen("/proc/self/status", "re");
  if (!status) return 0;
  const std::string prefix = field + ":";
  double kilobytes = 0;
  char line[256];
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, prefix.c_str(), prefix.size()) == 0) {
      if (std::sscanf(line + prefix.size(), "%lf", &kilobytes) != 1) kilobytes = 0;
      break;
    }
  }
  std::fclose(status);
  return kilobytes / 1024.0;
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
