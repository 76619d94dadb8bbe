// Running a measured child process: the benchmarks that weigh memory or count wake-ups run the
// measured work in a fresh process, since a process's peak counts from what it held when it was
// started and the measuring process holds the test files' bytes.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
// its wall time and peak memory are those of the child alone. The child is forked and then
// replaced by the program: a child started by posix_spawn shares this process's memory until it
// is replaced, and the system then counts this process's peak as the child's. When its first line
// holds a monotonic time after a word ("painted NS", "read NS"), the time runs from the start to
// that moment. None when it could not run or did not end with status 0.
inline std::optional<TChild> RunChild(const std::vector<std::string>& args,
                                      const std::string& outFile) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const char* const out = outFile.empty() ? "/dev/null" : outFile.c_str();
  const std::int64_t start = NowNs();
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    const int fd = ::open(out, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) ::_exit(127);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  while (::wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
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

// A program built beside this one (a reference it measures against).
inline std::string BesideSelf(const std::string& name) {
  return (std::filesystem::path(SelfPath()).parent_path() / name).string();
}

}  // namespace dravik::bench
