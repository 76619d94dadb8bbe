// SOB sound collections with their SAB banks, built byte by byte: objects of every type, plain and
// interleaved banks, names, the bank beside the collection, and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "document/Errors.h"
#include "document/Format.h"
#include "sound/soblib.h"
#include "support/FakeUiLinks.h"
#include "support/TempDir.h"
#include "support/ZypFileBuilder.h"

namespace dravik {
namespace {

using test::Bytes;
using test::FakeUiLinks;
using test::PutF32;
using test::PutText;
using test::PutU32;

// Filler for fields the reader skips. PutU32(b, 0xEEEEEEEE) below serves the same purpose for
// 32-bit filler fields.
constexpr std::uint8_t kJunk = 0xEE;  // bytes the reader passes over
void PutJunk(Bytes& b, std::size_t n) { b.insert(b.end(), n, kJunk); }

// ---- Banks --------------------------------------------------------------------------------------

struct SabEntry {
  // Seven 32-bit fields in this order make one 28-byte bank entry. In a plain bank, offset counts
  // from the start of the data after the entries: PlainBank's entry 2 has offset 4 and reads 0x14
  // onward.
  std::uint32_t present, channels, sampleRate, size, loopStart, loopEnd, offset;
};

// The bank has a 24-byte header, with the mode byte at offset 4, the entry count at 8 and the
// block size at 12. The entries follow from offset 24, then the data, so with PlainBank's three
// entries the data starts at 24 + 3 * 28 = 108.
Bytes SabBank(std::uint8_t mode, std::uint32_t blockSize, const std::vector<SabEntry>& entries,
              const Bytes& data) {
  Bytes b;
  PutJunk(b, 4);
  b.push_back(mode);
  PutJunk(b, 3);
  PutU32(b, static_cast<std::uint32_t>(entries.size()));
  PutU32(b, blockSize);
  PutJunk(b, 8);
  for (const auto& e : entries)
    for (std::uint32_t v :
         {e.present, e.channels, e.sampleRate, e.size, e.loopStart, e.loopEnd, e.offset})
      PutU32(b, v);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// Ten distinct bytes, so each sample's block shows exactly which span of the data it took.
const Bytes kPlainData{0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19};

// Entry 1 is absent; entry 2 lies 4 bytes into the data.
Bytes PlainBank() {
  // Entry 0 takes data bytes 0 to 3 and entry 2 takes bytes 4 to 9, filling all ten. Entry 1's
  // present field is 0, so its filler fields are never used and its slot stays null.
  return SabBank(0,
                 0xFFFFFFFF,  // only interleaved banks use the block size
                 {{1, 1, 22050, 4, 0, 3, 0},
                  {0, kJunk, kJunk, kJunk, kJunk, kJunk, kJunk},
                  {2, 2, 44100, 6, 1, 5, 4}},
                 kPlainData);
}

// ---- Collections --------------------------------------------------------------------------------

void PutObject(Bytes& b, std::uint8_t type, std::uint32_t entries,
               std::uint32_t marker = 0xFFFFFFFF) {
  // The object header is a type byte, three filler bytes, the marker at +4 and the entry count at
  // +32, 44 bytes in all. Odd types carry 64 more bytes, so a type-1 object is 108 bytes before
  // its entries.
  b.push_back(type);
  PutJunk(b, 3);
  PutU32(b, marker);
  PutJunk(b, 24);
  PutU32(b, entries);
  PutJunk(b, 8);
  if (type & 1) PutJunk(b, 64);
}
// A sound entry is 28 bytes: filler, the bank index, the object index, then 16 filler bytes.
void PutSoundEntry(Bytes& b, std::uint32_t bank, std::uint32_t object) {
  PutU32(b, 0xEEEEEEEE);
  PutU32(b, bank);
  PutU32(b, object);
  PutJunk(b, 16);
}
// A sample entry, as interleaved and matrix objects hold, is 16 bytes with the bank and object
// index first.
void PutSampleEntry(Bytes& b, std::uint32_t bank, std::uint32_t object) {
  PutU32(b, bank);
  PutU32(b, object);
  PutJunk(b, 8);
}
void PutTrackEntry(Bytes& b, std::uint32_t bank, std::uint32_t name, float time) {
  PutU32(b, 0xEEEEEEEE);
  PutU32(b, bank);
  PutU32(b, name);
  PutF32(b, time);
}
// Names follow all objects, one per object in object order: filler, a 32-bit length, then the
// text.
void PutName(Bytes& b, const std::string& name) {
  PutU32(b, 0xEEEEEEEE);
  PutU32(b, static_cast<std::uint32_t>(name.size()));
  PutText(b, name);
}
// The collection header is 16 bytes with the object count at offset 8, so the first object starts
// at 16.
Bytes CollectionHeader(std::uint32_t objects) {
  Bytes b;
  PutJunk(b, 8);
  PutU32(b, objects);
  PutJunk(b, 4);
  return b;
}

// 300 letters cycling a to z, longer than the 255 characters a name keeps, so the dump and
// Objects() show only the first 255.
std::string LongName() {
  std::string s;
  for (int i = 0; i < 300; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

// One object of every type the reader knows, and two it does not.
Bytes AllKindsCollection() {
  // Nine objects, named in the same order below. Types 0, 1 and 5 show as soundItem, 8 and 9 as
  // sequenceItem, 32 as interleavedItem and 65 as matrixItem, while 77 and 2 show with no kind
  // word.
  Bytes b = CollectionHeader(9);
  PutObject(b, 0, 2);
  PutSoundEntry(b, 7, 0);
  PutSoundEntry(b, 7, 1);  // the bank has no sample there
  PutObject(b, 1, 1);
  PutSoundEntry(b, 7, 2);
  PutObject(b, 5, 1);
  PutSoundEntry(b, 7, 99);  // outside the bank
  PutObject(b, 8, 1);
  PutTrackEntry(b, 3, 4, 1.5f);
  PutObject(b, 9, 0);
  PutObject(b, 32, 1);
  PutSampleEntry(b, 1, 2);
  PutObject(b, 65, 1);
  // A type-65 object has 32 more header bytes beyond the 64 its odd type adds, before its entries.
  PutJunk(b, 32);
  PutSampleEntry(b, 1, 0);
  PutObject(b, 77, 5);  // no entries are read for an unknown type
  PutObject(b, 2, 3);
  // Nine bytes with a NUL at index 4; the name kept and shown is "odd1", cut at the NUL.
  std::string withZero("odd1\0tail", 9);
  for (const std::string& name :
       {std::string("bang"), LongName(), std::string("wind"), std::string("music"),
        std::string("empty"), std::string("il"), std::string("mx"), withZero, std::string("")})
    PutName(b, name);
  return b;
}

// These are the five fields the dump shows under an entry resolving to PlainBank's sample 0;
// kThirdSampleFields does the same for sample 2.
const char* const kFirstSampleFields =
    "      sampleRate = 22050\n"
    "      channels = 1\n"
    "      loopStart = 0\n"
    "      loopEnd = 3\n"
    "      size = 4\n";
const char* const kThirdSampleFields =
    "      sampleRate = 44100\n"
    "      channels = 2\n"
    "      loopStart = 1\n"
    "      loopEnd = 5\n"
    "      size = 6\n";

// Bundles one reader with the tree it fills, so a test can load twice into the same pair and see
// what the second load left.
struct Loaded {
  TSOBFile reader;
  TClassTree tree;
  // What LoadFromBuffers returned: true for a full load, false when it stopped at damage after
  // reporting it.
  bool complete = false;
};

// Loads from memory under the names Level1.SOB and Level1.sab, which every expected message and
// refusal quotes. The label becomes the collection node's caption, and the default QuietLinks
// serves tests that read no messages.
void Load(Loaded& l, const Bytes& collection, const Bytes& bank,
          TUiLinks& ui = test::QuietLinks()) {
  l.complete = l.reader.LoadFromBuffers({.Collection = collection,
                                         .Bank = bank,
                                         .CollectionName = "Level1.SOB",
                                         .BankName = "Level1.sab",
                                         .Label = "Level1"},
                                        l.tree, ui);
}

// Builds the form Block.Make() returns in these tests: a 32-bit byte count, then the bytes.
Bytes BlockOf(const Bytes& data) {
  Bytes b;
  PutU32(b, static_cast<std::uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// Entries resolve through sampleObjectIndex alone, despite bank index 7. Index 1 (an absent entry)
// and index 99 (beyond the bank) show no sample fields, yet the load is complete and silent.
TEST(SobCollection, ShowsEveryObjectKindWithItsEntriesAndSamples) {
  FakeUiLinks links;
  Loaded l;
  Load(l, AllKindsCollection(), PlainBank(), links);
  EXPECT_TRUE(l.complete);
  EXPECT_TRUE(links.messages.empty());
  EXPECT_EQ(DumpClassTree(l.tree), std::string("soundCollection \"Level1\"\n"
                                               "  soundItem [0] \"bang\"\n"
                                               "    entryItem\n"
                                               "      sampleBankIndex = 7\n"
                                               "      sampleObjectIndex = 0\n") +
                                       kFirstSampleFields +
                                       "    entryItem\n"
                                       "      sampleBankIndex = 7\n"
                                       "      sampleObjectIndex = 1\n"
                                       "  soundItem [1] \"" +
                                       LongName().substr(0, 255) +
                                       "\"\n"
                                       "    entryItem\n"
                                       "      sampleBankIndex = 7\n"
                                       "      sampleObjectIndex = 2\n" +
                                       kThirdSampleFields +
                                       "  soundItem [2] \"wind\"\n"
                                       "    entryItem\n"
                                       "      sampleBankIndex = 7\n"
                                       "      sampleObjectIndex = 99\n"
                                       "  sequenceItem [3] \"music\"\n"
                                       "    trackItem\n"
                                       "      soundBank = 3\n"
                                       "      soundName = 4\n"
                                       "      time = 1.50\n"
                                       "  sequenceItem [4] \"empty\"\n"
                                       "  interleavedItem [5] \"il\"\n"
                                       "    sampleItem\n"
                                       "      sampleBankIndex = 1\n"
                                       "      sampleObjectIndex = 2\n" +
                                       kThirdSampleFields +
                                       "  matrixItem [6] \"mx\"\n"
                                       "    matrixItem\n"
                                       "      sampleBankIndex = 1\n"
                                       "      sampleObjectIndex = 0\n" +
                                       kFirstSampleFields +
                                       "   [7] \"odd1\"\n"
                                       "   [8] \"\"\n");

  // The collection node; its children are the objects in file order.
  const TClassNode& root = *l.tree.Root.Children().at(0);
  const TSOBChunks& samples = l.reader.Samples();
  ASSERT_EQ(samples.Count(), 3u);
  EXPECT_EQ(samples.Items(1), nullptr);
  // Sample 0 is data bytes 0 to 3 of kPlainData and sample 2 is bytes 4 to 9, each behind its
  // length.
  EXPECT_EQ(samples.Items(0)->Block.Make(), BlockOf({0x10, 0x11, 0x12, 0x13}));
  EXPECT_EQ(samples.Items(2)->Block.Make(), BlockOf({0x14, 0x15, 0x16, 0x17, 0x18, 0x19}));
  EXPECT_EQ(samples.Items(2)->Index, 2);
  EXPECT_EQ(samples.Items(2)->Entry.sampleRate, 44100u);

  // Entries that name a sample carry it; the others carry nothing.
  const TClassNode& bang = *root.Children()[0];
  // The entry node holds the very TSOBData stored in Samples(), compared as pointers.
  EXPECT_EQ(bang.Children()[0]->AsPayload<TSOBData>(), samples.Items(0));
  EXPECT_EQ(bang.Children()[0]->ImageIndex, kSoundImage);
  EXPECT_EQ(bang.Children()[1]->AsPayload<TSOBData>(), nullptr);
  EXPECT_EQ(root.Children()[2]->Children()[0]->AsPayload<TSOBData>(), nullptr);
  EXPECT_EQ(root.Children()[3]->Children()[0]->ImageIndex, 0);  // tracks do not play
  EXPECT_EQ(root.Children()[5]->Children()[0]->AsPayload<TSOBData>(), samples.Items(2));
  EXPECT_EQ(root.Children()[6]->Children()[0]->AsPayload<TSOBData>(), samples.Items(0));
  EXPECT_EQ(root.Children()[6]->Children()[0]->ImageIndex, kSoundImage);

  // Each object keeps its name and node.
  const TSOBChunks& objects = l.reader.Objects();
  ASSERT_EQ(objects.Count(), 9u);
  EXPECT_EQ(objects.Items(1)->Name, LongName().substr(0, 255));
  EXPECT_EQ(objects.Items(7)->Name, "odd1");
  // Node points into the tree, so object 3's node is the sequence node captioned "music".
  EXPECT_EQ(objects.Items(3)->Node, root.Children()[3].get());
}

// ---- Interleaved banks --------------------------------------------------------------------------

Bytes Slice(const Bytes& b, std::size_t from, std::size_t n) {
  // Copies n bytes starting at from; the caller keeps from + n within b.
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
               b.begin() + static_cast<std::ptrdiff_t>(from + n));
}
Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(SobCollection, InterleavedChannelsKeepTheirLastPartialBlockZero) {
  // Channel one comes from the blocks at 4 and 12, channel two from 8 and 16; of the 10 bytes of
  // each, the last 2 stay zero.
  const Bytes bank = SabBank(6, 4, {{1, 1, 32000, 10, 0, 0, 0}}, Bytes(16, 0x77));
  Bytes collection = CollectionHeader(1);
  PutObject(collection, 32, 2);
  PutSampleEntry(collection, 0, 0);
  PutSampleEntry(collection, 0, 1);
  PutName(collection, "stereo");
  Loaded l;
  Load(l, collection, bank);
  EXPECT_TRUE(l.complete);
  const TSOBChunks& samples = l.reader.Samples();
  ASSERT_EQ(samples.Count(), 2u);
  EXPECT_EQ(samples.Items(0)->Block.Make(),
            BlockOf(Join(Join(Slice(bank, 4, 4), Slice(bank, 12, 4)), {0, 0})));
  EXPECT_EQ(samples.Items(1)->Block.Make(),
            BlockOf(Join(Join(Slice(bank, 8, 4), Slice(bank, 16, 4)), {0, 0})));
  // Both slots come from entry 0 and carry its fields.
  EXPECT_EQ(samples.Items(1)->Index, 0);
  EXPECT_EQ(samples.Items(1)->Entry.sampleRate, 32000u);
  const TClassNode& object = *l.tree.Root.Children()[0]->Children()[0];
  // The collection's second sample entry resolves to slot 1, the second channel.
  EXPECT_EQ(object.Children()[1]->AsPayload<TSOBData>(), samples.Items(1));
}

// Blocks of 128 bytes from offset 128, filled 1, 2, 3, 4: channel one in 1 and 3, two in 2 and 4.
Bytes BlockBank(const std::vector<SabEntry>& entries, std::size_t cutAt = 0) {
  // Header and entries are padded to 128 bytes so the first block starts at offset 128, the block
  // size. The uncut bank is 640 bytes, and a cutAt of 0 means no cut.
  Bytes b = SabBank(6, 128, entries, {});
  b.resize(128, kJunk);
  for (std::uint8_t k = 1; k <= 4; ++k) b.insert(b.end(), 128, k);
  if (cutAt) b.resize(cutAt);
  return b;
}

TEST(SobCollection, LaterInterleavedEntryTakesTheSlotAfterTheEarlierOne) {
  Loaded l;
  // Entry 0, at 256 bytes or two whole blocks per channel, takes slots 0 and 1. Entry 1 starts
  // again at the first block since its offset is also 0, and its 200 bytes hold one whole 128-byte
  // block, leaving 72 zero bytes.
  Load(l, CollectionHeader(0),
       BlockBank({{1, 2, 22050, 256, 0, 0, 0}, {1, 2, 11025, 200, 0, 0, 0}}));
  EXPECT_TRUE(l.complete);
  const TSOBChunks& samples = l.reader.Samples();
  // Two entries give three slots, because the last entry's second channel lands at index 2.
  ASSERT_EQ(samples.Count(), 3u);
  EXPECT_EQ(samples.Items(0)->Block.Make(), BlockOf(Join(Bytes(128, 1), Bytes(128, 3))));
  EXPECT_EQ(samples.Items(0)->Index, 0);
  // The second entry's first channel replaces the first entry's second channel ...
  EXPECT_EQ(samples.Items(1)->Block.Make(), BlockOf(Join(Bytes(128, 1), Bytes(72, 0))));
  EXPECT_EQ(samples.Items(1)->Index, 1);
  EXPECT_EQ(samples.Items(1)->Entry.sampleRate, 11025u);
  // ... and its second channel has a slot of its own behind the entries.
  EXPECT_EQ(samples.Items(2)->Block.Make(), BlockOf(Join(Bytes(128, 2), Bytes(72, 0))));
  EXPECT_EQ(samples.Items(2)->Index, 1);
}

TEST(SobCollection, InterleavedChannelStopsAtTheEndOfTheBank) {
  Loaded l;
  // With the cut at 600, block 4 starts at 512, so channel two reads 88 of its bytes and the other
  // 40 stay zero. Channel one's blocks at 128 and 384 are whole.
  Load(l, CollectionHeader(0), BlockBank({{1, 2, 22050, 256, 0, 0, 0}}, 600));
  EXPECT_TRUE(l.complete);
  const TSOBChunks& samples = l.reader.Samples();
  ASSERT_EQ(samples.Count(), 2u);
  EXPECT_EQ(samples.Items(0)->Block.Make(), BlockOf(Join(Bytes(128, 1), Bytes(128, 3))));
  EXPECT_EQ(samples.Items(1)->Block.Make(),
            BlockOf(Join(Join(Bytes(128, 2), Bytes(88, 4)), Bytes(40, 0))));
}

// An entry's fields and the sample it plays name the same slot of the bank: the entry itself, or
// in an interleaved bank the second channel of the entry before a slot no entry fills.
TEST(SobCollection, EntryFieldsAndSampleAgreeOnEverySlot) {
  // Which entry a slot's sample and fields come from, and whether the slot holds that entry's
  // second channel.
  struct Slot {
    int entry;  // -1: none
    bool second;
  };
  struct Case {
    const char* label;
    Bytes bank;
    std::vector<Slot> slots;  // for sampleObjectIndex 0, 1, ...
  };
  // Entry 1 is absent, so in the interleaved bank nothing replaces entry 0's second channel in
  // slot 1. Entry 2 fills slots 2 and 3, and slot 4 is past every filled slot.
  const std::vector<SabEntry> entries = {
      {1, 2, 1000, 200, 0, 0, 0}, {0, 2, 2000, 200, 0, 0, 0}, {1, 2, 3000, 300, 0, 0, 0}};
  // In the plain bank the slot is the entry itself, so absent entry 1 and index 3, past the three
  // entries, have no sample.
  const Case cases[] = {
      {"interleaved",
       BlockBank(entries),
       {{0, false}, {0, true}, {2, false}, {2, true}, {-1, false}}},
      {"plain",
       SabBank(0, 0, entries, Bytes(512, 9)),
       {{0, false}, {-1, false}, {2, false}, {-1, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes collection = CollectionHeader(1);
    PutObject(collection, 32, static_cast<std::uint32_t>(c.slots.size()));
    // Sample entry i names sampleObjectIndex i, so child i of the object checks slot i.
    for (std::uint32_t i = 0; i < c.slots.size(); ++i) PutSampleEntry(collection, 0, i);
    PutName(collection, "all");
    Loaded l;
    Load(l, collection, c.bank);
    ASSERT_TRUE(l.complete);
    const TClassNode& object = *l.tree.Root.Children()[0]->Children()[0];
    for (std::size_t i = 0; i < c.slots.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "slot " << i);
      const TClassNode& entry = *object.Children()[i];
      const TSOBData* sample = entry.AsPayload<TSOBData>();
      const Slot& want = c.slots[i];
      ASSERT_EQ(sample != nullptr, want.entry >= 0);
      // sampleBankIndex, sampleObjectIndex, then the sample's five fields.
      ASSERT_EQ(entry.Children().size(), want.entry >= 0 ? 7u : 2u);
      if (want.entry < 0) continue;
      const std::uint32_t rate = entries[static_cast<std::size_t>(want.entry)].sampleRate;
      // The third child is the first of the sample's five fields, and it must come from the slot's
      // entry.
      EXPECT_EQ(entry.Children()[2]->Caption(), Format("sampleRate = %d", {rate}));
      EXPECT_EQ(sample->Index, want.entry);
      EXPECT_EQ(sample->Entry.sampleRate, rate);
      // Pointer equality with slot i of Samples() ties the entry's sample to that slot.
      EXPECT_EQ(sample, l.reader.Samples().Items(i));
      if (want.second) {
        // Byte 4 skips Make()'s 32-bit length; BlockBank fills its second block with 2s.
        EXPECT_EQ(sample->Block.Make()[4], 2);  // the second channel's first block
      }
    }
  }
}

// A bank damaged at an entry keeps the samples of the entries before it as they were read: in an
// interleaved bank that includes the second channel of the entry before the damage, in the slot the
// damaged entry would have taken.
TEST(SobCollection, DamagedBankKeepsTheSamplesReadBeforeTheDamage) {
  struct Case {
    const char* label;
    Bytes bank;
    std::vector<int> slots;  // the entry each slot's sample came from; -1 for an empty slot
    Bytes second;            // the sample in slot 1, when there is one
  };
  Bytes plain = PlainBank();
  const std::uint32_t pastEnd = 0xFFFFFFF0;
  // Entry 2 starts at 24 + 2 * 28 = 80, and its offset field lies 24 bytes into it.
  std::memcpy(plain.data() + 24 + 2 * 28 + 24, &pastEnd, 4);
  // In the plain case entry 0 survives, while absent entry 1 and damaged entry 2 leave empty
  // slots. In the interleaved case entry 1's size 0xFFFFFFFF is the damage, so slot 1 keeps entry
  // 0's second channel (blocks 2 and 4) and slot 2 stays empty.
  const Case cases[] = {
      {"plain", plain, {0, -1, -1}, {}},
      {"interleaved",
       BlockBank({{1, 2, 22050, 256, 0, 0, 0}, {1, 2, 11025, 0xFFFFFFFF, 0, 0, 0}}),
       {0, 0, -1},
       BlockOf(Join(Bytes(128, 2), Bytes(128, 4)))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Loaded l;
    Load(l, CollectionHeader(0), c.bank);
    EXPECT_FALSE(l.complete);
    const TSOBChunks& samples = l.reader.Samples();
    ASSERT_EQ(samples.Count(), c.slots.size());
    for (std::size_t i = 0; i < c.slots.size(); ++i) {
      SCOPED_TRACE(i);
      const TSOBData* sample = samples.Items(i);
      ASSERT_EQ(sample != nullptr, c.slots[i] >= 0);
      if (sample) {
        EXPECT_EQ(sample->Index, c.slots[i]);
      }
    }
    if (!c.second.empty()) {
      EXPECT_EQ(samples.Items(1)->Block.Make(), c.second);
    }
  }
}

// ---- Files --------------------------------------------------------------------------------------

TEST(SobCollection, NamesTheBankAndTheCollectionFromTheFileName) {
  // The label is the file name without its folders, and in a.sob.Sob both extensions go. A
  // folder's extension plays no part.
  EXPECT_EQ(TSOBFile::CollectionLabel("/data/sound/Level1.SOB"), "Level1");
  EXPECT_EQ(TSOBFile::CollectionLabel("x/a.sob.Sob"), "a");
  EXPECT_EQ(TSOBFile::CollectionLabel("x.sob/plain"), "plain");

  struct Case {
    const char* collection;
    const char* bankOnDisk;  // null: none
    const char* expected;
  };
  // The bank is looked for beside the collection, and an existing file whose name differs in case,
  // as LEVEL1.SAB, is returned as spelled on disk. With none, the extension is replaced by .sab,
  // or .sab is appended when there is no extension.
  const Case cases[] = {
      {"Level1.SOB", "Level1.sab", "Level1.sab"},
      {"Level1.sob", "LEVEL1.SAB", "LEVEL1.SAB"},
      {"Level1.sob", nullptr, "Level1.sab"},
      {"music.sob/Level1.sob", "Level1.sab", "Level1.sab"},  // a folder keeps its name
      {"noext", "noext.sab", "noext.sab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.collection);
    test::TempDir dir;
    const std::filesystem::path collection = dir.Path() / c.collection;
    std::filesystem::create_directories(collection.parent_path());
    // An empty file is enough; only its name matters here.
    if (c.bankOnDisk) test::WriteFileBytes((collection.parent_path() / c.bankOnDisk).string(), {});
    EXPECT_EQ(TSOBFile::BankFileName(collection.string()),
              (collection.parent_path() / c.expected).string());
  }
}

TEST(SobCollection, LoadsLevel1SobWithItsBank) {
  test::TempDir dir;
  // The caption's label Level1 comes from the file name.
  test::WriteFileBytes(dir.File("Level1.SOB"), AllKindsCollection());
  test::WriteFileBytes(dir.File("Level1.sab"), PlainBank());
  TSOBFile reader;
  TClassTree tree;
  ASSERT_TRUE(reader.LoadFromFile(dir.File("Level1.SOB"), tree, test::QuietLinks()));
  ASSERT_EQ(tree.Root.Children().size(), 1u);
  EXPECT_EQ(tree.Root.Children()[0]->Caption(), "soundCollection \"Level1\"");
  EXPECT_EQ(reader.Samples().Count(), 3u);

  // Without its bank the collection is not read, and the last load stays.
  std::filesystem::remove(dir.File("Level1.sab"));
  EXPECT_THROW(reader.LoadFromFile(dir.File("Level1.SOB"), tree, test::QuietLinks()), EFileError);
  EXPECT_EQ(tree.Root.Children().size(), 1u);
  EXPECT_EQ(reader.Samples().Count(), 3u);
  EXPECT_EQ(reader.Objects().Count(), 9u);
}

// ---- Damaged files ------------------------------------------------------------------------------

Bytes Patched(Bytes b, std::size_t at, std::uint32_t v) {
  // Copies v's four bytes over b at offset at, as the host stores them; at + 4 must lie within b.
  std::memcpy(b.data() + at, &v, 4);
  return b;
}

// A collection of an unknown object, a sound object with one entry, and their names.
Bytes SmallCollection(std::uint32_t secondMarker = 0xFFFFFFFF) {
  // The type-2 object takes 44 bytes, so the second object starts at 60 with its marker at 64 and
  // its entry count at 92. Its one sound entry resolves to PlainBank's sample 0.
  Bytes b = CollectionHeader(2);
  PutObject(b, 2, 0);
  PutObject(b, 0, 1, secondMarker);
  PutSoundEntry(b, 0, 0);
  PutName(b, "first");
  PutName(b, "second");
  return b;
}

// One file pair that the reader starts on and then stops reading.
struct DamagedCase {
  const char* label;
  Bytes collection;
  Bytes bank;
  const char* message;  // part of the one message shown, which names the file
  std::string dump;     // the tree left
};

std::vector<DamagedCase> DamagedFiles() {
  // In the bank cases, a block size of 0x10000 puts the first block past the 116-byte bank, and a
  // size of 7 at offset 4 ends at byte 11 of PlainBank's 10 data bytes.
  const std::size_t entry0 = 24;                   // the first bank entry
  const std::size_t secondEntries = 16 + 44 + 32;  // entry count of the second object
  const Bytes small = SmallCollection();
  // Bank cases leave an empty dump, so no collection node exists once the bank fails. Collection
  // cases keep the nodes built so far, blank where neither a kind nor a name was set. In name_cut
  // the first name is set, while the second object keeps its entry but gets no index or name.
  return {
      {"block_past_end", small, SabBank(6, 0x10000, {{1, 1, 1, 4, 0, 0, 0}}, Bytes(64, 1)),
       "past the end of the bank", ""},
      {"interleaved_size", small, SabBank(6, 4, {{1, 1, 1, 0xFFFFFFFF, 0, 0, 0}}, Bytes(64, 1)),
       "larger than the bank", ""},
      {"sample_offset", small, Patched(PlainBank(), entry0 + 2 * 28 + 24, 0xFFFFFFF0),
       "past the end of the bank", ""},
      {"sample_size", small, Patched(PlainBank(), entry0 + 2 * 28 + 12, 7),
       "past the end of the bank", ""},
      {"entry_count", Patched(small, secondEntries, 0xFFFFFFFF), PlainBank(),
       "more than the file can hold",
       "soundCollection \"Level1\"\n"
       "  \n"
       "  soundItem\n"},
      {"bad_marker", SmallCollection(0x12345678), PlainBank(),
       "sound object [1] of \"Level1.SOB\" lacks the marker",
       "soundCollection \"Level1\"\n"
       "  \n"
       "  \n"},
      {"name_cut", Bytes(small.begin(), small.end() - 2), PlainBank(), "past the end",
       "soundCollection \"Level1\"\n"
       "   [0] \"first\"\n"
       "  soundItem\n"
       "    entryItem\n"
       "      sampleBankIndex = 0\n"
       "      sampleObjectIndex = 0\n" +
           std::string(kFirstSampleFields)},
  };
}

// Each case must end in exactly one error-captioned message naming one of the two files, never in
// a throw.
TEST(SobCollection, DamagedFilesEndTheLoadWithAMessageKeepingWhatWasRead) {
  for (const DamagedCase& c : DamagedFiles()) {
    SCOPED_TRACE(c.label);
    FakeUiLinks links;
    Loaded l;
    Load(l, c.collection, c.bank, links);
    EXPECT_FALSE(l.complete);
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_NE(links.messages[0].text.find(c.message), std::string::npos) << links.messages[0].text;
    EXPECT_TRUE(links.messages[0].text.find(" of \"Level1.SOB\"") != std::string::npos ||
                links.messages[0].text.find(" of \"Level1.sab\"") != std::string::npos)
        << links.messages[0].text;
    EXPECT_EQ(links.messages[0].caption, kCaptionError);
    EXPECT_EQ(DumpClassTree(l.tree), c.dump);
  }
}

TEST(SobCollection, BadMarkerIsToldWithTheStreamPosition) {
  FakeUiLinks links;
  Loaded l;
  Load(l, SmallCollection(0), PlainBank(), links);
  ASSERT_EQ(links.messages.size(), 1u);
  // 0x68 = 104 is the stream position after the second object's 44-byte header, which begins at
  // 60.
  EXPECT_EQ(links.messages[0].text,
            "Error reading SOB stream[1] 0x68\n"
            "sound object [1] of \"Level1.SOB\" lacks the marker 0xFFFFFFFF");
  EXPECT_EQ(links.messages[0].caption, kCaptionError);
  EXPECT_EQ(l.reader.Objects().Count(), 2u);
  // Names come after all objects, so none was read and the first object's name stays empty.
  EXPECT_EQ(l.reader.Objects().Items(0)->Name, "");
}

// Files that cannot be read as a collection or a bank at all are refused before anything
// changes: the tree and the lists of the last load stay, and the refusal names the file.
TEST(SobCollection, FilesThatCannotBeReadAtAllAreRefusedLeavingTheLastLoad) {
  const Bytes small = SmallCollection();
  // As the program writes one: the header's opaque bytes, where a collection counts its objects,
  // are zero.
  test::ZypFileBuilder writer;
  writer.headerFill = 0;
  writer.AddType("XInternalSampleData").records.push_back({false, Bytes(8, 1)});
  const Bytes containerFile = writer.Build();
  struct Case {
    const char* label;
    Bytes collection, bank;
    std::string refusal;
  };
  // A zero count with bytes after the header, a bad first marker, a short header or an impossible
  // count each refuse the whole file. The same marker or count fault in a later object becomes a
  // message instead.
  const Case cases[] = {
      {"container_file", containerFile, PlainBank(),
       Format("\"Level1.SOB\" is not a sound collection: its header counts no sound objects, yet "
              "%d bytes follow it",
              {containerFile.size() - 16})},
      {"first_marker", Patched(small, 16 + 4, 0), PlainBank(),
       "\"Level1.SOB\" is not a sound collection: its first sound object lacks the marker "
       "0xFFFFFFFF"},
      {"one_byte", Bytes{1}, PlainBank(),
       "\"Level1.SOB\" is not a sound collection: it is shorter than its 16-byte header"},
      {"collection_count", Patched(small, 8, 0xFFFFFFFF), PlainBank(),
       "\"Level1.SOB\" is not a sound collection: its header counts 4294967295 sound objects, "
       "more than the file can hold"},
      {"bank_header_cut", small, Bytes(10, 0),
       "\"Level1.sab\" is not a sample bank: it is shorter than its 24-byte header"},
      {"bank_count", small, Patched(PlainBank(), 8, 0xFFFFFFFF),
       "\"Level1.sab\" is not a sample bank: its header counts 4294967295 entries, more than the "
       "file can hold"},
      {"block_size_0", small, SabBank(6, 0, {{1, 1, 1, 4, 0, 0, 0}}, Bytes(64, 1)),
       "\"Level1.sab\" is not a sample bank: it is interleaved with a block size of 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeUiLinks links;
    Loaded l;
    // A full load comes first, so the checks below can see that the refused load changed nothing.
    Load(l, AllKindsCollection(), PlainBank());
    const std::string before = DumpClassTree(l.tree);
    // Kept as a pointer: after the refusal the same TSOBData object must still sit in slot 2.
    const TSOBData* sample = l.reader.Samples().Items(2);
    try {
      Load(l, c.collection, c.bank, links);
      ADD_FAILURE() << "not refused";
    } catch (const EFileError& e) {
      // The refusal arrives as the exception text, never as a message through the links.
      EXPECT_EQ(std::string(e.what()), c.refusal);
    }
    EXPECT_TRUE(links.messages.empty());
    EXPECT_EQ(DumpClassTree(l.tree), before);
    EXPECT_EQ(l.reader.Objects().Count(), 9u);
    EXPECT_EQ(l.reader.Samples().Items(2), sample);
  }
}

// Every cut of either file, and a byte of 0xFF at every place, is refused, or ends as a load or
// with one error message; whatever samples it keeps lie inside the bank. Under the sanitizers this
// also shows any read outside the files.
TEST(SobCollection, EveryCutAndPatchedByteIsReadSafely) {
  FakeUiLinks links;
  // Each attempt uses a fresh Loaded, so a refusal must leave its tree empty.
  const auto expectReadOrReported = [&links](const Bytes& collection, const Bytes& bank) {
    links.messages.clear();
    Loaded l;
    try {
      Load(l, collection, bank, links);
    } catch (const EFileError&) {
      EXPECT_TRUE(links.messages.empty());
      EXPECT_TRUE(l.tree.Root.Children().empty());
      return;
    }
    const TSOBChunks& samples = l.reader.Samples();
    for (std::size_t i = 0; i < samples.Count(); ++i) {
      if (const TSOBData* sample = samples.Items(i)) {
        // No kept sample may hold more bytes than the whole bank it came from.
        EXPECT_LE(SampleBytes(sample->Block).size(), bank.size()) << "sample " << i;
      }
    }
    if (l.complete) {
      EXPECT_TRUE(links.messages.empty());
      ASSERT_EQ(l.tree.Root.Children().size(), 1u);
      // A complete load has one collection node with one child per object read.
      EXPECT_EQ(l.tree.Root.Children()[0]->Children().size(), l.reader.Objects().Count());
    } else {
      ASSERT_EQ(links.messages.size(), 1u);
      const std::string& text = links.messages[0].text;
      // The message takes either the stream-position form seen in
      // BadMarkerIsToldWithTheStreamPosition or the other form the reader uses.
      EXPECT_TRUE(text.find("in TSOBFile.LoadFromFile() on") != std::string::npos ||
                  text.starts_with("Error reading SOB stream["))
          << text;
      EXPECT_EQ(links.messages[0].caption, kCaptionError);
    }
  };
  const Bytes collection = AllKindsCollection();
  // The interleaved bank is 52 bytes of header and one entry with no data after them, so its
  // blocks fall inside the header.
  const std::vector<Bytes> banks = {PlainBank(), SabBank(6, 4, {{1, 1, 1, 10, 0, 0, 0}}, {})};
  for (const Bytes& bank : banks) {
    // Byte 4 is the bank's mode: 0 for the plain bank, 6 for the interleaved one.
    SCOPED_TRACE(testing::Message() << "bank of mode " << int{bank[4]});
    // n runs up to the full size so the uncut file is loaded too.
    for (std::size_t n = 0; n <= bank.size(); ++n) {
      SCOPED_TRACE(testing::Message() << "bank cut to " << n << " bytes");
      expectReadOrReported(collection,
                           Bytes(bank.begin(), bank.begin() + static_cast<std::ptrdiff_t>(n)));
    }
    for (std::size_t at = 0; at < bank.size(); ++at) {
      SCOPED_TRACE(testing::Message() << "0xFF at byte " << at << " of the bank");
      Bytes patched = bank;
      // A 0xFF byte inside a count, size or offset field makes that value huge, which the reader
      // must bound.
      patched[at] = 0xFF;
      expectReadOrReported(collection, patched);
    }
  }
  for (std::size_t n = 0; n <= collection.size(); ++n) {
    SCOPED_TRACE(testing::Message() << "collection cut to " << n << " bytes");
    expectReadOrReported(
        Bytes(collection.begin(), collection.begin() + static_cast<std::ptrdiff_t>(n)),
        PlainBank());
  }
  // Each byte of every object header, entry and name of the collection is replaced in turn,
  // against the unchanged PlainBank.
  for (std::size_t at = 0; at < collection.size(); ++at) {
    SCOPED_TRACE(testing::Message() << "0xFF at byte " << at << " of the collection");
    Bytes patched = collection;
    patched[at] = 0xFF;
    expectReadOrReported(patched, PlainBank());
  }
}

}  // namespace
}  // namespace dravik
