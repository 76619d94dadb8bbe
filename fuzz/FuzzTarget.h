// What every fuzz target brings: the input it runs (FuzzInput), the heap an input may take, and
// the seeds it starts from, made by the program's own writers or built byte by byte where the
// program writes no such file. FuzzEntry.cpp turns these into the libFuzzer entry point; `make
// fuzz` links that with libFuzzer, every other build with the replay driver (FuzzReplay.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace dravik::fuzz {

struct TFuzzSeed {
  std::string Name;  // a file name, no folder
  std::vector<std::uint8_t> Bytes;
};

// The most an input may grow the heap by while it runs: PerInputByte for every byte of the input
// and Fixed besides. The process's memory limit alone only catches an input that is large as
// well as costly; this catches the reader whose memory grows far faster than its input already at
// a few kilobytes.
struct THeapBound {
  std::size_t PerInputByte;
  std::size_t Fixed;
};

// Defined by each target.
void FuzzInput(std::span<const std::uint8_t> input);
extern const THeapBound kHeapBound;
std::vector<TFuzzSeed> FuzzSeeds();

// A broken promise of the code under test: reported and turned into a crash the fuzzer keeps.
[[noreturn]] inline void Broken(const char* what) {
  std::fprintf(stderr, "fuzz target: %s\n", what);
  std::abort();
}

// A hash of the input, to pick a few of the many things an input may hold the same way each time
// it is run.
inline std::uint64_t InputHash(std::span<const std::uint8_t> input) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::uint8_t b : input) h = (h ^ b) * 0x100000001b3ull;
  return h;
}

inline void PutU16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void PutU32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutText(std::vector<std::uint8_t>& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}

}  // namespace dravik::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
