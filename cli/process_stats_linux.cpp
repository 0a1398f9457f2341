#include "cli/process_stats.h"

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

double ProcessCpuSeconds() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A field of /proc/self/status in megabytes ("VmHWM:   1234 kB").
double StatusMegabytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string name;
  double kilobytes = 0;
  while (status >> name) {
    if (name == field + ":" && status >> kilobytes) return kilobytes / 1024.0;
  }
  return 0;
}

}  // namespace

PhaseStats::PhaseStats(bool enabled) : enabled_(enabled) {
  if (enabled_) start_cpu_ = last_cpu_ = ProcessCpuSeconds();
}

void PhaseStats::EndPhase(const char* name) {
  if (!enabled_) return;
  const double now = ProcessCpuSeconds();
  phases_.push_back({name, now - last_cpu_, StatusMegabytes("VmHWM"), StatusMegabytes("VmPeak")});
  last_cpu_ = now;
}

void PhaseStats::Print() const {
  if (!enabled_) return;
  for (const Phase& phase : phases_) {
    std::fprintf(stderr, "stats: %-10s %7.3f s CPU; peak resident %7.1f MB, peak virtual %7.1f MB\n",
                 phase.name.c_str(), phase.cpu_seconds, phase.peak_working_set_mb, phase.peak_pagefile_mb);
  }
  // From the process's start: includes what ran before main.
  std::fprintf(stderr, "stats: %-10s %7.3f s CPU\n", "process", ProcessCpuSeconds());
}
