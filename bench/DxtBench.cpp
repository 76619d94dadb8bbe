// Decoding a 2048 x 2048 DXT5 image: the preview's decoder and block writer, in turns with an
// independent decoder (libsquish, one block at a time, the pixels copied into place) doing the same
// work on one thread, its reference. Target: no slower than libsquish. The work only computes,
// which other work on the machine can only slow down: each time is the best round of its decoder.
// The image is made in memory: no file is read, so there is no read to weigh it against. Both
// decoders are timed by the platform's benchmark library, in turns (BenchTurns.h).
//
//   dxt_bench [--rounds N]
#include <squish.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BenchTurns.h"
#include "exchange/ImagePreview.h"

using namespace dravik::bench;

namespace {

constexpr int kSize = 2048;
constexpr double kTarget = 1.0;  // x libsquish

std::vector<std::uint8_t> RandomBlocks() {
  std::vector<std::uint8_t> b(
      static_cast<std::size_t>(dravik::DxtImageBytes(dravik::TDxtFormat::Dxt5, kSize, kSize)));
  std::mt19937 random(5);
  for (auto& v : b) v = static_cast<std::uint8_t>(random());
  return b;
}

void DecodeOurs(const std::vector<std::uint8_t>& blocks, dravik::TPixelBuffer& picture) {
  dravik::TBlitTarget target{&picture, false, 0};
  dravik::DxtDecodeImage(blocks, dravik::TDxtFormat::Dxt5, kSize, kSize,
                         [&](const dravik::TDxtBlockPixels& pixels, int x, int y) {
                           dravik::BlitBlock(target, pixels, x, y);
                         });
}

void DecodeSquish(const std::vector<std::uint8_t>& blocks, std::vector<std::uint8_t>& rgba) {
  const std::uint8_t* block = blocks.data();
  std::uint8_t pixels[64];
  for (int y = 0; y < kSize; y += 4)
    for (int x = 0; x < kSize; x += 4, block += 16) {
      squish::Decompress(pixels, block, squish::kDxt5);
      for (int i = 0; i < 4; ++i)
        std::memcpy(&rgba[(static_cast<std::size_t>(y + i) * kSize + x) * 4], pixels + 16 * i, 16);
    }
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 15;
  if (!ReadRounds(argc, argv, rounds, "dxt_bench [--rounds N]")) return 2;
  BeginReport();
  const std::vector<std::uint8_t> blocks = RandomBlocks();
  dravik::TPixelBuffer picture(kSize, kSize, 32);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSize) * kSize * 4);
  // Once each first, so that neither pays for the first touch of its output.
  DecodeOurs(blocks, picture);
  DecodeSquish(blocks, rgba);
  TTurns turns("dxt5");
  // The pictures are used after each decode, so that no part of either decoder can be left out.
  const std::size_t oursRun = turns.Add("ours", [&](benchmark::State& state) {
    for (auto _ : state) {
      DecodeOurs(blocks, picture);
      benchmark::DoNotOptimize(picture);
      benchmark::ClobberMemory();
    }
  });
  const std::size_t squishRun = turns.Add("libsquish", [&](benchmark::State& state) {
    for (auto _ : state) {
      DecodeSquish(blocks, rgba);
      benchmark::DoNotOptimize(rgba.data());
      benchmark::ClobberMemory();
    }
  });
  for (int round = 0; round < rounds; ++round)
    if (!turns.Round()) return 1;
  const std::vector<double>& ours = turns.Ms(oursRun);
  const std::vector<double>& squish = turns.Ms(squishRun);
  std::printf("DXT5 %dx%d, best of %d rounds in turns: ours %.1f ms, libsquish %.1f ms\n", kSize,
              kSize, rounds, Lowest(ours), Lowest(squish));
  ReportTarget(Text("decode no slower than libsquish (<= %.1fx)", kTarget),
               Lowest(ours) / Lowest(squish) <= kTarget, BestRatioText(ours, squish));
  PrintTally();
  return 0;
}
