// Decoding a 2048 x 2048 DXT5 image: the preview's decoder and block writer, and an independent
// decoder (libsquish, one block at a time, the pixels copied into place) doing the same work on
// one thread. Prints both timings and their ratio.
#include <benchmark/benchmark.h>
#include <squish.h>

#include <cstring>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "exchange/ImagePreview.h"

namespace {

constexpr int kSize = 2048;

const std::vector<std::uint8_t>& Blocks() {
  static const std::vector<std::uint8_t> blocks = [] {
    std::vector<std::uint8_t> b(
        static_cast<std::size_t>(dravik::DxtImageBytes(dravik::TDxtFormat::Dxt5, kSize, kSize)));
    std::mt19937 random(5);
    for (auto& v : b) v = static_cast<std::uint8_t>(random());
    return b;
  }();
  return blocks;
}

void BM_DxtDecodeImage(benchmark::State& state) {
  dravik::TPixelBuffer picture(kSize, kSize, 32);
  dravik::TBlitTarget target{&picture, false, 0};
  for (auto _ : state) {
    dravik::DxtDecodeImage(Blocks(), dravik::TDxtFormat::Dxt5, kSize, kSize,
                           [&](const dravik::TDxtBlockPixels& pixels, int x, int y) {
                             dravik::BlitBlock(target, pixels, x, y);
                           });
    benchmark::DoNotOptimize(picture.Pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Blocks().size()));
}
BENCHMARK(BM_DxtDecodeImage)->Unit(benchmark::kMillisecond);

void BM_SquishDecompress(benchmark::State& state) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSize) * kSize * 4);
  const std::uint8_t* blocks = Blocks().data();
  for (auto _ : state) {
    const std::uint8_t* block = blocks;
    std::uint8_t pixels[64];
    for (int y = 0; y < kSize; y += 4)
      for (int x = 0; x < kSize; x += 4, block += 16) {
        squish::Decompress(pixels, block, squish::kDxt5);
        for (int i = 0; i < 4; ++i)
          std::memcpy(&rgba[(static_cast<std::size_t>(y + i) * kSize + x) * 4], pixels + 16 * i,
                      16);
      }
    benchmark::DoNotOptimize(rgba.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Blocks().size()));
}
BENCHMARK(BM_SquishDecompress)->Unit(benchmark::kMillisecond);

// Keeps the time per iteration of every run, for the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> perIteration;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.iterations > 0)
        perIteration[run.benchmark_name()] =
            run.GetAdjustedRealTime();  // in the run's unit, the same for both
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto ours = reporter.perIteration.find("BM_DxtDecodeImage");
  const auto theirs = reporter.perIteration.find("BM_SquishDecompress");
  if (ours != reporter.perIteration.end() && theirs != reporter.perIteration.end() &&
      theirs->second > 0) {
    const double ratio = ours->second / theirs->second;
    std::cout << "DXT5 " << kSize << "x" << kSize << ": ours / libsquish = " << ratio << "\n"
              << "Target decode no slower than libsquish (<= 1.0x): "
              << dravik::bench::MetOrMissed(ratio <= 1.0) << " (" << ratio << "x)\n";
  }
  benchmark::Shutdown();
  return 0;
}
