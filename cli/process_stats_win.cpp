#include "cli/process_stats.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>

namespace {

double Seconds(const FILETIME& t) {
  return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1e-7;
}

double ProcessCpuSeconds() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  return Seconds(kernel) + Seconds(user);
}

PROCESS_MEMORY_COUNTERS MemoryCounters() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters;
}

constexpr double kMegabyte = 1024.0 * 1024.0;

}  // namespace

PhaseStats::PhaseStats(bool enabled) : enabled_(enabled) {
  if (enabled_) start_cpu_ = last_cpu_ = ProcessCpuSeconds();
}

void PhaseStats::EndPhase(const char* name) {
  if (!enabled_) return;
  const double now = ProcessCpuSeconds();
  const PROCESS_MEMORY_COUNTERS memory = MemoryCounters();
  phases_.push_back({name, now - last_cpu_, static_cast<double>(memory.PeakWorkingSetSize) / kMegabyte,
                     static_cast<double>(memory.PeakPagefileUsage) / kMegabyte});
  last_cpu_ = now;
}

void PhaseStats::Print() const {
  if (!enabled_) return;
  for (const Phase& phase : phases_) {
    std::fprintf(stderr, "stats: %-10s %7.3f s CPU; peak working set %7.1f MB, peak pagefile %7.1f MB\n",
                 phase.name.c_str(), phase.cpu_seconds, phase.peak_working_set_mb, phase.peak_pagefile_mb);
  }
  // From the process's creation: includes what ran before main.
  std::fprintf(stderr, "stats: %-10s %7.3f s CPU\n", "process", ProcessCpuSeconds());
}
