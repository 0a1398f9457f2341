/*
 * Turns readings of the process's running CPU total into a figure per phase, kept until Print;
 * when disabled, nothing is measured or stored.
 */
#include "cli/process_stats.h"

#include <cstdio>

PhaseStats::PhaseStats(bool enabled) : enabled_(enabled) {
  if (enabled_) last_cpu_ = ProcessCpuSeconds();
}

void PhaseStats::EndPhase(const char* name) {
  if (!enabled_) return;
  const double now = ProcessCpuSeconds();
  phases_.push_back({name, now - last_cpu_, ProcessPeakMemory()});
  // The closing reading opens the next phase: readings of 0.5, 2.0 and 2.3 give 1.5 and 0.3 s.
  last_cpu_ = now;
}

void PhaseStats::Print() const {
  if (!enabled_) return;
  for (const Phase& phase : phases_) {
    std::fprintf(stderr, "stats: %-10s %7.3f s CPU; %s %7.1f MB, %s %7.1f MB\n", phase.name.c_str(),
                 phase.cpu_seconds, kPeakMemoryNames[0], phase.peak.first_mb, kPeakMemoryNames[1],
                 phase.peak.second_mb);
  }
  // From the process's creation: includes what ran before main.
  std::fprintf(stderr, "stats: %-10s %7.3f s CPU\n", "process", ProcessCpuSeconds());
}
