// Running a measured child process: the benchmarks that weigh memory or count wake-ups run the
// measured work in a fresh process, since a process's peak counts from what it held when it was
// started and the measuring process holds the test files' bytes.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace dravik::bench {

struct TChild {
  double Ms = 0;  // from the start to the end of the child, or to the moment it printed
  double PeakMiB = 0;
  std::string Output;  // the first line the child wrote
};

// The monotonic clock in nanoseconds, as a child prints it for the moment it measures.
inline std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Runs a program to its end with its standard output in `outFile` (or thrown away when empty);
// its wall time and peak memory are those of the child alone. When its first line holds a
// monotonic time after a word ("painted NS", "read NS"), the time runs from the start to that
// moment. None when it could not run or did not end with status 0.
inline std::optional<TChild> RunChild(const std::vector<std::string>& args,
                                      const std::string& outFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                   outFile.empty() ? "/dev/null" : outFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::int64_t start = NowNs();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid) return std::nullopt;
  TChild child;
  child.Ms = static_cast<double>(NowNs() - start) / 1e6;
  child.PeakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s ended with status %d\n", args[0].c_str(), status);
    return std::nullopt;
  }
  if (outFile.empty()) return child;
  if (FILE* f = std::fopen(outFile.c_str(), "r")) {
    char line[256];
    if (std::fgets(line, sizeof line, f)) child.Output = line;
    std::fclose(f);
  }
  long long at = 0;
  char word[32];
  if (std::sscanf(child.Output.c_str(), "%31s %lld", word, &at) == 2 && at > start)
    child.Ms = static_cast<double>(at - start) / 1e6;
  return child;
}

// This program's own path, to start it again in a measured mode.
inline std::string SelfPath() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

}  // namespace dravik::bench
