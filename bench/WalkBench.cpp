// The schema walk over scene files (BenchFiles.h) of about 25 and 100 MB and over the small file
// whose groups share sub-groups, in turns with its references in the same process:
//
// - the load of the same file, the step before every walk (the walk of the 100 MB file: at most
//   6x its load), and the file read into huge pages (the floor of a read) and into 4 KiB pages
//   (the plain read, whose fresh pages are of the walk's kind); no targets for those two;
// - the 25 MB file for the 100 MB one: the walk's time a node may grow by 30% at most (linear);
// - the shared file walked at once along every path, for the same file walked as the window walks
//   it (repeats built when opened): well under a second.
//
// Beside them the class tree's memory and heap allocations a node, counted during the walk, and
// the peak memory of a fresh process that loads the 100 MB file and builds its tree, against the
// file's size. The times are processor time, the kernel's share included (the page faults of a
// read or a load), which other work on the machine does not stretch; each is the median of the
// rounds, each ratio the median of the rounds' ratios. The reads, loads and walks are timed by the
// platform's benchmark library, in turns (BenchTurns.h).
//
//   walk_bench [--rounds N]
//   walk_bench --peak FILE    the measured process: loads FILE, builds the class tree of its root
//                             and prints its peak memory
#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "BenchFiles.h"
#include "BenchTurns.h"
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

// The 100 MB walk, x its load: the walk of 0.35 us a node made three times faster, beside a load
// of 70 to 95 ns a container, when the target was set.
constexpr double kLoadsTarget = 6.0;
constexpr double kLinearTarget = 1.3;
constexpr double kBytesPerNodeTarget = 80;
constexpr double kAllocationsPerNodeTarget = 1;
constexpr double kSharedTargetMs = 500;
constexpr double kPeakTargetMiB = 300;

std::unique_ptr<TZyp> LoadDocument(const std::string& path) {
  auto doc = std::make_unique<TZyp>();
  std::string caption;
  TUiLinks quiet;
  if (!doc->LoadZypFileName(path, Edition::Q3D, caption, false, quiet)) return nullptr;
  return doc;
}

// What one walk made.
struct TWalkCount {
  std::size_t Nodes = 0;
  double BytesPerNode = 0;
  double AllocationsPerNode = 0;
  bool BudgetHit = false;
  bool ReachedAll = false;
};

// `onDemand`: as the window walks, a container met again waits until it is opened.
TWalkCount Walk(TZyp& doc, const TBenchFile& f, bool onDemand) {
  TClassTree tree;
  const std::int64_t bytesBefore = gLiveBytes.load();
  const std::size_t allocationsBefore = gAllocations.load();
  TWalkVisits visits;
  TWalkOptions options;
  options.deferRepeats = onDemand;
  options.visits = &visits;
  BuildClassTree(doc, doc.Root, tree, options);
  TWalkCount count;
  count.Nodes = tree.NodesMade();
  const double nodes = static_cast<double>(std::max<std::size_t>(count.Nodes, 1));
  count.BytesPerNode = static_cast<double>(gLiveBytes.load() - bytesBefore) / nodes;
  count.AllocationsPerNode = static_cast<double>(gAllocations.load() - allocationsBefore) / nodes;
  count.BudgetHit = tree.BudgetReported;
  count.ReachedAll = visits.VisitedCount == static_cast<std::int32_t>(f.Containers);
  return count;
}

struct TFileTimes {
  std::vector<double> Plain, Huge, Load, Walk, OnDemand;
  TWalkCount Count, OnDemandCount;
};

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

int MeasureMain(int rounds) {
  BeginReport();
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
  const TBenchFile& large = files[1];
  const TBenchFile& shared = files[2];

  // Each file's reads, load and walks are measurements of the benchmark library, run once a round
  // file by file; the walks use the load's document, which is given back after them.
  TTurns turns("walk");
  struct TFileRun {
    std::size_t Plain = 0, Huge = 0, Load = 0, Walk = 0, OnDemand = 0;
    std::unique_ptr<TZyp> Doc;
  };
  std::vector<TFileTimes> times(files.size());
  std::vector<TFileRun> runs(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const TBenchFile& f = files[i];
    TFileTimes& t = times[i];
    TFileRun& run = runs[i];
    const bool onDemand = &f == &shared;
    run.Plain = turns.Add(f.Label + "_plain_read", [&f](benchmark::State& state) {
      std::unique_ptr<std::uint8_t[]> buffer;
      std::size_t size = 0;
      for (auto _ : state) {
        ReadPlain(f.Path, buffer, size);
        benchmark::DoNotOptimize(buffer.get());
      }
    });
    run.Huge = turns.Add(f.Label + "_huge_read", [&f](benchmark::State& state) {
      for (auto _ : state) benchmark::DoNotOptimize(ReadHuge(f.Path).data());
    });
    run.Load = turns.Add(f.Label + "_load", [&f, &run](benchmark::State& state) {
      for (auto _ : state) run.Doc = LoadDocument(f.Path);
      if (!run.Doc) state.SkipWithError("the file could not be loaded");
    });
    const auto walk = [&f, &t, &run, onDemand](bool repeatsOnDemand) {
      return [&f, &t, &run, onDemand, repeatsOnDemand](benchmark::State& state) {
        if (!run.Doc) {
          state.SkipWithError("there is no loaded document");
          return;
        }
        for (auto _ : state) {
          TWalkCount& count = repeatsOnDemand ? t.OnDemandCount : t.Count;
          count = Walk(*run.Doc, f, repeatsOnDemand);
        }
        // The last walk of the file gives its document back.
        if (repeatsOnDemand || !onDemand) {
          run.Doc.reset();
          ::malloc_trim(0);
        }
      };
    };
    run.Walk = turns.Add(f.Label + "_walk", walk(false));
    if (onDemand) run.OnDemand = turns.Add(f.Label + "_walk_on_demand", walk(true));
  }
  for (int round = 0; round < rounds; ++round)
    if (!turns.Round()) return 1;
  for (std::size_t i = 0; i < files.size(); ++i) {
    TFileTimes& t = times[i];
    const TFileRun& run = runs[i];
    t.Plain = turns.CpuMs(run.Plain);
    t.Huge = turns.CpuMs(run.Huge);
    t.Load = turns.CpuMs(run.Load);
    t.Walk = turns.CpuMs(run.Walk);
    if (&files[i] == &shared) t.OnDemand = turns.CpuMs(run.OnDemand);
  }

  std::printf("Medians of %d rounds in turns, processor time (ms):\n", rounds);
  std::printf("%-7s %7s %10s %8s %8s %8s %10s %9s %11s %11s %7s\n", "file", "MB", "nodes", "read",
              "huge", "load", "walk", "us/node", "bytes/node", "allocs/node", "budget");
  for (std::size_t i = 0; i < files.size(); ++i) {
    const TBenchFile& f = files[i];
    const TFileTimes& t = times[i];
    std::printf("%-7s %7.1f %10zu %8.1f %8.1f %8.1f %10.1f %9.3f %11.1f %11.2f %7s\n",
                f.Label.c_str(), static_cast<double>(f.Size) / 1e6, t.Count.Nodes, Median(t.Plain),
                Median(t.Huge), Median(t.Load), Median(t.Walk),
                Median(t.Walk) * 1e3 / static_cast<double>(t.Count.Nodes), t.Count.BytesPerNode,
                t.Count.AllocationsPerNode, t.Count.BudgetHit ? "hit" : "-");
  }

  const TFileTimes& l = times[1];
  const std::string label = large.Label;
  const std::string speedWhat =
      Text("walk <= %.0fx the load of the same file, %s", kLoadsTarget, label.c_str());
  if (!l.Count.ReachedAll) {
    ReportUnmeasured(speedWhat, "the walk did not reach every container");
  } else {
    ReportTarget(speedWhat, MedianRatio(l.Walk, l.Load) <= kLoadsTarget,
                 Text("%s, %.0f ms, %.3f us a node; %s the read into huge pages, %s the plain "
                      "read",
                      RatioText(l.Walk, l.Load).c_str(), Median(l.Walk),
                      Median(l.Walk) * 1e3 / static_cast<double>(l.Count.Nodes),
                      RatioText(l.Walk, l.Huge).c_str(), RatioText(l.Walk, l.Plain).c_str()));
  }
  // Each round's two walks met the same machine: the ratio of their times a node.
  std::vector<double> smallPerNode, largePerNode;
  for (double ms : times[0].Walk)
    smallPerNode.push_back(ms / static_cast<double>(times[0].Count.Nodes));
  for (double ms : l.Walk) largePerNode.push_back(ms / static_cast<double>(l.Count.Nodes));
  ReportTarget(Text("walk time a node at 100 MB <= %.1fx that at 25 MB (linear)", kLinearTarget),
               MedianRatio(largePerNode, smallPerNode) <= kLinearTarget,
               RatioText(largePerNode, smallPerNode));
  ReportTarget(
      Text("class-tree memory <= %.0f bytes a node, %s", kBytesPerNodeTarget, label.c_str()),
      l.Count.BytesPerNode <= kBytesPerNodeTarget,
      Text("%.1f bytes, counted", l.Count.BytesPerNode));
  ReportTarget(Text("<= %.0f heap allocation a node, %s", kAllocationsPerNodeTarget, label.c_str()),
               l.Count.AllocationsPerNode <= kAllocationsPerNodeTarget,
               Text("%.2f, counted", l.Count.AllocationsPerNode));
  const TFileTimes& s = times[2];
  ReportTarget(Text("the shared file walks in well under a second (%.1f s), repeats built when "
                    "opened",
                    kSharedTargetMs / 1e3),
               Median(s.OnDemand) < kSharedTargetMs,
               Text("%.1f ms, %zu nodes; every path at once %.0f ms; %s the read into huge pages",
                    Median(s.OnDemand), s.OnDemandCount.Nodes, Median(s.Walk),
                    RatioText(s.OnDemand, s.Huge).c_str()));

  // The peak of a fresh process, since this one holds the files it wrote.
  const std::string peakWhat =
      Text("peak memory of load + tree of %s <= %.0f MiB", label.c_str(), kPeakTargetMiB);
  if (const auto c =
          RunChild({SelfPath(), "--peak", large.Path}, (folder->Path() / "out").string())) {
    double mib = 0;
    if (std::sscanf(c->Output.c_str(), "peak %lf", &mib) == 1)
      ReportTarget(
          peakWhat, mib <= kPeakTargetMiB,
          Text("%.0f MiB, %.2fx the file", mib, mib * 1048576.0 / static_cast<double>(large.Size)));
    else ReportUnmeasured(peakWhat, "the process printed no peak");
  } else {
    ReportUnmeasured(peakWhat, "the process failed");
  }
  PrintTally();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--peak") return PeakMain(argv[2]);
  int rounds = 5;
  if (!ReadRounds(argc, argv, rounds, "walk_bench [--rounds N | --peak FILE]")) return 2;
  return MeasureMain(rounds);
}
