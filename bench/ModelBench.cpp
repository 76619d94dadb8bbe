// The model exchange on large inputs, each size in turns with the small one it is weighed against:
// the strip builder over the faces of a shuffled grid of 4050 and 32768 faces, and the model-file
// reader over files of about 2 and 20 MB that hold nothing but empty group records, read as an
// import onto a small shape reads them. Each prints its time per face or per byte at both sizes and
// their ratio (both must grow linearly), and for the reader its time for the 20 MB file (at most
// 3 s) and the most heap it held beside the file, as a share of the file's size. Times are
// processor time; since the work only computes, each figure is the best round of each size.
// The files are made in memory: no file is read, so there is no read to weigh them against. Each
// size is timed by the platform's benchmark library, in turns with the other (BenchTurns.h).
//
//   model_bench [--rounds N]
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "BenchTurns.h"
#include "document/ByteWriter.h"
#include "models/Zyp3DFile.h"
#include "scene/ZypMeshLib.h"

// Every heap allocation is counted, so that the reader's peak can be told.
namespace {
std::atomic<std::int64_t> gLive{0};
std::atomic<std::int64_t> gPeak{0};
}  // namespace

void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  const std::int64_t live = gLive.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p))) +
                            static_cast<std::int64_t>(malloc_usable_size(p));
  std::int64_t peak = gPeak.load();
  while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
  }
  return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
  if (!p) return;
  gLive.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)));
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

using namespace dravik;
using namespace dravik::bench;

namespace {

constexpr double kLinearTarget = 2.0;  // time a unit at the large size / at the small one
constexpr double kReadSecondsTarget = 3.0;
constexpr double kHeapShareTarget = 3.0;  // the file itself is the fourth share
constexpr std::size_t kShapeLabels = 11;  // a textured shape's container tree

AFace ShuffledGrid(int n) {
  AFace faces;
  const auto at = [n](int x, int y) { return static_cast<std::uint16_t>(y * (n + 1) + x); };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      faces.push_back({at(x, y), at(x + 1, y), at(x, y + 1), 0});
      faces.push_back({at(x, y + 1), at(x + 1, y), at(x + 1, y + 1), 0});
    }
  std::shuffle(faces.begin(), faces.end(), std::mt19937(5));
  return faces;
}

// One build over a copy of `faces`, the copy made before the timed loop.
std::function<void(benchmark::State&)> StripBuild(const AFace& faces) {
  return [&faces](benchmark::State& state) {
    AFace work = faces;
    IFace strip;
    for (auto _ : state) {
      strip = FacesToStrip(work);
      benchmark::DoNotOptimize(strip.data());
    }
    if (strip.empty()) state.SkipWithError("the strip builder made no strip");
  };
}

// The time a face of each build.
std::vector<double> SecondsAFace(const std::vector<double>& cpuMs, std::size_t faces) {
  std::vector<double> seconds;
  for (const double ms : cpuMs) seconds.push_back(ms / 1e3 / static_cast<double>(faces));
  return seconds;
}

// An interior node of groups, each of 4000 empty groups: seven bytes a record.
std::vector<std::uint8_t> ManyGroups(std::uint16_t blocks) {
  std::vector<std::uint8_t> file;
  ByteWriter w(file);
  w.Bytes(kZyp3DMagic, 4).Bytes("IN\0r\0\0", 6).U16(blocks);
  for (std::uint16_t b = 0; b < blocks; ++b) {
    w.Bytes("GO\0\0\0", 5).U16(4000);
    for (int g = 0; g < 4000; ++g) w.Bytes("GO\0\0\0", 5).U16(0);
  }
  return file;
}

// One read of `file`; the most heap it held, as a share of the file's size, goes to `heapShares`.
std::function<void(benchmark::State&)> ReadManyGroups(const std::vector<std::uint8_t>& file,
                                                      std::vector<double>& heapShares) {
  return [&file, &heapShares](benchmark::State& state) {
    std::optional<TZyp3DModel> model;
    const std::int64_t before = gLive.load();
    gPeak.store(before);
    for (auto _ : state) {
      model.emplace(LoadZyp3D(file, nullptr, kShapeLabels));
      benchmark::DoNotOptimize(*model);
    }
    heapShares.push_back(static_cast<double>(gPeak.load() - before) /
                         static_cast<double>(file.size()));
    if (!model->Ok() || !model->Cut) state.SkipWithError("the model file was not read as made");
  };
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 9;
  if (!ReadRounds(argc, argv, rounds, "model_bench [--rounds N]")) return 2;
  BeginReport();
  const AFace smallGrid = ShuffledGrid(45), largeGrid = ShuffledGrid(128);
  TTurns strips("strip");
  const std::size_t smallRun = strips.Add("small", StripBuild(smallGrid));
  const std::size_t largeRun = strips.Add("large", StripBuild(largeGrid));
  for (int round = 0; round < rounds; ++round)
    if (!strips.Round()) return 1;
  const std::vector<double> smallStrip = SecondsAFace(strips.CpuMs(smallRun), smallGrid.size());
  const std::vector<double> largeStrip = SecondsAFace(strips.CpuMs(largeRun), largeGrid.size());
  std::printf(
      "Strip builder, processor time, best of %d rounds in turns: %.3f us a face at %zu "
      "faces, %.3f us at %zu\n",
      rounds, Lowest(smallStrip) * 1e6, smallGrid.size(), Lowest(largeStrip) * 1e6,
      largeGrid.size());
  ReportTarget(Text("strip time a face at %zu faces <= %.1fx that at %zu (linear)",
                    largeGrid.size(), kLinearTarget, smallGrid.size()),
               Lowest(largeStrip) / Lowest(smallStrip) <= kLinearTarget,
               BestRatioText(largeStrip, smallStrip));

  const std::vector<std::uint8_t> two = ManyGroups(70), twenty = ManyGroups(700);
  std::vector<double> twoHeap, heapShares;
  TTurns reads("model_file");
  const std::size_t twoRun = reads.Add("2MB", ReadManyGroups(two, twoHeap));
  const std::size_t twentyRun = reads.Add("20MB", ReadManyGroups(twenty, heapShares));
  for (int round = 0; round < std::max(1, rounds / 3); ++round)
    if (!reads.Round()) return 1;
  std::vector<double> twoPerByte, twentyPerByte, twentySeconds;
  for (const double ms : reads.CpuMs(twoRun))
    twoPerByte.push_back(ms / 1e3 / static_cast<double>(two.size()));
  for (const double ms : reads.CpuMs(twentyRun)) {
    twentyPerByte.push_back(ms / 1e3 / static_cast<double>(twenty.size()));
    twentySeconds.push_back(ms / 1e3);
  }
  std::printf(
      "Model file of empty groups, processor time, best of %zu rounds in turns: %.1f MB "
      "in %.3f s, %.1f MB in %.3f s\n",
      twoPerByte.size(), static_cast<double>(two.size()) / 1e6,
      Lowest(twoPerByte) * static_cast<double>(two.size()),
      static_cast<double>(twenty.size()) / 1e6, Lowest(twentySeconds));
  ReportTarget(Text("read time a byte at 20 MB <= %.1fx that at 2 MB (linear)", kLinearTarget),
               Lowest(twentyPerByte) / Lowest(twoPerByte) <= kLinearTarget,
               BestRatioText(twentyPerByte, twoPerByte));
  ReportTarget(Text("the 20 MB file read in <= %.0f s", kReadSecondsTarget),
               Lowest(twentySeconds) <= kReadSecondsTarget, Text("%.2f s", Lowest(twentySeconds)));
  ReportTarget(Text("heap while reading <= %.0fx the file (the file is the 4th)", kHeapShareTarget),
               Highest(heapShares) <= kHeapShareTarget,
               Text("%.3fx, the most of the rounds", Highest(heapShares)));
  PrintTally();
  return 0;
}
