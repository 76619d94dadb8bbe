// Load and save timings of large scene files (BenchFiles.h) of about 25, 100 and 200 MB, each
// against a reference measured in the same run: a load against a plain read of the same file, a
// save against a copy of the file's bytes into a fresh buffer (what any save must at least do).
//
// After the run a summary gives each operation's time per file, its ratio to the reference and
// whether it meets the target (a load at most 3x the plain read, 2x the aim).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BenchFiles.h"

namespace {

using namespace dravik;
using namespace dravik::bench;

constexpr double kLoadTarget = 3.0;
constexpr double kLoadAim = 2.0;

// The loader must find every container the writer wrote, and a save of what it loaded must give
// the same bytes back; otherwise the timings would be of some other work.
std::string CheckRoundTrip(const TBenchFile& f) {
  TZyp doc;
  std::string caption;
  TUiLinks quiet;
  if (!doc.LoadZypFileName(f.Path, Edition::Q3D, caption, false, quiet))
    return "the load stopped with an error";
  if (doc.LoadedCount != static_cast<std::int32_t>(f.Containers))
    return "the load found " + std::to_string(doc.LoadedCount) + " containers of " +
           std::to_string(f.Containers);
  const Bytes saved = doc.SaveToBytes();
  if (saved.size() + 1 != doc.FileBuffer.size() ||
      std::memcmp(saved.data(), doc.FileBuffer.data(), saved.size()) != 0)
    return "a save of the loaded document differs from the file";
  return {};
}

void SetThroughput(benchmark::State& state, const TBenchFile& f) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(f.Size));
  state.counters["MB"] = static_cast<double>(f.Size) / 1e6;
}

void PlainRead(benchmark::State& state, const TBenchFile& f) {
  for (auto _ : state) {
    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t size = 0;
    if (!ReadPlain(f.Path, buffer, size)) {
      state.SkipWithError("the plain read failed");
      break;
    }
    benchmark::DoNotOptimize(buffer.get());
    // Releasing the buffer is the next load's business, as for the document below.
    state.PauseTiming();
    buffer.reset();
    state.ResumeTiming();
  }
  SetThroughput(state, f);
}

void Load(benchmark::State& state, const TBenchFile& f) {
  for (auto _ : state) {
    auto doc = std::make_unique<TZyp>();
    std::string caption;
    TUiLinks quiet;
    bool whole = false;
    try {
      // With the progress flag, as the open command loads.
      whole = doc->LoadZypFileName(f.Path, Edition::Q3D, caption, true, quiet) &&
              doc->LoadedCount == static_cast<std::int32_t>(f.Containers);
    } catch (const std::exception&) {
      whole = false;
    }
    benchmark::DoNotOptimize(doc.get());
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
    if (!whole) {
      state.SkipWithError("the load did not read the whole file");
      break;
    }
  }
  SetThroughput(state, f);
}

std::unique_ptr<TZyp> LoadForSave(benchmark::State& state, const TBenchFile& f) {
  auto doc = std::make_unique<TZyp>();
  std::string caption;
  TUiLinks quiet;
  try {
    if (doc->LoadZypFileName(f.Path, Edition::Q3D, caption, false, quiet)) return doc;
  } catch (const std::exception&) {
  }
  state.SkipWithError("the file to save could not be loaded");
  return nullptr;
}

// The floor of a save: the file's bytes copied into a fresh buffer.
void CopyBuffer(benchmark::State& state, const TBenchFile& f) {
  const auto doc = LoadForSave(state, f);
  if (doc) {
    const std::uint8_t* from = doc->FileBuffer.data();
    const std::size_t size = doc->FileBuffer.size() - 1;
    for (auto _ : state) {
      Bytes copy(from, from + size);
      benchmark::DoNotOptimize(copy.data());
    }
  }
  SetThroughput(state, f);
}

// The save without the file: how much of Save is building the bytes and how much is the disk.
void SaveToBytes(benchmark::State& state, const TBenchFile& f) {
  const auto doc = LoadForSave(state, f);
  if (doc) {
    for (auto _ : state) {
      Bytes bytes = doc->SaveToBytes();
      benchmark::DoNotOptimize(bytes.data());
    }
  }
  SetThroughput(state, f);
}

void Save(benchmark::State& state, const TBenchFile& f) {
  const auto doc = LoadForSave(state, f);
  const std::string target = f.Path + ".saved.zyp";
  if (doc) {
    for (auto _ : state) {
      try {
        doc->SaveToFile(target);
      } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        break;
      }
    }
  }
  std::error_code ec;
  fs::remove(target, ec);
  SetThroughput(state, f);
}

// ---- Summary -----------------------------------------------------------------------------------

using BenchFn = void (*)(benchmark::State&, const TBenchFile&);
constexpr std::pair<const char*, BenchFn> kOperations[] = {
    {"PlainRead", &PlainRead},     {"Load", &Load}, {"CopyBuffer", &CopyBuffer},
    {"SaveToBytes", &SaveToBytes}, {"Save", &Save}};

std::string RunName(const char* operation, const TBenchFile& f) {
  return std::string(operation) + "/" + f.Label;
}

// Shows the runs as usual and keeps the real time per pass of each, for the ratios.
class TSummaryReporter : public benchmark::ConsoleReporter {
 public:
  using benchmark::ConsoleReporter::ConsoleReporter;

  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations <= 0) continue;
      Mean& m = seconds_[run.run_name.function_name];
      m.Sum += run.real_accumulated_time / static_cast<double>(run.iterations);
      ++m.Runs;
    }
  }

  std::optional<double> Seconds(const std::string& name) const {
    auto it = seconds_.find(name);
    if (it == seconds_.end()) return std::nullopt;
    return it->second.Sum / it->second.Runs;
  }

 private:
  struct Mean {
    double Sum = 0;
    int Runs = 0;
  };
  std::map<std::string, Mean> seconds_;
};

std::string Cell(std::optional<double> v, const char* format) {
  if (!v) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, *v);
  return text;
}

std::optional<double> Ratio(std::optional<double> a, std::optional<double> b) {
  if (!a || !b || *b <= 0) return std::nullopt;
  return *a / *b;
}

void PrintSummary(const TSummaryReporter& times, const std::vector<TBenchFile>& files) {
  std::printf("\nReal time per file (ms), and the ratios to the references of the same run:\n");
  std::printf("%-6s %7s %10s %8s %8s %8s %9s %8s %9s %11s %9s\n", "file", "MB", "containers",
              "read", "load", "copy", "toBytes", "save", "load/read", "toBytes/copy",
              "save/copy");
  for (const auto& f : files) {
    std::optional<double> t[5];
    for (int i = 0; i < 5; ++i) t[i] = times.Seconds(RunName(kOperations[i].first, f));
    auto ms = [](std::optional<double> s) { return s ? std::optional<double>(*s * 1e3) : s; };
    std::printf("%-6s %7.1f %10u %8s %8s %8s %9s %8s %9s %11s %9s\n", f.Label.c_str(),
                static_cast<double>(f.Size) / 1e6, f.Containers, Cell(ms(t[0]), "%.1f").c_str(),
                Cell(ms(t[1]), "%.1f").c_str(), Cell(ms(t[2]), "%.1f").c_str(),
                Cell(ms(t[3]), "%.1f").c_str(), Cell(ms(t[4]), "%.1f").c_str(),
                Cell(Ratio(t[1], t[0]), "%.2f").c_str(), Cell(Ratio(t[3], t[2]), "%.2f").c_str(),
                Cell(Ratio(t[4], t[2]), "%.2f").c_str());
  }
  for (const auto& f : files) {
    const auto ratio =
        Ratio(times.Seconds(RunName("Load", f)), times.Seconds(RunName("PlainRead", f)));
    if (!ratio) continue;
    std::printf("Target load <= %.0fx plain read (aim %.0fx), %s: %s (%.2fx%s)\n", kLoadTarget,
                kLoadAim, f.Label.c_str(), MetOrMissed(*ratio <= kLoadTarget), *ratio,
                *ratio <= kLoadAim ? ", aim met" : "");
  }
  if (files.size() >= 2) {
    const TBenchFile& small = files.front();
    const TBenchFile& large = files.back();
    std::printf("Growth %s/%s: file x%.2f", large.Label.c_str(), small.Label.c_str(),
                static_cast<double>(large.Size) / static_cast<double>(small.Size));
    for (const auto& [op, fn] : kOperations)
      std::printf(", %s x%s", op,
                  Cell(Ratio(times.Seconds(RunName(op, large)), times.Seconds(RunName(op, small))),
                       "%.2f")
                      .c_str());
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  std::vector<TBenchFile> files;
  std::optional<TTempFolder> folder;
  try {
    folder.emplace("dravik-zyp-bench");
    for (const std::uint32_t mb : {25u, 100u, 200u}) {
      const std::string label = std::to_string(mb) + "MB";
      std::fprintf(stderr, "Writing the %s test file...\n", label.c_str());
      files.push_back(WriteSceneFile(folder->Path(), label, mb * kSceneUnitsPerMB));
      const std::string fault = CheckRoundTrip(files.back());
      if (!fault.empty()) {
        std::fprintf(stderr, "The %s test file is unusable: %s\n", label.c_str(), fault.c_str());
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Cannot write the test files: %s\n", e.what());
    return 1;
  }

  for (const auto& f : files) {
    for (const auto& [op, fn] : kOperations) {
      benchmark::RegisterBenchmark(RunName(op, f).c_str(), fn, f)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MinTime(2.0);
    }
  }

  TSummaryReporter reporter(::isatty(STDOUT_FILENO)
                                ? benchmark::ConsoleReporter::OO_ColorTabular
                                : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter, files);
  benchmark::Shutdown();
  return 0;
}
