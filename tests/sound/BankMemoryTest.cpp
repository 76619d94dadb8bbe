// What a bank costs: samples that all name the same bytes hold about the size of the bank however
// many they are, and a tree keeps one small node per row shown, its fields made when asked for.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sound/fsblib.h"
#include "sound/soblib.h"
#include "support/FakeUiLinks.h"
#include "support/ZypFileBuilder.h"

namespace dravik {
namespace {

using test::Bytes;
using test::FakeUiLinks;
using test::PutU32;

constexpr std::uint32_t kSamples = 600;
constexpr std::size_t kData = 32 * 1024;

Bytes Pattern(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return b;
}

// Every sample's header word is 0: its data start at the first byte of the data and, as the next
// sample's word is 0 too, run to the end of the file.
Bytes OverlappingFsb5(std::uint32_t samples = kSamples) {
  Bytes b{'F', 'S', 'B', '5'};
  PutU32(b, 1);
  PutU32(b, samples);
  PutU32(b, samples * 8);  // sample headers
  PutU32(b, 0);            // no name table
  b.resize(60, 0);
  for (std::uint32_t i = 0; i < samples; ++i) {
    PutU32(b, 0);
    PutU32(b, 100 << 2);
  }
  const Bytes data = Pattern(kData);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// A bank of kSamples entries of `size` bytes, all from offset 0 of the data.
Bytes OverlappingSab(std::uint8_t mode, std::uint32_t blockSize, std::uint32_t size) {
  Bytes b(4, 0);
  b.push_back(mode);
  b.resize(8, 0);
  PutU32(b, kSamples);
  PutU32(b, blockSize);
  b.resize(24, 0);
  for (std::uint32_t i = 0; i < kSamples; ++i)
    for (std::uint32_t v : {1u, 1u, 22050u, size, 0u, 0u, 0u}) PutU32(b, v);
  const Bytes data = Pattern(kData);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// The bytes the samples keep alive: every buffer they share, counted once.
template <typename T>
std::size_t HeldBytes(const TSampleList<T>& samples, std::size_t& withBytes) {
  std::set<const std::vector<std::uint8_t>*> buffers;
  std::size_t held = 0;
  withBytes = 0;
  for (std::size_t i = 0; i < samples.Count(); ++i) {
    const T* sample = samples.Items(i);
    if (!sample || sample->Block.Empty()) continue;
    ++withBytes;
    if (buffers.insert(sample->Block.Buffer().get()).second) held += sample->Block.Buffer()->size();
  }
  return held;
}

TEST(BankMemory, OverlappingSamplesShareTheBanksBytes) {
  FakeUiLinks links;
  // Interleaved entries as long as the bank allows.
  const std::uint32_t longest = static_cast<std::uint32_t>(24 + 28 * kSamples + kData);
  struct Case {
    const char* label;
    Bytes file;
    bool fsb;
    std::uint32_t sampleLength;
    std::size_t samples;
  };
  const Case cases[] = {
      {"fsb5", OverlappingFsb5(), true, kData, kSamples},
      {"sab_plain", OverlappingSab(0, 0, kData), false, kData, kSamples},
      {"sab_interleaved", OverlappingSab(6, 64, longest), false, longest, kSamples + 1},
  };
  // The bank itself, and a little for the rounding of the last channel block.
  constexpr std::size_t kSlack = 1024;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TClassTree tree;
    std::size_t held = 0, withBytes = 0;
    if (c.fsb) {
      TFSBFile reader;
      ASSERT_TRUE(reader.LoadFromBuffer(c.file, tree, links));
      held = HeldBytes(reader.Chunks(), withBytes);
      EXPECT_EQ(reader.Chunks().Items(kSamples - 1)->Block.Length(), c.sampleLength);
      EXPECT_EQ(SampleBytes(reader.Chunks().Items(0)->Block).size(), c.sampleLength);
    } else {
      TSOBFile reader;
      ASSERT_TRUE(
          reader.LoadFromBuffers({.Collection = Bytes(16, 0), .Bank = c.file}, tree, links));
      held = HeldBytes(reader.Samples(), withBytes);
      EXPECT_EQ(reader.Samples().Items(kSamples - 1)->Block.Length(), c.sampleLength);
    }
    EXPECT_TRUE(links.messages.empty());
    EXPECT_EQ(withBytes, c.samples);
    EXPECT_LE(held, c.file.size() + kSlack);
  }
}

// A collection of sound items, `entries` each, whose entries name the bank's samples in turn.
Bytes Collection(std::uint32_t objects, std::uint32_t entries) {
  Bytes b(8, 0);
  PutU32(b, objects);
  b.resize(16, 0);
  for (std::uint32_t i = 0; i < objects; ++i) {
    b.push_back(0);
    b.resize(b.size() + 3, 0);
    PutU32(b, 0xFFFFFFFF);
    b.resize(b.size() + 24, 0);
    PutU32(b, entries);
    b.resize(b.size() + 8, 0);
    for (std::uint32_t e = 0; e < entries; ++e) {
      PutU32(b, 0);
      PutU32(b, 0);
      PutU32(b, (i * entries + e) % kSamples);
      b.resize(b.size() + 16, 0);
    }
  }
  for (std::uint32_t i = 0; i < objects; ++i) {
    PutU32(b, 0);
    PutU32(b, 1);
    b.push_back('a');
  }
  return b;
}

// Loads a bank into a tree; the reader stays for the samples list.
struct LoadedBank {
  TFSBFile fsb;
  TSOBFile sob;
  TClassTree tree;
  bool Load(bool isFsb, const Bytes& file, const Bytes& collection = {}) {
    return isFsb ? fsb.LoadFromBuffer(file, tree, test::QuietLinks())
                 : sob.LoadFromBuffers({.Collection = collection, .Bank = file}, tree,
                                       test::QuietLinks());
  }
};

// The nodes a tree holds now, below its root.
std::size_t NodesHeld(const TClassNode& node) {
  std::size_t n = 0;
  for (const TNodeRef& child : node.BuiltChildren()) n += 1 + NodesHeld(*child);
  return n;
}

// A bank of many samples keeps a node per row the tree shows and little besides: the fields of a
// sample are nodes only once its node is opened, and writing the tree gives them back.
TEST(BankMemory, ATreeKeepsANodePerRowAndMakesFieldsWhenAsked) {
  constexpr std::uint32_t kMany = 20000;
  struct Case {
    const char* label;
    bool fsb;
    Bytes file, collection;
    std::size_t rows;    // nodes shown before anything is opened
    std::size_t fields;  // of the first row that has some
  };
  const Case cases[] = {
      {"fsb5", true, OverlappingFsb5(kMany), {}, kMany, 5},
      {"sob", false, OverlappingSab(0, 0, 64), Collection(kMany / 8, 8), 1 + kMany / 8 + kMany, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LoadedBank l;
    ASSERT_TRUE(l.Load(c.fsb, c.file, c.collection));
    EXPECT_EQ(NodesHeld(l.tree.Root), c.rows);
    // The nodes' blocks, and texts of a few bytes a row; a node of its own per field would hold
    // several times as much.
    EXPECT_LE(l.tree.BytesHeld(), 100 * c.rows);

    const std::size_t bytes = l.tree.BytesHeld();
    std::ostringstream written;
    DumpExpandedTree(l.tree, written);
    EXPECT_EQ(NodesHeld(l.tree.Root), c.rows);
    EXPECT_EQ(l.tree.BytesHeld(), bytes);

    TClassNode* first = &*l.tree.Root.Children().front();
    while (!first->IsDeferred()) first = &*first->Children().front();
    EXPECT_EQ(first->Children().size(), c.fields);
    EXPECT_EQ(NodesHeld(l.tree.Root), c.rows + c.fields);
    // What the tree shows, opened whole.
    EXPECT_EQ(written.str(), DumpClassTree(l.tree));
  }
}

}  // namespace
}  // namespace dravik
