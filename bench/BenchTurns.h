// In-process measurements through the platform's benchmark library (Google Benchmark), in turns:
// each measurement is registered with the library's registry and timed by its runner, and every
// round runs all of them once, one after the other in the order they were added, so that each
// meets the machine in the same state as the reference it is weighed against. A reporter of our
// own keeps every run's times instead of printing them: the figures go out through the shared
// target lines of BenchReport.h like those of every other benchmark.
//
// A measurement runs exactly once a round (the library's own choice of iterations and repetitions
// would take each many times in a row, which is what the turns avoid). Its work goes inside the
// library's loop; what it does before the loop or after it is not timed.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "BenchReport.h"

namespace dravik::bench {

class TTurns {
 public:
  // The measurements of a group take turns with each other only; `group` is a plain word.
  explicit TTurns(std::string group) : group_(std::move(group)) {}

  // `work` is given the library's state: its measured work goes in `for (auto _ : state)`.
  // Processor time is that of the whole process, the kernel's share included (the page faults of
  // a read or a load), as ProcessCpuMs counts it. Returns the measurement's index.
  std::size_t Add(const std::string& name, std::function<void(benchmark::State&)> work) {
    const std::size_t index = names_.size();
    names_.push_back(group_ + "/" + name);
    wallMs_.emplace_back();
    cpuMs_.emplace_back();
    benchmark::RegisterBenchmark(names_.back().c_str(), std::move(work))
        ->Iterations(1)
        ->Repetitions(1)
        ->MeasureProcessCPUTime()
        ->Unit(benchmark::kMillisecond);
    return index;
  }

  // One round: every measurement once, in the order they were added. False when one of them
  // gave up (state.SkipWithError); its message is on standard error.
  bool Round() {
    TKeeper keeper(*this);
    const std::size_t ran = benchmark::RunSpecifiedBenchmarks(&keeper, "^" + group_ + "/");
    if (ran != names_.size()) {
      std::fprintf(stderr, "%s: %zu of %zu measurements ran\n", group_.c_str(), ran, names_.size());
      return false;
    }
    return keeper.Ok;
  }

  // The wall and processor times of a measurement, one a round.
  const std::vector<double>& Ms(std::size_t index) const { return wallMs_[index]; }
  const std::vector<double>& CpuMs(std::size_t index) const { return cpuMs_[index]; }

 private:
  class TKeeper : public benchmark::BenchmarkReporter {
   public:
    explicit TKeeper(TTurns& turns) : turns_(turns) {}
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
      for (const Run& run : runs) {
        if (run.run_type != Run::RT_Iteration) continue;
        const std::size_t index = turns_.IndexOf(run.run_name.function_name);
        if (run.error_occurred || index == kNone) {
          std::fprintf(stderr, "%s failed: %s\n", run.run_name.function_name.c_str(),
                       run.error_occurred ? run.error_message.c_str() : "not one of the turns");
          Ok = false;
          continue;
        }
        turns_.wallMs_[index].push_back(run.real_accumulated_time * 1e3);
        turns_.cpuMs_[index].push_back(run.cpu_accumulated_time * 1e3);
      }
    }
    bool Ok = true;

   private:
    TTurns& turns_;
  };

  static constexpr std::size_t kNone = ~std::size_t{0};
  std::size_t IndexOf(const std::string& name) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
      if (names_[i] == name) return i;
    return kNone;
  }

  std::string group_;
  std::vector<std::string> names_;
  std::vector<std::vector<double>> wallMs_, cpuMs_;
};

}  // namespace dravik::bench
