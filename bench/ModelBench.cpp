// The model exchange on large inputs: the strip builder over the faces of a shuffled grid of 4050
// and 32768 faces, and the model-file reader over files of about 2 and 20 MB that hold nothing but
// empty group records, read as an import onto a small shape reads them. Each prints its time per
// face or per byte at both sizes, their ratio (both must grow linearly) and, for the reader, the
// most heap it held beside the file, as a share of the file's size.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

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

namespace {

constexpr double kLinearTarget = 2.0;  // time a unit at the large size / at the small one
constexpr double kReadSecondsTarget = 3.0;
constexpr double kHeapShareTarget = 3.0;  // the file itself is the fourth share
constexpr std::size_t kShapeLabels = 11;  // a textured shape's container tree

double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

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

// The best time a face of nine builds.
double StripSecondsAFace(int n) {
  const AFace faces = ShuffledGrid(n);
  double best = 1e9;
  for (int round = 0; round < 9; ++round) {
    AFace work = faces;
    const auto start = std::chrono::steady_clock::now();
    const IFace strip = FacesToStrip(work);
    best = std::min(best, Seconds(start));
    if (strip.empty()) std::abort();
  }
  return best / static_cast<double>(faces.size());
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

struct TRead {
  double Seconds = 0;
  double HeapShare = 0;  // the most heap held while reading, as a share of the file's size
  std::size_t Bytes = 0;
};

TRead ReadManyGroups(std::uint16_t blocks) {
  const std::vector<std::uint8_t> file = ManyGroups(blocks);
  const std::int64_t before = gLive.load();
  gPeak.store(before);
  const auto start = std::chrono::steady_clock::now();
  const TZyp3DModel model = LoadZyp3D(file, nullptr, kShapeLabels);
  TRead r;
  r.Seconds = Seconds(start);
  r.HeapShare = static_cast<double>(gPeak.load() - before) / static_cast<double>(file.size());
  r.Bytes = file.size();
  if (!model.Ok() || !model.Cut) std::abort();
  return r;
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

int main() {
  const double small = StripSecondsAFace(45), large = StripSecondsAFace(128);
  std::printf("Strip builder: %.3f us a face at 4050 faces, %.3f us at 32768\n", small * 1e6,
              large * 1e6);
  const double stripRatio = large / small;
  std::printf("Linear: strip time a face at 32768 / at 4050 = %.2f (%s within %.1f)\n", stripRatio,
              Verdict(stripRatio <= kLinearTarget), kLinearTarget);

  const TRead two = ReadManyGroups(70), twenty = ReadManyGroups(700);
  std::printf("Model file of empty groups: %.1f MB in %.3f s, %.1f MB in %.3f s\n",
              static_cast<double>(two.Bytes) / 1e6, two.Seconds,
              static_cast<double>(twenty.Bytes) / 1e6, twenty.Seconds);
  const double readRatio = (twenty.Seconds / static_cast<double>(twenty.Bytes)) /
                           (two.Seconds / static_cast<double>(two.Bytes));
  std::printf("Linear: read time a byte at 20 MB / at 2 MB = %.2f (%s within %.1f)\n", readRatio,
              Verdict(readRatio <= kLinearTarget), kLinearTarget);
  std::printf("Target the 20 MB file read in <= %.0f s: %s (%.2f s)\n", kReadSecondsTarget,
              Verdict(twenty.Seconds <= kReadSecondsTarget), twenty.Seconds);
  std::printf("Target heap while reading <= %.0fx the file (the file is the 4th): %s (%.3fx)\n",
              kHeapShareTarget, Verdict(twenty.HeapShare <= kHeapShareTarget), twenty.HeapShare);
  return 0;
}
