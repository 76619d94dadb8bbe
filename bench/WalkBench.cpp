// The schema walk over scene files (BenchFiles.h) of about 25 and 100 MB and over the small file
// whose groups share sub-groups: the time per node at both sizes (the walk must grow linearly),
// the class tree's memory and heap allocations per node, and the peak memory of loading the
// 100 MB file and building its tree, measured in a fresh process.
//
// `walk_bench --peak FILE` is that process: it loads FILE, builds the class tree of its root and
// prints its peak memory.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "schema/SchemaWalk.h"

// Every heap allocation of the process is counted, so the walk's can be told apart.
namespace {
std::atomic<std::size_t> gAllocations{0};
std::atomic<std::int64_t> gLiveBytes{0};
}  // namespace

[[gnu::noinline]] void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  gLiveBytes.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
[[gnu::noinline]] void operator delete(void* p) noexcept {
  if (!p) return;
  gLiveBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

// The class tree takes its node blocks from posix_memalign: they count too. (The blocks are freed
// by free(), which is not followed: only the growth during a walk is read.)
extern "C" int posix_memalign(void** memory, std::size_t alignment, std::size_t size) {
  void* p = std::aligned_alloc(alignment, size);
  if (!p) return ENOMEM;
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  gLiveBytes.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  *memory = p;
  return 0;
}

namespace {

using namespace dravik;
using namespace dravik::bench;

// The walk's time per node before this work, on the machine the targets were set on.
constexpr double kEarlierMicrosPerNode = 0.35;
constexpr double kSpeedupTarget = 3.0;
constexpr double kBytesPerNodeTarget = 80;
constexpr double kAllocationsPerNodeTarget = 1;
constexpr double kPeakTargetMiB = 300;

std::unique_ptr<TZyp> LoadDocument(const std::string& path) {
  auto doc = std::make_unique<TZyp>();
  std::string caption;
  TUiLinks quiet;
  if (!doc->LoadZypFileName(path, Edition::Q3D, caption, false, quiet)) return nullptr;
  return doc;
}

struct TWalkFigures {
  std::size_t Nodes = 0;
  double BytesPerNode = 0;
  double AllocationsPerNode = 0;
  bool BudgetHit = false;
};
std::map<std::string, TWalkFigures> gFigures;

// `onDemand`: as the window walks, a container met again waits until it is opened.
void Walk(benchmark::State& state, const TBenchFile& f, bool onDemand) {
  const auto doc = LoadDocument(f.Path);
  if (!doc) {
    state.SkipWithError("the file could not be loaded");
    return;
  }
  TWalkFigures figures;
  for (auto _ : state) {
    TClassTree tree;
    const std::int64_t bytesBefore = gLiveBytes.load();
    const std::size_t allocationsBefore = gAllocations.load();
    TWalkVisits visits;
    TWalkOptions options;
    options.deferRepeats = onDemand;
    options.visits = &visits;
    BuildClassTree(*doc, doc->Root, tree, options);
    state.PauseTiming();
    figures.Nodes = tree.NodesMade();
    const double nodes = static_cast<double>(std::max<std::size_t>(figures.Nodes, 1));
    figures.BytesPerNode = static_cast<double>(gLiveBytes.load() - bytesBefore) / nodes;
    figures.AllocationsPerNode =
        static_cast<double>(gAllocations.load() - allocationsBefore) / nodes;
    figures.BudgetHit = tree.BudgetReported;
    if (visits.VisitedCount != static_cast<std::int32_t>(f.Containers))
      state.SkipWithError("the walk did not reach every container");
    tree.Clear();
    state.ResumeTiming();
  }
  gFigures[(onDemand ? "OnDemand/" : "") + f.Label] = figures;
  state.counters["nodes"] = static_cast<double>(figures.Nodes);
  state.counters["us_per_node"] = benchmark::Counter(
      static_cast<double>(figures.Nodes) * 1e-6,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Shows the runs as usual and keeps the real time per pass of each.
class TSummaryReporter : public benchmark::ConsoleReporter {
 public:
  using benchmark::ConsoleReporter::ConsoleReporter;
  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
        seconds[run.run_name.function_name] =
            run.real_accumulated_time / static_cast<double>(run.iterations);
  }
  std::map<std::string, double> seconds;
};

// The peak memory of a fresh process that loads the file and builds its tree, in MiB.
std::optional<double> PeakOfLoadAndWalk(const std::string& path) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  const std::string command = "'" + self.string() + "' --peak '" + path + "'";
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return std::nullopt;
  double mib = -1;
  if (std::fscanf(p, "peak %lf", &mib) != 1) mib = -1;
  ::pclose(p);
  if (mib < 0) return std::nullopt;
  return mib;
}

int PeakMain(const std::string& path) {
  auto doc = LoadDocument(path);
  if (!doc) return 1;
  const double loaded = PeakMiB();
  TClassTree tree;
  TWalkOptions options;
  options.deferRepeats = true;  // as the window walks
  BuildClassTree(*doc, doc->Root, tree, options);
  std::printf("peak %.1f\n", PeakMiB());
  std::fprintf(stderr, "peak after the load %.1f MiB; the tree holds %.1f MiB in %zu nodes\n",
               loaded, static_cast<double>(tree.BytesHeld()) / 1048576.0, tree.NodesMade());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--peak") return PeakMain(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  std::vector<TBenchFile> files;
  std::optional<TTempFolder> folder;
  try {
    folder.emplace("dravik-walk-bench");
    for (const std::uint32_t mb : {25u, 100u}) {
      const std::string label = std::to_string(mb) + "MB";
      std::fprintf(stderr, "Writing the %s test file...\n", label.c_str());
      files.push_back(WriteSceneFile(folder->Path(), label, mb * kSceneUnitsPerMB));
    }
    std::fprintf(stderr, "Writing the shared test file...\n");
    files.push_back(WriteSharedFile(folder->Path(), "shared"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Cannot write the test files: %s\n", e.what());
    return 1;
  }
  for (const auto& f : files)
    benchmark::RegisterBenchmark(("Walk/" + f.Label).c_str(), Walk, f, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(f.Label == "shared" ? 0.5 : 2.0);
  benchmark::RegisterBenchmark("WalkOnDemand/shared", Walk, files[2], true)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(0.5);

  TSummaryReporter reporter(::isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                    : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n%-7s %7s %10s %10s %9s %11s %11s %7s\n", "file", "MB", "nodes", "walk ms",
              "us/node", "bytes/node", "allocs/node", "budget");
  std::optional<double> perNode[2];
  for (std::size_t i = 0; i < files.size(); ++i) {
    const TBenchFile& f = files[i];
    const auto it = reporter.seconds.find("Walk/" + f.Label);
    const TWalkFigures& fig = gFigures[f.Label];
    if (it == reporter.seconds.end() || fig.Nodes == 0) continue;
    const double us = it->second * 1e6 / static_cast<double>(fig.Nodes);
    if (i < 2) perNode[i] = us;
    std::printf("%-7s %7.1f %10zu %10.1f %9.3f %11.1f %11.2f %7s\n", f.Label.c_str(),
                static_cast<double>(f.Size) / 1e6, fig.Nodes, it->second * 1e3, us,
                fig.BytesPerNode, fig.AllocationsPerNode, fig.BudgetHit ? "hit" : "-");
    if (i == 1) {
      std::printf("Target class-tree memory <= %.0f bytes a node, %s: %s (%.1f)\n",
                  kBytesPerNodeTarget, f.Label.c_str(),
                  MetOrMissed(fig.BytesPerNode <= kBytesPerNodeTarget), fig.BytesPerNode);
      std::printf("Target <= %.0f allocation a node, %s: %s (%.2f)\n", kAllocationsPerNodeTarget,
                  f.Label.c_str(), MetOrMissed(fig.AllocationsPerNode <= kAllocationsPerNodeTarget),
                  fig.AllocationsPerNode);
      std::printf("Target walk %.0fx faster than %.2f us a node, %s: %s (%.3f us)\n",
                  kSpeedupTarget, kEarlierMicrosPerNode, f.Label.c_str(),
                  MetOrMissed(us <= kEarlierMicrosPerNode / kSpeedupTarget), us);
    }
    if (f.Label == "shared") {
      // Every path walked at once is the old way; the window builds a repeat when it is opened.
      const auto onDemand = reporter.seconds.find("WalkOnDemand/shared");
      const TWalkFigures& shown = gFigures["OnDemand/shared"];
      if (onDemand != reporter.seconds.end())
        std::printf(
            "Target the shared file walks in well under a second, repeats built when "
            "opened: %s (%.1f ms, %zu nodes; every path at once %.0f ms)\n",
            MetOrMissed(onDemand->second < 0.5), onDemand->second * 1e3, shown.Nodes,
            it->second * 1e3);
    }
  }
  if (perNode[0] && perNode[1])
    std::printf("Linear: time a node at 100 MB / at 25 MB = %.2f (%s within 1.3)\n",
                *perNode[1] / *perNode[0], MetOrMissed(*perNode[1] / *perNode[0] <= 1.3));
  if (const auto peak = PeakOfLoadAndWalk(files[1].Path))
    std::printf("Target peak memory of load + tree of %s <= %.0f MiB: %s (%.0f MiB)\n",
                files[1].Label.c_str(), kPeakTargetMiB, MetOrMissed(*peak <= kPeakTargetMiB),
                *peak);
  benchmark::Shutdown();
  return 0;
}
