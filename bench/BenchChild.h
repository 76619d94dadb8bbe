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
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace dravik::bench {

struct TChild {
  double Ms = 0;
  double PeakMiB = 0;
  std::string Output;  // the first line the child wrote
};

// Runs a program to its end with its standard output in a file; the wall time and peak memory
// are those of the child alone. None when it could not run or did not end with status 0.
inline std::optional<TChild> RunChild(const std::vector<std::string>& args,
                                      const std::string& outFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid) return std::nullopt;
  TChild child;
  child.Ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  child.PeakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s ended with status %d\n", args[0].c_str(), status);
    return std::nullopt;
  }
  if (FILE* f = std::fopen(outFile.c_str(), "r")) {
    char line[256];
    if (std::fgets(line, sizeof line, f)) child.Output = line;
    std::fclose(f);
  }
  return child;
}

// This program's own path, to start it again in a measured mode.
inline std::string SelfPath() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

}  // namespace dravik::bench
