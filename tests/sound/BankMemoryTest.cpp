// Banks whose samples all name the same bytes: what the samples hold stays about the size of the
// bank, however many samples there are.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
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
Bytes OverlappingFsb5() {
  Bytes b{'F', 'S', 'B', '5'};
  PutU32(b, 1);
  PutU32(b, kSamples);
  PutU32(b, kSamples * 8);  // sample headers
  PutU32(b, 0);             // no name table
  b.resize(60, 0);
  for (std::uint32_t i = 0; i < kSamples; ++i) {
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
      ASSERT_TRUE(reader.LoadFromBuffers({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, c.file,
                                         "bank", tree, links));
      held = HeldBytes(reader.Samples(), withBytes);
      EXPECT_EQ(reader.Samples().Items(kSamples - 1)->Block.Length(), c.sampleLength);
    }
    EXPECT_TRUE(links.messages.empty());
    EXPECT_EQ(withBytes, c.samples);
    EXPECT_LE(held, c.file.size() + kSlack);
  }
}

}  // namespace
}  // namespace dravik
