// Fuzz target of the FSB bank reader: reads the input as a bank of any version and checks that
// every sample it keeps lies inside the bank and plays as a block of its length.
//
// Seeds: small banks of each version built byte by byte (the program writes no banks), with
// basic headers, a name table and the three kinds of sample chunk.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzClassTree.h"
#include "FuzzTarget.h"
#include "document/Errors.h"
#include "sound/fsblib.h"

using namespace dravik;
using fuzz::PutU16;
using fuzz::PutU32;

// A sample header of a few bytes is a tree node and a sample object.
const fuzz::THeapBound fuzz::kHeapBound{256, std::size_t{1} << 20};

void fuzz::FuzzInput(std::span<const std::uint8_t> input) {
  const std::size_t size = input.size();
  TFSBFile reader;
  TClassTree& tree = RunClassTree();
  TUiLinks quiet;
  try {
    reader.LoadFromBuffer(std::vector<std::uint8_t>(input.begin(), input.end()), tree, quiet);
  } catch (const EFileError&) {
    // No bank: refused before anything was read.
    return;
  }
  DumpClassTree(tree);
  const TFSBChunks& chunks = reader.Chunks();
  for (std::size_t i = 0; i < chunks.Count(); ++i) {
    const TFSBData* sample = chunks.Items(i);
    if (!sample) continue;
    if (SampleBytes(sample->Block).size() != sample->Block.Length() ||
        sample->Block.Length() > size)
      Broken("a sample's bytes are not its length, or lie outside the bank");
    // Samples may all span the whole bank: making a few blocks is enough to check them.
    if (i < 4 && sample->Block.Make().size() != 4 + std::size_t{sample->Block.Length()})
      Broken("a sample's block is not 4 bytes longer than the sample");
  }
}

namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kData = {0xFF, 0xFB, 0x90, 0x64, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// The 80-byte sample header; versions 1, 2 and 3.0 store its first 64 bytes.
Bytes SampleHeader(const char* name, std::uint32_t length, std::size_t size = 80) {
  Bytes b;
  PutU16(b, static_cast<std::uint16_t>(size));
  for (const char* c = name; *c; ++c) b.push_back(static_cast<std::uint8_t>(*c));
  b.resize(32, 0);
  for (std::uint32_t v : {100u, length, 0u, 99u, 0x200u, 22050u}) PutU32(b, v);
  for (int v : {255, 128, 128, 2}) PutU16(b, static_cast<std::uint16_t>(v));
  b.resize(size, 0);
  return b;
}

// Versions 1 to 4: two samples of 8 bytes, the second with a basic header when `basic` is set.
Bytes OldBank(char version, bool basic, std::uint32_t format = 0) {
  static constexpr std::size_t kHeader[] = {0, 16, 16, 24, 48};
  const std::size_t full = version == '4' || format == 0x00030001 ? 80 : 64;
  Bytes headers = SampleHeader("first", 8, full);
  if (basic) {
    PutU32(headers, 100);
    PutU32(headers, 8);
  } else {
    const Bytes second = SampleHeader("second", 8, full);
    headers.insert(headers.end(), second.begin(), second.end());
  }
  Bytes b{'F', 'S', 'B', static_cast<std::uint8_t>(version)};
  PutU32(b, 2);
  PutU32(b, static_cast<std::uint32_t>(headers.size()));
  if (version == '3') {
    b.resize(16, 0);
    PutU32(b, format);
    PutU32(b, basic ? 2 : 0);
  } else if (version == '4') {
    b.resize(20, 0);
    PutU32(b, basic ? 2 : 0);
  }
  b.resize(kHeader[version - '0'], 0);
  b.insert(b.end(), headers.begin(), headers.end());
  b.insert(b.end(), kData.begin(), kData.end());
  return b;
}

std::uint32_t Chunk(std::uint32_t type, std::uint32_t size, bool more) {
  return (type << 24) | (size << 1) | (more ? 1u : 0u);
}

// Version 5: three samples 64 bytes apart, with chunks of channels, frequency and loop.
Bytes Fsb5Bank(bool names) {
  Bytes headers;
  PutU32(headers, 0x21);  // offset 0, stereo, chunks follow
  PutU32(headers, 100 << 2);
  PutU32(headers, Chunk(4, 4, true));
  PutU32(headers, 32000);
  PutU32(headers, Chunk(6, 8, false));
  PutU32(headers, 10);
  PutU32(headers, 90);
  PutU32(headers, (1u << 8) | 1);  // offset 64, a channel chunk
  PutU32(headers, 50 << 2);
  PutU32(headers, Chunk(2, 1, false));
  headers.push_back(6);
  PutU32(headers, 2u << 8);
  PutU32(headers, 20 << 2);
  Bytes table;
  if (names) {
    for (std::uint32_t at : {12u, 16u, 21u}) PutU32(table, at);
    for (const char* name : {"one", "two!", "three"}) fuzz::PutText(table, name);
  }
  Bytes b{'F', 'S', 'B', '5'};
  PutU32(b, 1);
  PutU32(b, 3);
  PutU32(b, static_cast<std::uint32_t>(headers.size()));
  PutU32(b, static_cast<std::uint32_t>(table.size()));
  b.resize(60, 0);
  b.insert(b.end(), headers.begin(), headers.end());
  b.insert(b.end(), table.begin(), table.end());
  for (int k = 0; k < 3; ++k) {
    b.insert(b.end(), kData.begin(), kData.end());
    b.resize(b.size() + 64 - kData.size(), static_cast<std::uint8_t>(k));
  }
  return b;
}

}  // namespace

std::vector<fuzz::TFuzzSeed> fuzz::FuzzSeeds() {
  return {{"v1.fsb", OldBank('1', false)}, {"v2.fsb", OldBank('2', false)},
          {"v3.fsb", OldBank('3', false)}, {"v31_basic.fsb", OldBank('3', true, 0x00030001)},
          {"v4.fsb", OldBank('4', false)}, {"v4_basic.fsb", OldBank('4', true)},
          {"v5.fsb", Fsb5Bank(false)},     {"v5_names.fsb", Fsb5Bank(true)}};
}
