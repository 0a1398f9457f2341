// gw_cpu_times: the CPU time of a program, run after run, to the microsecond
// (GNU time rounds to 10 ms, more than a small picture costs).
//   gw_cpu_times RUNS OUTPUT -- PROGRAM ARGS...
// Runs PROGRAM RUNS times with standard input /dev/null and standard output
// to OUTPUT, and prints one line per run: "user+sys user sys" in seconds,
// children the program waited for included. Exits 1 when a run fails.
// Runs start with posix_spawn rather than fork: a forked child first tears
// down its copy of this tool's memory at exec, and that would be charged to
// the program measured (about 1 ms a run on the 2-core virtual machine).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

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
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[4], &actions, nullptr, argv + 4, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      std::fprintf(stderr, "gw_cpu_times: cannot start %s: %s\n", argv[4], std::strerror(spawned));
      return 1;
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
