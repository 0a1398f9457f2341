#pragma once
// `glyphwright-cli convert --stats`: CPU time (user + kernel, all threads)
// of each phase of the run and the process's peak memory after it, as the
// system reports them for this process, printed on standard error.
#include <string>
#include <vector>

class PhaseStats {
 public:
  explicit PhaseStats(bool enabled);

  // Closes the phase that began at the previous call (or at construction).
  void EndPhase(const char* name);

  // One line per phase, then the whole process; nothing when not enabled.
  void Print() const;

 private:
  struct Phase {
    std::string name;
    double cpu_seconds = 0;
    double peak_working_set_mb = 0;
    double peak_pagefile_mb = 0;
  };

  bool enabled_;
  double start_cpu_ = 0;
  double last_cpu_ = 0;
  std::vector<Phase> phases_;
};
