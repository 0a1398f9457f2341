#pragma once
// `glyphwright-cli convert --stats`: CPU time (user + kernel, all threads)
// of each phase of the run and the process's peak memory after it, as the
// system reports them for this process, printed on standard error.
#include <string>
#include <vector>

// What the platform twins (process_stats_win.cpp, process_stats_linux.cpp)
// read from the system: the process's CPU time so far, and two peaks of its
// memory in megabytes, named as that system names them.
struct PeakMemory {
  double first_mb = 0;
  double second_mb = 0;
};
double ProcessCpuSeconds();
PeakMemory ProcessPeakMemory();
extern const char* const kPeakMemoryNames[2];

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
    PeakMemory peak;
  };

  bool enabled_;
  double last_cpu_ = 0;
  std::vector<Phase> phases_;
};
