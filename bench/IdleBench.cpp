// How often the window wakes while nothing moves: the program itself, started on the X display
// it is given (make bench runs this under xvfb-run) with the sample file open and the audio on
// SDL's silent driver, left alone for a while; its wake-ups are the context switches of all its
// threads (voluntary and not, from /proc/PID/task/*/status) over the measured seconds. Target: 5
// a second. The reference, run in turns with it, is a plain Qt window of a tree view and a line
// edit, idle the same way: the floor of the toolkit and the display. Nothing is timed here, so
// there is no read to weigh it against.
//
//   idle_bench            the run above
//   idle_bench --plain    the reference window (runs until it is ended)
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchChild.h"
#include "BenchFiles.h"

using namespace dravik::bench;

namespace {

constexpr double kTarget = 5.0;  // wake-ups a second
constexpr int kSettleSeconds = 4;
constexpr int kMeasureSeconds = 10;
constexpr int kRuns = 3;

int PlainMain(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLineEdit);
  layout->addWidget(new QTreeView);
  window.resize(1000, 728);
  window.show();
  return QApplication::exec();
}

// The context switches of every thread of a process so far.
long long ContextSwitches(pid_t pid) {
  long long sum = 0;
  std::error_code ec;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      long long n = 0;
      if (std::sscanf(line.c_str(), "voluntary_ctxt_switches: %lld", &n) == 1 ||
          std::sscanf(line.c_str(), "nonvoluntary_ctxt_switches: %lld", &n) == 1)
        sum += n;
    }
  }
  return sum;
}

// Starts a program, lets it settle, counts its wake-ups a second, and ends it. Negative when it
// could not run or ended early.
double WakeUpsPerSecond(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
  const auto start = std::chrono::steady_clock::now();
  const long long before = ContextSwitches(pid);
  std::this_thread::sleep_for(std::chrono::seconds(kMeasureSeconds));
  const long long after = ContextSwitches(pid);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int status = 0;
  const bool running = ::waitpid(pid, &status, WNOHANG) == 0;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, &status, 0);
  if (!running || before == 0) return -1;
  return static_cast<double>(after - before) / seconds;
}

int MeasureMain() {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "idle_bench needs an X display (make bench runs it under xvfb-run)\n");
    return 1;
  }
  BeginReport();
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  TTempFolder folder("dravik-idle-bench");
  const std::string sample = (folder.Path() / "demo.zyp").string();
  if (!RunChild({DRAVIK_MAKE_SAMPLE, sample}, (folder.Path() / "out.txt").string())) return 1;

  std::vector<double> plain, window;
  for (int i = 0; i < kRuns; ++i) {
    const double p = WakeUpsPerSecond({SelfPath(), "--plain"});
    const double w = WakeUpsPerSecond({DRAVIK_PROGRAM, sample});
    if (p >= 0) plain.push_back(p);
    if (w >= 0) window.push_back(w);
  }
  if (plain.empty() || window.empty()) {
    ReportUnmeasured("the window with the sample open, nothing moving", "the windows did not run");
    return 1;
  }
  const double reference = Median(plain), idle = Median(window);
  std::printf("a plain Qt window, idle: %.1f wake-ups/s (median of %d runs of %d s in turns)\n",
              reference, kRuns, kMeasureSeconds);
  // An idle toolkit may not wake at all, and a ratio to nothing is no figure: both are shown.
  ReportTarget(Text("the window with the sample open, nothing moving, <= %.0f wake-ups/s", kTarget),
               idle <= kTarget, Text("%.1f/s; the plain window %.1f/s", idle, reference));
  PrintTally();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--plain") return PlainMain(argc, argv);
  if (argc != 1) {
    std::fprintf(stderr, "usage: idle_bench [--plain]\n");
    return 2;
  }
  return MeasureMain();
}
