// gw_cpu_times: the CPU time of a program, run after run, to the microsecond
// (GNU time rounds to 10 ms, more than a small picture costs).
//   gw_cpu_times RUNS OUTPUT -- PROGRAM ARGS...
// Runs PROGRAM RUNS times with standard input /dev/null and standard output
// to OUTPUT, and prints one line per run: "user+sys user sys" in seconds,
// children the program waited for included. Exits 1 when a run fails.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double Seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
    std::fprintf(stderr, "usage: gw_cpu_times RUNS OUTPUT -- PROGRAM ARGS...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  for (int run = 0; run < runs; ++run) {
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
      const int in = open("/dev/null", O_RDONLY);
      const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) _exit(127);
      execvp(argv[4], argv + 4);
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "gw_cpu_times: %s failed\n", argv[4]);
      return 1;
    }
    const double user = Seconds(usage.ru_utime);
    const double sys = Seconds(usage.ru_stime);
    std::printf("%.6f %.6f %.6f\n", user + sys, user, sys);
  }
  return 0;
}
