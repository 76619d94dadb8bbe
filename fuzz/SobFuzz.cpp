// Fuzz target of the SOB collection reader with its SAB bank. The input holds both files: a u32
// with the collection's length, the collection, then the bank. Checks that every sample the reader
// keeps stays within its length and plays as a block of that length.
//
// Seeds: collections with an object of every kind and names, over a plain and an interleaved bank,
// built byte by byte (the program writes no collections).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzClassTree.h"
#include "FuzzTarget.h"
#include "document/Errors.h"
#include "sound/soblib.h"

using namespace dravik;
using fuzz::PutU32;

// An object entry of a few bytes is a tree node and a sample object.
const fuzz::THeapBound fuzz::kHeapBound{256, std::size_t{1} << 20};

void fuzz::FuzzInput(std::span<const std::uint8_t> input) {
  const std::uint8_t* data = input.data();
  const std::size_t size = input.size();
  if (size < 4) return;
  std::uint32_t split = 0;
  for (int i = 0; i < 4; ++i) split |= std::uint32_t{data[i]} << (8 * i);
  const std::size_t collectionSize = std::min<std::size_t>(split, size - 4);
  const std::uint8_t* bank = data + 4 + collectionSize;
  const std::size_t bankSize = size - 4 - collectionSize;

  TSOBFile reader;
  TClassTree& tree = RunClassTree();
  TUiLinks quiet;
  try {
    reader.LoadFromBuffers({.Collection = std::vector<std::uint8_t>(data + 4, bank),
                            .Bank = std::vector<std::uint8_t>(bank, bank + bankSize),
                            .Label = "fuzz"},
                           tree, quiet);
  } catch (const EFileError&) {
    // Files that cannot be read at all: refused before anything was read.
    return;
  }
  DumpClassTree(tree);
  const TSOBChunks& samples = reader.Samples();
  for (std::size_t i = 0; i < samples.Count(); ++i) {
    const TSOBData* sample = samples.Items(i);
    if (!sample) continue;
    if (sample->Block.Empty() || SampleBytes(sample->Block).size() > sample->Block.Length() ||
        sample->Block.Length() > bankSize || sample->Block.Length() != sample->Entry.size)
      Broken("a sample's bytes are not those of its bank entry");
    if (i < 4 && sample->Block.Make().size() != 4 + std::size_t{sample->Block.Length()})
      Broken("a sample's block is not 4 bytes longer than the sample");
  }
}

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Bank(std::uint8_t mode, std::uint32_t blockSize, std::uint32_t entries) {
  Bytes b(4, 0);
  b.push_back(mode);
  b.resize(8, 0);
  PutU32(b, entries);
  PutU32(b, blockSize);
  b.resize(24, 0);
  for (std::uint32_t i = 0; i < entries; ++i)
    for (std::uint32_t v : {1u, 1 + i % 2, 22050u, 40 + 8 * i, 0u, 10u, 16 * i}) PutU32(b, v);
  for (std::uint32_t i = 0; i < 160; ++i) b.push_back(static_cast<std::uint8_t>(i));
  return b;
}

void PutObject(Bytes& b, std::uint8_t type, std::uint32_t entries) {
  b.push_back(type);
  b.resize(b.size() + 3, 0);
  PutU32(b, 0xFFFFFFFF);
  b.resize(b.size() + 24, 0);
  PutU32(b, entries);
  b.resize(b.size() + 8, 0);
  if (type & 1) b.resize(b.size() + 64, 0);
  if (type == 65) b.resize(b.size() + 32, 0);
  for (std::uint32_t e = 0; e < entries; ++e) {
    if (type == 8 || type == 9) {
      for (std::uint32_t v : {0u, 1u, 2u, 0x3FC00000u}) PutU32(b, v);
    } else if (type == 32 || type == 65) {
      for (std::uint32_t v : {0u, e, 0u, 0u}) PutU32(b, v);
    } else {
      for (std::uint32_t v : {0u, 0u, e, 0u, 0u, 0u, 0u}) PutU32(b, v);
    }
  }
}

Bytes Collection() {
  const std::uint8_t types[] = {0, 1, 5, 8, 32, 65, 7};
  Bytes b(8, 0);
  PutU32(b, sizeof(types));
  b.resize(16, 0);
  for (std::uint8_t type : types) PutObject(b, type, type == 7 ? 0 : 2);
  for (std::uint8_t type : types) {
    PutU32(b, 0);
    const Bytes name = {'s', static_cast<std::uint8_t>('0' + type % 10), 0};
    PutU32(b, static_cast<std::uint32_t>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
  }
  return b;
}

Bytes Input(const Bytes& collection, const Bytes& bank) {
  Bytes b;
  PutU32(b, static_cast<std::uint32_t>(collection.size()));
  b.insert(b.end(), collection.begin(), collection.end());
  b.insert(b.end(), bank.begin(), bank.end());
  return b;
}

}  // namespace

std::vector<fuzz::TFuzzSeed> fuzz::FuzzSeeds() {
  return {{"plain.sobsab", Input(Collection(), Bank(0, 0, 3))},
          {"interleaved.sobsab", Input(Collection(), Bank(6, 16, 3))}};
}
