// Runs a shell command and gives what it wrote to standard output.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace dravik::test {

// `status` gets the command's exit status, or -1 when it did not exit (a signal ended it).
inline std::string RunCommand(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int end = pclose(p);
  if (status) *status = WIFEXITED(end) ? WEXITSTATUS(end) : -1;
  return out;
}

}  // namespace dravik::test
