// The class tree as a user meets it on a large file, each figure against a reference of the same
// run (the scene file of about 100 MB, BenchFiles.h):
// - the window: from the start of a fresh process to the first painted class tree of the file
//   named on its command line, against a plain read of the file into a fresh buffer; and that
//   process's peak memory against the file's size;
// - `zypdump --tree` of the file: its peak memory against the file's size, and its time against
//   the plain read.
// Each is the median of several fresh processes, since other work shares the machine, and fresh
// memory is far from free on it: the reference reads into a fresh buffer in a fresh process too.
// The measuring process itself stays small (a child writes the file), since a child's peak
// counts from what its parent held when it was started.
//
//   tree_open_bench                   the run above
//   tree_open_bench --write FILE MB   writes a scene file of about MB megabytes (for profiling)
//   tree_open_bench --read FILE       the reference process: prints "read MS"
//   tree_open_bench --window FILE     the measured window process: prints "open MS peak MIB"
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QEvent>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "WindowBench.h"
#include "app/FormZyp.h"

extern char** environ;

using namespace dravik;
using namespace dravik::bench;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr double kWindowTimeTarget = 3.0;    // x the plain read
constexpr double kWindowMemoryTarget = 2.5;  // x the file
constexpr double kDumpMemoryTarget = 2.2;    // x the file

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// ---- The window process ------------------------------------------------------------------------

int WindowMain(int argc, char** argv, Clock::time_point start) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString file = QString::fromLocal8Bit(argv[2]);
  TFormZyp form;
  form.SetDialogs(std::make_unique<ConsoleDialogs>(stderr, ""));
  PaintWatch watch;
  form.show();
  form.FormCreate({QStringLiteral("dravik"), file});
  // The open runs from the event loop, as it does for a file named on the command line; the
  // first paint after it is of the file's tree.
  while (form.DocumentPath != file) QApplication::processEvents(QEventLoop::AllEvents, 50);
  form.ClassTreeView()->viewport()->installEventFilter(&watch);
  form.ClassTreeView()->viewport()->update();
  while (!watch.painted) QApplication::processEvents(QEventLoop::AllEvents, 50);
  std::printf("open %.1f peak %.1f\n", MsSince(start), PeakMiB());
  return 0;
}

// ---- The measuring process ---------------------------------------------------------------------

struct TChild {
  double Ms = 0;
  double PeakMiB = 0;
  std::string Output;
};

// Runs a program to its end with its standard output in a file; the wall time and peak memory
// are those of the child alone.
std::optional<TChild> RunChild(const std::vector<std::string>& args, const std::string& outFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid) return std::nullopt;
  TChild child;
  child.Ms = MsSince(start);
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

int ReadMain(const std::string& path) {
  std::unique_ptr<std::uint8_t[]> buffer;
  std::size_t size = 0;
  const Clock::time_point start = Clock::now();
  if (!ReadPlain(path, buffer, size)) return 1;
  std::printf("read %.1f\n", MsSince(start));
  return 0;
}

int WriteMain(const fs::path& path, std::uint32_t mb) {
  const TBenchFile f = WriteSceneFile(path.parent_path().empty() ? "." : path.parent_path(),
                                      path.stem().string(), mb * kSceneUnitsPerMB);
  std::printf("%u containers, %s\n", f.Containers, f.Path.c_str());
  return 0;
}

std::string SelfPath() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).string();
}

int MeasureMain() {
  TTempFolder folder("dravik-tree-bench");
  std::fprintf(stderr, "Writing the 100MB test file...\n");
  TBenchFile f;
  f.Path = (folder.Path() / "100MB.zyp").string();
  const std::string out = (folder.Path() / "out.txt").string();
  const auto written = RunChild({SelfPath(), "--write", f.Path, "100"}, out);
  if (!written || std::sscanf(written->Output.c_str(), "%u", &f.Containers) != 1) {
    std::fprintf(stderr, "Cannot write the test file\n");
    return 1;
  }
  f.Size = fs::file_size(f.Path);
  const double fileMiB = static_cast<double>(f.Size) / 1048576.0;

  // Warm runs throughout: the file stays in the page cache, as the plain read finds it.
  std::vector<double> windowMs, windowPeak, dumpMs, dumpPeak, readMs;
  for (int i = 0; i < kRuns; ++i) {
    if (const auto c = RunChild({SelfPath(), "--read", f.Path}, out)) {
      double ms = 0;
      if (std::sscanf(c->Output.c_str(), "read %lf", &ms) == 1) readMs.push_back(ms);
    }
    if (const auto c = RunChild({SelfPath(), "--window", f.Path}, out)) {
      double ms = 0, peak = 0;
      if (std::sscanf(c->Output.c_str(), "open %lf peak %lf", &ms, &peak) == 2) {
        windowMs.push_back(ms);
        windowPeak.push_back(peak);
      }
    }
    if (const auto c = RunChild({DRAVIK_ZYPDUMP, "--tree", f.Path}, out)) {
      dumpMs.push_back(c->Ms);
      dumpPeak.push_back(c->PeakMiB);
    }
  }
  if (readMs.empty() || windowMs.empty() || dumpMs.empty()) {
    std::fprintf(stderr, "the measured processes failed\n");
    return 1;
  }
  const double read = Median(readMs);
  std::printf("file %.1f MB, %u containers; plain read %.1f ms (median of %d)\n",
              static_cast<double>(f.Size) / 1e6, f.Containers, read, kRuns);
  const double open = Median(windowMs), openPeak = Median(windowPeak);
  std::printf(
      "Target window start to class tree painted <= %.1fx the plain read: %s (%.2fx, %.0f ms)\n",
      kWindowTimeTarget, MetOrMissed(open / read <= kWindowTimeTarget), open / read, open);
  std::printf("Target window peak memory <= %.1fx the file: %s (%.2fx, %.0f MiB)\n",
              kWindowMemoryTarget, MetOrMissed(openPeak / fileMiB <= kWindowMemoryTarget),
              openPeak / fileMiB, openPeak);
  const double dump = Median(dumpMs), dumpMem = Median(dumpPeak);
  std::printf("Target zypdump --tree peak memory <= %.1fx the file: %s (%.2fx, %.0f MiB)\n",
              kDumpMemoryTarget, MetOrMissed(dumpMem / fileMiB <= kDumpMemoryTarget),
              dumpMem / fileMiB, dumpMem);
  std::printf("zypdump --tree takes %.2fx the plain read (%.0f ms; no target)\n", dump / read,
              dump);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point start = Clock::now();
  if (argc == 3 && std::string(argv[1]) == "--window") return WindowMain(argc, argv, start);
  if (argc == 3 && std::string(argv[1]) == "--read") return ReadMain(argv[2]);
  if (argc == 4 && std::string(argv[1]) == "--write")
    return WriteMain(argv[2], static_cast<std::uint32_t>(std::stoul(argv[3])));
  if (argc != 1) {
    std::fprintf(stderr,
                 "usage: tree_open_bench [--write FILE MB | --read FILE | --window FILE]\n");
    return 2;
  }
  return MeasureMain();
}
