// Load and save timings of large scene files (BenchFiles.h) of about 25, 100 and 200 MB, each
// against a reference measured in the same run: a load against a plain read of the same file, a
// save against a copy of the file's bytes into a fresh buffer (what any save must at least do).
//
// After the run a summary gives each operation's time per file, its ratio to the reference and
// whether it meets the target (a load at most 3x the plain read, 2x the aim).
//
// Then the whole command a user runs: `zypdump --resave` of a 93 MB scene file of 514k containers
// (load, listing, save with fsync), each run a fresh process, against a process that reads the
// file whole, writes it and flushes it to disk; medians of several interleaved rounds, with the
// shares of the load, the listing and the save.
//
//   zyp_bench [--resave-only] [--rounds N] [benchmark options]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BenchFiles.h"
#include "document/FileBytes.h"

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
constexpr std::pair<const char*, BenchFn> kOperations[] = {{"PlainRead", &PlainRead},
                                                           {"Load", &Load},
                                                           {"CopyBuffer", &CopyBuffer},
                                                           {"SaveToBytes", &SaveToBytes},
                                                           {"Save", &Save}};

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
              "read", "load", "copy", "toBytes", "save", "load/read", "toBytes/copy", "save/copy");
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
      std::printf(
          ", %s x%s", op,
          Cell(Ratio(times.Seconds(RunName(op, large)), times.Seconds(RunName(op, small))), "%.2f")
              .c_str());
    std::printf("\n");
  }
}

// ---- The resave command against a plain copy -----------------------------------------------------

constexpr double kResaveTarget = 2.5;

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// The reference child: what any program that rewrites a file must at least do. With `huge` the
// file is read into memory with huge pages, as the document's loader reads it, to show how much
// of the difference the loader's buffer makes.
int CopyReference(const char* in, const char* out, bool huge) {
  std::size_t size = 0;
  const std::uint8_t* bytes = nullptr;
  std::unique_ptr<std::uint8_t[]> plain;
  TFileBuffer mapped;
  if (huge) {
    try {
      mapped = ReadFileBuffer(in, 1);
    } catch (const std::exception&) {
      return 1;
    }
    size = mapped.size() - 1;
    bytes = mapped.data();
  } else {
    if (!ReadPlain(in, plain, size)) return 1;
    bytes = plain.get();
  }
  const int fd = ::open(out, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return 1;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const bool ok = done == size && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok ? 0 : 1;
}

// The load and the save of the command without its listing, each timed; the two times go to
// `times` as "load save" in ms.
int LoadAndSave(const char* in, const char* out, const char* times) {
  const auto start = std::chrono::steady_clock::now();
  TZyp doc;
  std::string caption;
  TUiLinks quiet;
  if (!doc.LoadZypFileName(in, Edition::Q3D, caption, false, quiet)) return 1;
  const double load = MsSince(start);
  const auto saveStart = std::chrono::steady_clock::now();
  doc.SaveToFile(out);
  const double save = MsSince(saveStart);
  std::ofstream(times) << load << " " << save << "\n";
  return 0;
}

struct TChildRun {
  bool Ok = false;
  double Ms = 0;
  double PeakMiB = 0;
};

// Runs a program with its standard output thrown away and waits for it. A forked child starts
// with the memory this process holds at that moment and an exec'd one with none, so its peak is
// its own (posix_spawn would share this process's memory and report this process's peak).
TChildRun RunChild(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  TChildRun run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) return run;
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0) ::_exit(127);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.Ms = MsSince(start);
  run.PeakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  run.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

bool RunResave(const fs::path& folder, int rounds) {
  // Written by a child, so that this process stays small for the children it forks.
  std::fprintf(stderr, "Writing the resave test file...\n");
  const pid_t writer = ::fork();
  if (writer < 0) return false;
  if (writer == 0) {
    const TBenchFile f = WriteDumpFile(folder, "resave");
    const std::string fault = CheckRoundTrip(f);
    if (!fault.empty())
      std::fprintf(stderr, "The resave test file is unusable: %s\n", fault.c_str());
    ::_exit(fault.empty() ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(writer, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  TBenchFile f;
  f.Path = (folder / "resave.zyp").string();
  f.Size = fs::file_size(f.Path);
  f.Containers = kDumpFileUnits * detail::kParts;
  ::malloc_trim(0);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string out = (folder / "resaved.zyp").string();
  const std::string times = (folder / "times.txt").string();
  std::vector<double> reference, hugeReference, resave, listing, load, save, peak, ratios,
      hugeRatios;
  for (int round = 0; round < rounds; ++round) {
    const TChildRun copy = RunChild({self, "--copy-reference", f.Path, out});
    const TChildRun hugeCopy = RunChild({self, "--copy-reference-huge", f.Path, out});
    const TChildRun full = RunChild({ZYPDUMP_PATH, "--resave", out, f.Path});
    const TChildRun list = RunChild({ZYPDUMP_PATH, f.Path});
    const TChildRun phases = RunChild({self, "--load-save", f.Path, out, times});
    double loadMs = 0, saveMs = 0;
    std::ifstream(times) >> loadMs >> saveMs;
    if (!copy.Ok || !hugeCopy.Ok || !full.Ok || !list.Ok || !phases.Ok) {
      std::fprintf(stderr,
                   "A resave round failed (reference %d, resave %d, listing %d, load and "
                   "save %d)\n",
                   copy.Ok, full.Ok, list.Ok, phases.Ok);
      return false;
    }
    reference.push_back(copy.Ms);
    hugeReference.push_back(hugeCopy.Ms);
    hugeRatios.push_back(full.Ms / hugeCopy.Ms);
    resave.push_back(full.Ms);
    listing.push_back(list.Ms);
    load.push_back(loadMs);
    save.push_back(saveMs);
    peak.push_back(full.PeakMiB);
    ratios.push_back(full.Ms / copy.Ms);
    std::fprintf(stderr, "  round %d: reference %.0f ms, resave %.0f ms (%.2fx)\n", round + 1,
                 copy.Ms, full.Ms, full.Ms / copy.Ms);
  }
  const double mb = static_cast<double>(f.Size) / 1e6;
  const double ref = Median(reference), total = Median(resave), listOnly = Median(listing);
  const double loadMs = Median(load), saveMs = Median(save);
  std::printf("\nzypdump --resave of a %.1f MB file of %u containers, medians of %d rounds:\n", mb,
              f.Containers, rounds);
  std::printf("  reference (read whole, write, fsync): %8.0f ms\n", ref);
  std::printf("  the same, read with huge pages:       %8.0f ms (resave %.2fx this)\n",
              Median(hugeReference), Median(hugeRatios));
  std::printf(
      "  zypdump --resave:                     %8.0f ms, peak memory %.0f MiB (%.2fx the "
      "file)\n",
      total, Median(peak), Median(peak) * 1048576.0 / static_cast<double>(f.Size));
  std::printf(
      "  shares: load %.0f ms, save %.0f ms (a process that only loads and saves), listing "
      "about %.0f ms (zypdump without --resave %.0f ms, less the load), save about %.0f ms "
      "(the difference --resave makes)\n",
      loadMs, saveMs, listOnly - loadMs, listOnly, total - listOnly);
  // Each round's two runs met the same load on the machine; their ratio is the figure.
  const double ratio = Median(ratios);
  std::printf(
      "Target zypdump --resave <= %.1fx the reference: %s (%.2fx, the median of the "
      "rounds' ratios)\n",
      kResaveTarget, MetOrMissed(ratio <= kResaveTarget), ratio);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The child modes of the resave comparison.
  if (argc == 4 && std::strcmp(argv[1], "--copy-reference") == 0)
    return CopyReference(argv[2], argv[3], false);
  if (argc == 4 && std::strcmp(argv[1], "--copy-reference-huge") == 0)
    return CopyReference(argv[2], argv[3], true);
  if (argc == 5 && std::strcmp(argv[1], "--load-save") == 0) {
    try {
      return LoadAndSave(argv[2], argv[3], argv[4]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  }
  bool resaveOnly = false;
  int rounds = 5;
  {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
      if (std::strcmp(argv[i], "--resave-only") == 0) {
        resaveOnly = true;
      } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
        rounds = std::max(1, std::atoi(argv[++i]));
      } else {
        argv[kept++] = argv[i];
      }
    }
    argc = kept;
  }
  if (resaveOnly) {
    try {
      TTempFolder folder("dravik-resave-bench");
      return RunResave(folder.Path(), rounds) ? 0 : 1;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  }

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

  TSummaryReporter reporter(::isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                    : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter, files);
  benchmark::Shutdown();
  try {
    return RunResave(folder->Path(), rounds) ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
