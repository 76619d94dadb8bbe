// How every benchmark measures and says what it found. A figure is only worth its reference: each
// is measured in turns with the reference it is weighed against (round by round, so that both meet
// the same state of a machine shared with other work), and each target line says "met" or
// "MISSED", a target that could not be measured included. The load of the machine is printed
// before and after, since a busy machine moves wall times far more than their ratios.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace dravik::bench {

inline double NowMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The processor time of every thread of this process so far, the kernel's share included: work
// the machine gave to other processes meanwhile does not count.
inline double ProcessCpuMs() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct TTiming {
  double Ms = 0;     // wall time
  double CpuMs = 0;  // processor time of this process
};

template <typename Work>
TTiming Time(Work&& work) {
  const double wall = NowMs(), cpu = ProcessCpuMs();
  work();
  return {NowMs() - wall, ProcessCpuMs() - cpu};
}

// printf into a std::string, for the figures shown beside a target.
template <typename... Args>
std::string Text(const char* format, Args... args) {
  char text[512];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// The middle of several timings, which a run disturbed by other work on the machine moves least.
inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double Lowest(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}
inline double Highest(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// The rounds' ratios a[i] / b[i]: each round's two figures met the same machine.
inline std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (b[i] > 0) ratios.push_back(a[i] / b[i]);
  return ratios;
}

inline double MedianRatio(const std::vector<double>& a, const std::vector<double>& b) {
  return Median(Ratios(a, b));
}

inline const char* MetOrMissed(bool met) { return met ? "met" : "MISSED"; }

// The targets of this process, counted for the closing line.
struct TTally {
  int Met = 0;
  int Missed = 0;
};
inline TTally& Tally() {
  static TTally tally;
  return tally;
}

// "Target WHAT: met (SHOWN)" when `met`, else "MISSED"; returns `met`.
inline bool ReportTarget(const std::string& what, bool met, const std::string& shown) {
  ++(met ? Tally().Met : Tally().Missed);
  std::printf("Target %s: %s (%s)\n", what.c_str(), MetOrMissed(met), shown.c_str());
  return met;
}

// A target whose figure could not be taken counts as missed, and says why.
inline void ReportUnmeasured(const std::string& what, const std::string& why) {
  ++Tally().Missed;
  std::printf("Target %s: MISSED (not measured: %s)\n", what.c_str(), why.c_str());
}

// "1.23x (rounds 1.10-1.60x)": the median of the rounds' ratios a[i] / b[i] and how far they
// spread, which says how far the machine let the figure be trusted.
inline std::string RatioText(const std::vector<double>& a, const std::vector<double>& b) {
  const std::vector<double> ratios = Ratios(a, b);
  return Text("%.2fx (rounds %.2f-%.2fx)", Median(ratios), Lowest(ratios), Highest(ratios));
}

// "1.23x (best of each)": for work that only computes, which other work on the machine can only
// slow down, the least disturbed round of each is the figure, and their ratio.
inline std::string BestRatioText(const std::vector<double>& a, const std::vector<double>& b) {
  return Text("%.2fx, the best round of each", Lowest(b) > 0 ? Lowest(a) / Lowest(b) : 0.0);
}

// The machine's load average over the last minute, its processors and whether it gives huge
// pages to the programs that ask (a read into fresh memory costs far less where it does).
inline void PrintMachineLoad(const char* when) {
  std::ifstream loadavg("/proc/loadavg");
  double one = -1;
  loadavg >> one;
  std::string hugePages = "unknown";
  std::getline(std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"), hugePages);
  std::printf(
      "Machine load %s: %.2f over the last minute, %u processors; transparent huge pages %s\n",
      when, one, std::thread::hardware_concurrency(), hugePages.c_str());
}

// Reads the arguments of a benchmark that takes only "--rounds N": `rounds` keeps its default
// without them. False, with `usage` printed, for any other arguments.
inline bool ReadRounds(int argc, char** argv, int& rounds, const char* usage) {
  if (argc == 3 && std::string(argv[1]) == "--rounds") {
    rounds = std::max(1, std::atoi(argv[2]));
    return true;
  }
  if (argc == 1) return true;
  std::fprintf(stderr, "usage: %s\n", usage);
  return false;
}

// The opening line. Standard output goes out a line at a time from here on, so that it keeps its
// place among the progress lines on standard error when both go to one file.
inline void BeginReport() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  PrintMachineLoad("at the start");
}

// The closing lines: the machine's load and how many targets were met.
inline void PrintTally() {
  PrintMachineLoad("at the end");
  std::printf("Targets: %d met, %d MISSED\n", Tally().Met, Tally().Missed);
}

}  // namespace dravik::bench
