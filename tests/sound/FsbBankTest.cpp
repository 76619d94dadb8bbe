// FSB banks of every version, built byte by byte: where each version finds its samples, what the
// tree shows, and how damaged banks end the load.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "document/Errors.h"
#include "sound/fsblib.h"
#include "support/FakeUiLinks.h"
#include "support/TempDir.h"
#include "support/ZypFileBuilder.h"

namespace dravik {
namespace {

using test::Bytes;
using test::FakeUiLinks;
using test::PutF32;
using test::PutText;
using test::PutU16;
using test::PutU32;

// Sets b to exactly size bytes, filling new ones with fill. Because resize also cuts a longer b, a
// field written after PadTo always starts at that offset. In FullHeader the 2-byte size word plus
// the name are padded to 32, so a name longer than 30 bytes would be cut.
void PadTo(Bytes& b, std::size_t size, std::uint8_t fill = 0) { b.resize(size, fill); }

// An 80-byte sample header; the first 64 bytes are the short header of versions 2 and 3.0.
struct SampleHeaderFields {
  std::string name;
  std::uint32_t lengthsamples = 0, lengthcompressedbytes = 0, loopstart = 0, loopend = 0;
  // deffreq defaults to 44100. LayoutCase relies on this for the first sample and for basic
  // samples that inherit from it.
  std::uint32_t mode = 0, deffreq = 44100;
  std::uint16_t defvol = 0;
  std::int16_t defpan = 0;
  std::uint16_t defpri = 0, numchannels = 1;
  float mindistance = 0, maxdistance = 0;
  std::uint32_t varfreq = 0;
  std::uint16_t varvol = 0;
  std::int16_t varpan = 0;
};

// Writes the 80-byte layout. The size word 80 is at 0 and the name runs up to 32. Six 32-bit words
// follow to 56, so lengthcompressedbytes sits at 36. Four 16-bit words reach 64, then two floats,
// varfreq and two 16-bit words reach 80. Cutting to 64 drops everything from mindistance on.
Bytes FullHeader(const SampleHeaderFields& f) {
  Bytes b;
  PutU16(b, 80);
  PutText(b, f.name);
  PadTo(b, 32);
  for (std::uint32_t v :
       {f.lengthsamples, f.lengthcompressedbytes, f.loopstart, f.loopend, f.mode, f.deffreq})
    PutU32(b, v);
  PutU16(b, f.defvol);
  // The signed pan is written as its 16-bit two's-complement bits, so -3 becomes 0xFFFD and must
  // read back as -3.
  PutU16(b, static_cast<std::uint16_t>(f.defpan));
  PutU16(b, f.defpri);
  PutU16(b, f.numchannels);
  PutF32(b, f.mindistance);
  PutF32(b, f.maxdistance);
  PutU32(b, f.varfreq);
  PutU16(b, f.varvol);
  PutU16(b, static_cast<std::uint16_t>(f.varpan));
  return b;
}

// The 8-byte header that follows a full one when the file header's flag word at offset 20 is 2. It
// carries only the two lengths.
Bytes BasicHeader(std::uint32_t lengthsamples, std::uint32_t lengthcompressedbytes) {
  Bytes b;
  PutU32(b, lengthsamples);
  PutU32(b, lengthcompressedbytes);
  return b;
}

// complete holds what LoadFromBuffer returned; it is false when the load stopped with a message.
struct Loaded {
  TFSBFile reader;
  TClassTree tree;
  bool complete = false;
};

// Reuses l's reader and tree, so a second call on the same Loaded either replaces the first load
// or, when refused, keeps it.
void Load(Loaded& l, const Bytes& file, TUiLinks& ui = test::QuietLinks(),
          const std::string& name = {}) {
  l.complete = l.reader.LoadFromBuffer(file, l.tree, ui, name);
}

// Builds the length-prefixed form that Block.Make() returns: a 32-bit byte count, then the bytes.
// Expected data can then be compared whole.
Bytes BlockOf(const Bytes& data) {
  Bytes b;
  PutU32(b, static_cast<std::uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// The two samples get distinct bytes, so data taken from the wrong start or with the wrong length
// fails the comparison.
const Bytes kFirstData{0xA1, 0xA2, 0xA3};
const Bytes kSecondData{0xB1, 0xB2};

// ---- Versions 1 to 4 ----------------------------------------------------------------------------

// Two samples of 3 and 2 bytes. Between the sample headers and the data lie 16 bytes that the
// headers-size field covers, so a reader that takes the data from the end of the headers fails.
struct LayoutCase {
  const char* label;
  char version;
  std::uint32_t format;  // version 3
  // When set, the second sample gets an 8-byte basic header and the file header's flag word is 2.
  bool basic;
  // The expected Caption and Name of each of the two samples.
  std::vector<std::string> captions;
  bool headerKept;  // the sample carries the full header it was read with
};

// Lets gtest print a case by its label in failure output.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.label; }

// Trace for v4: a 48-byte file header, then two 80-byte headers. The headers-size field is 176,
// which is 160 plus the 16 filler bytes. The data therefore start at 48 + 176 = 224, and the first
// sample is bytes 224 to 226.
Bytes LayoutBank(const LayoutCase& c) {
  // Only version 4, and version 3 with format 0x00030001, keep 80-byte headers; v1, v2 and v3.0
  // get them cut to 64.
  const bool full = c.version == '4' || (c.version == '3' && c.format == 0x00030001);
  SampleHeaderFields first{.name = "first", .lengthcompressedbytes = 3};
  SampleHeaderFields second{.name = "second", .lengthcompressedbytes = 2, .deffreq = 22050};
  Bytes headers;
  auto shortOrFull = [&](const SampleHeaderFields& f) {
    Bytes h = FullHeader(f);
    if (!full) h.resize(64);
    return h;
  };
  headers = shortOrFull(first);
  // The basic header's lengthsamples 7 matches nothing else. Its compressed length 2 still fixes
  // the second sample's data length.
  Bytes more = c.basic ? BasicHeader(7, 2) : shortOrFull(second);
  headers.insert(headers.end(), more.begin(), more.end());

  Bytes b;
  PutText(b, std::string("FSB") + c.version);
  PutU32(b, 2);
  // Version 1 has the sample count at 4 and its headers right after a 16-byte file header, with no
  // filler. Its data start at 16 + 2 × 64 = 144.
  if (c.version == '1') {
    PutU32(b, 0xDEADBEEF);  // no headers-size field in version 1
    PadTo(b, 16);
    b.insert(b.end(), headers.begin(), headers.end());
  } else {
    // The field also counts the 16 filler bytes, so the data start is the file header size plus
    // this value, not the end of the headers.
    PutU32(b, static_cast<std::uint32_t>(headers.size() + 16));
    // File header sizes are 16 for version 2, 24 for version 3 and 48 for version 4; PadTo places
    // the headers there.
    const std::size_t headerSize = c.version == '2' ? 16 : c.version == '3' ? 24 : 48;
    PadTo(b, 16);
    if (c.version == '3') {
      // Version 3 keeps its format word at 16 and the basic-header flag at 20.
      PutU32(b, c.format);
      PutU32(b, c.basic ? 2 : 0);
    } else if (c.version == '4') {
      // Version 4 has a zero word at 16 and the same flag at 20.
      PutU32(b, 0);
      PutU32(b, c.basic ? 2 : 0);
    }
    PadTo(b, headerSize);
    b.insert(b.end(), headers.begin(), headers.end());
    // The filler is 0xEE, so a reader starting at the headers' end would return these bytes
    // instead of kFirstData.
    b.insert(b.end(), 16, 0xEE);
  }
  b.insert(b.end(), kFirstData.begin(), kFirstData.end());
  b.insert(b.end(), kSecondData.begin(), kSecondData.end());
  return b;
}

// Runs SamplesFollowEachOtherFromTheDataStart once per LayoutCase listed below.
class FsbLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(FsbLayout, SamplesFollowEachOtherFromTheDataStart) {
  const LayoutCase& c = GetParam();
  FakeUiLinks links;
  Loaded l;
  Load(l, LayoutBank(c), links);
  EXPECT_TRUE(l.complete);
  EXPECT_TRUE(links.messages.empty());
  ASSERT_EQ(l.reader.Chunks().Count(), 2u);
  ASSERT_EQ(l.tree.Root.Children().size(), 2u);
  const Bytes data[] = {kFirstData, kSecondData};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TClassNode& node = *l.tree.Root.Children()[i];
    const TFSBData* sample = node.AsPayload<TFSBData>();
    ASSERT_NE(sample, nullptr);
    // The node's payload must be the very object the reader's list holds, not an equal copy.
    EXPECT_EQ(sample, l.reader.Chunks().Items(i));
    EXPECT_EQ(node.Caption(), c.captions[i]);
    EXPECT_EQ(sample->Name, c.captions[i]);
    EXPECT_EQ(node.ImageIndex, kSoundImage);
    EXPECT_EQ(node.SelectedIndex(), kSoundImage);
    // Version is the digit of the magic, so '4' - '0' gives 4.
    EXPECT_EQ(sample->Version, c.version - '0');
    EXPECT_EQ(sample->Block.Make(), BlockOf(data[i]));
    // With the header kept, sample 0 has the default 44100. Sample 1 has its own 22050 unless its
    // header is basic, in which case it inherits sample 0's 44100. Without a kept header, deffreq
    // reads 0.
    EXPECT_EQ(sample->Header.deffreq, c.headerKept ? (i == 0 || c.basic ? 44100u : 22050u) : 0u);
  }
}

// The name generator makes each label the test name, so labels may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Versions, FsbLayout,
    testing::Values(LayoutCase{"v1", '1', 0, false, {"", ""}, false},
                    LayoutCase{"v2", '2', 0, false, {"", ""}, false},
                    LayoutCase{"v3_0", '3', 0x00030000, false, {"", ""}, false},
                    LayoutCase{"v3_1", '3', 0x00030001, false, {"", ""}, true},
                    LayoutCase{"v3_1_basic", '3', 0x00030001, true, {"", "1"}, true},
                    LayoutCase{"v3_0_basic", '3', 0x00030000, true, {"", "1"}, false},
                    LayoutCase{"v4", '4', 0, false, {"first", "second"}, true},
                    LayoutCase{"v4_basic", '4', 0, true, {"first", "1"}, true}),
    [](const testing::TestParamInfo<LayoutCase>& param) { return std::string(param.param.label); });

// Three 64-byte headers after the 16-byte file header put the data at 16 + 3 × 64 = 208. Bytes 1
// to 7 then split by the lengths 4, 1 and 2.
TEST(FsbBank, Version1TakesItsDataFromOffset208ForThreeSamples) {
  Bytes b;
  PutText(b, "FSB1");
  PutU32(b, 3);
  PadTo(b, 16);
  for (std::uint32_t length : {4u, 1u, 2u}) {
    // Everything else is filled with 0x5A to check that no other field, the name bytes included,
    // changes where the data lie or what is shown.
    Bytes h(64, 0x5A);  // only the length at +36 counts
    std::memcpy(h.data() + 36, &length, 4);
    b.insert(b.end(), h.begin(), h.end());
  }
  ASSERT_EQ(b.size(), 208u);
  for (std::uint8_t v = 1; v <= 7; ++v) b.push_back(v);
  Loaded l;
  Load(l, b);
  EXPECT_TRUE(l.complete);
  ASSERT_EQ(l.reader.Chunks().Count(), 3u);
  EXPECT_EQ(l.reader.Chunks().Items(0)->Block.Make(), BlockOf({1, 2, 3, 4}));
  EXPECT_EQ(l.reader.Chunks().Items(1)->Block.Make(), BlockOf({5}));
  EXPECT_EQ(l.reader.Chunks().Items(2)->Block.Make(), BlockOf({6, 7}));
  // Three empty captions and no field lines: version 1 shows neither names nor header fields.
  EXPECT_EQ(DumpClassTree(l.tree), "\n\n\n");
}

// A bank of version 4 with basic headers: sample 0 shows its name and all fields, the later
// samples their index and their two lengths, and they keep sample 0's other fields.
TEST(FsbBank, Version4BasicHeadersInheritTheFirstFullHeader) {
  // Every field differs from its default and from the others, so each dumped line proves that its
  // own field was read.
  SampleHeaderFields f{.name = "engine_loop",
                       .lengthsamples = 1000,
                       .lengthcompressedbytes = 4,
                       .loopstart = 1,
                       .loopend = 999,
                       .mode = 512,
                       .deffreq = 22050,
                       .defvol = 255,
                       .defpan = -3,
                       .defpri = 128,
                       .numchannels = 2,
                       .mindistance = 1.5f,
                       .maxdistance = 1000.25f,
                       .varfreq = 7,
                       .varvol = 8,
                       .varpan = -9};
  Bytes headers = FullHeader(f);
  for (Bytes h : {BasicHeader(500, 2), BasicHeader(600, 1)})
    headers.insert(headers.end(), h.begin(), h.end());
  Bytes b;
  PutText(b, "FSB4");
  PutU32(b, 3);
  // Here the headers-size field counts the headers alone, 80 + 8 + 8 = 96, so the data start at 48
  // + 96 = 144.
  PutU32(b, static_cast<std::uint32_t>(headers.size()));
  // The flag word at 20 is 2, marking the headers after the first as basic.
  PadTo(b, 20);
  PutU32(b, 2);
  PadTo(b, 48);
  b.insert(b.end(), headers.begin(), headers.end());
  // The seven data bytes split by the compressed lengths 4, 2 and 1.
  for (std::uint8_t v = 1; v <= 7; ++v) b.push_back(v);

  Loaded l;
  Load(l, b);
  EXPECT_TRUE(l.complete);
  // Floats are dumped with two decimals. The basic samples show their index as caption and only
  // their two lengths.
  EXPECT_EQ(DumpClassTree(l.tree),
            "engine_loop\n"
            "  lengthsamples = 1000\n"
            "  lengthcompressedbytes = 4\n"
            "  loopstart = 1\n"
            "  loopend = 999\n"
            "  mode = 512\n"
            "  deffreq = 22050\n"
            "  defvol = 255\n"
            "  defpan = -3\n"
            "  defpri = 128\n"
            "  numchannels = 2\n"
            "  mindistance = 1.50\n"
            "  maxdistance = 1000.25\n"
            "  varfreq = 7\n"
            "  varvol = 8\n"
            "  varpan = -9\n"
            "1\n"
            "  lengthsamples = 500\n"
            "  lengthcompressedbytes = 2\n"
            "2\n"
            "  lengthsamples = 600\n"
            "  lengthcompressedbytes = 1\n");
  const TFSBData& second = *l.reader.Chunks().Items(1);
  EXPECT_EQ(second.Header.lengthsamples, 500u);
  EXPECT_EQ(second.Header.lengthcompressedbytes, 2u);
  // loopend, deffreq and numchannels come from sample 0's full header, while both lengths are the
  // basic header's own.
  EXPECT_EQ(second.Header.loopend, 999u);
  EXPECT_EQ(second.Header.deffreq, 22050u);
  EXPECT_EQ(second.Header.numchannels, 2);
  EXPECT_EQ(second.Block.Make(), BlockOf({5, 6}));
  EXPECT_EQ(l.reader.Chunks().Items(2)->Block.Make(), BlockOf({7}));
  // The first sample keeps its own lengths.
  EXPECT_EQ(l.reader.Chunks().Items(0)->Header.lengthsamples, 1000u);
}

// ---- Version 5 ----------------------------------------------------------------------------------

constexpr std::uint32_t kMore = 1;
// Bit 0x20 of a sample's first word marks stereo. Without a channel chunk, the dump shows
// numchannels 2.
constexpr std::uint32_t kStereo = 0x20;

// Packs a chunk word: the type in bits 24 and up, the payload size shifted left by one, and bit 0
// set when another chunk follows. For example, Chunk(6, 8, true) gives 0x06000011.
std::uint32_t Chunk(std::uint32_t type, std::uint32_t size, bool more) {
  return (type << 24) | (size << 1) | (more ? 1u : 0u);
}

// The two header words of a version 5 sample, and the raw chunk bytes written after them.
struct Fsb5Sample {
  std::uint32_t w1 = 0, w2 = 0;
  Bytes chunks;
};

// A bank of version 5: the sample headers, then the name table when names are given, then data.
Bytes Fsb5Bank(const std::vector<Fsb5Sample>& samples, const std::vector<std::string>& names,
               const Bytes& data) {
  Bytes headers;
  for (const auto& s : samples) {
    PutU32(headers, s.w1);
    PutU32(headers, s.w2);
    headers.insert(headers.end(), s.chunks.begin(), s.chunks.end());
  }
  Bytes table;
  // Each name gets a 32-bit offset counted from the table start, past all the offsets. For alpha,
  // beta and gamma these are 12, 18 and 23, and the 29-byte table is padded to 32.
  if (!names.empty()) {
    Bytes text;
    for (const auto& n : names) {
      PutU32(table, static_cast<std::uint32_t>(4 * names.size() + text.size()));
      PutText(text, n);
      text.push_back(0);
    }
    table.insert(table.end(), text.begin(), text.end());
    PadTo(table, (table.size() + 15) / 16 * 16);
  }
  Bytes b;
  PutText(b, "FSB5");
  PutU32(b, 1);
  PutU32(b, static_cast<std::uint32_t>(samples.size()));
  PutU32(b, static_cast<std::uint32_t>(headers.size()));
  PutU32(b, static_cast<std::uint32_t>(table.size()));
  PutU32(b, static_cast<std::uint32_t>(data.size()));
  // Bytes 24 to 59 are filled with 0xCC; the sample headers begin at 60.
  PadTo(b, 60, 0xCC);
  b.insert(b.end(), headers.begin(), headers.end());
  // The data start at 60 + headers + table, so named and unnamed banks put the same data at
  // different file offsets.
  b.insert(b.end(), table.begin(), table.end());
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// Three samples: stereo without chunks at data offset 0; one with a loop, a channel chunk that
// overrides its stereo bit and a frequency at offset 64; a plain mono one at offset 128, which
// runs to the end of the file.
std::vector<Fsb5Sample> ThreeFsb5Samples() {
  // w1 0x22 is dumped as mode 34 with two channels. Its offset bits, from bit 8 up, are 0, so it
  // starts at data byte 0. It ends where the next sample begins, which makes it 64 bytes.
  Fsb5Sample plain{.w1 = kStereo | 0x02, .w2 = 100 << 2, .chunks = {}};
  // The offset bits 1 << 8 put this sample at data byte 64. The low bits 3 of w2 leave
  // lengthsamples at the 200 the dump expects.
  Fsb5Sample looped{.w1 = (1u << 8) | kStereo | kMore, .w2 = 200 << 2 | 3, .chunks = {}};
  // A chunk of type 6 with 8 payload bytes, holding loopstart 5 and loopend 90.
  PutU32(looped.chunks, Chunk(6, 8, true));
  PutU32(looped.chunks, 5);
  PutU32(looped.chunks, 90);
  // Type 2 with one byte sets 6 channels, overriding the 2 of the stereo bit.
  PutU32(looped.chunks, Chunk(2, 1, true));
  looped.chunks.push_back(6);
  // Type 4 with four bytes and no chunk after it sets the frequency 48000.
  PutU32(looped.chunks, Chunk(4, 4, false));
  PutU32(looped.chunks, 48000);
  // The offset bits 2 << 8 put this sample at data byte 128. As the last sample it runs to the
  // end, 148 − 128 = 20 bytes.
  Fsb5Sample mono{.w1 = 2u << 8, .w2 = 300 << 2, .chunks = {}};
  return {plain, looped, mono};
}

// 148 bytes counting up from 0, so each sample's slice shows where it began.
Bytes Fsb5Data() {
  Bytes data;
  for (int i = 0; i < 148; ++i) data.push_back(static_cast<std::uint8_t>(i));
  return data;
}

// Only the captions vary. Each row lists lengths, mode, deffreq and numchannels, and loop points
// only for the sample that has a loop chunk.
std::string Fsb5Dump(const std::string& first, const std::string& second,
                     const std::string& third) {
  return first +
         "\n"
         "  lengthsamples = 100\n"
         "  lengthcompressedbytes = 64\n"
         "  mode = 34\n"
         "  deffreq = 44100\n"
         "  numchannels = 2\n" +
         second +
         "\n"
         "  lengthsamples = 200\n"
         "  lengthcompressedbytes = 64\n"
         "  loopstart = 5\n"
         "  loopend = 90\n"
         "  mode = 33\n"
         "  deffreq = 48000\n"
         "  numchannels = 6\n" +
         third +
         "\n"
         "  lengthsamples = 300\n"
         "  lengthcompressedbytes = 20\n"
         "  mode = 0\n"
         "  deffreq = 44100\n"
         "  numchannels = 1\n";
}

TEST(FsbBank, Version5WithoutNamesNamesSamplesByIndex) {
  Loaded l;
  Load(l, Fsb5Bank(ThreeFsb5Samples(), {}, Fsb5Data()));
  EXPECT_TRUE(l.complete);
  EXPECT_EQ(DumpClassTree(l.tree), Fsb5Dump("0", "1", "2"));
  const Bytes data = Fsb5Data();
  const TFSBChunks& chunks = l.reader.Chunks();
  EXPECT_EQ(chunks.Items(0)->Block.Make(), BlockOf(Bytes(data.begin(), data.begin() + 64)));
  EXPECT_EQ(chunks.Items(1)->Block.Make(), BlockOf(Bytes(data.begin() + 64, data.begin() + 128)));
  EXPECT_EQ(chunks.Items(2)->Block.Make(), BlockOf(Bytes(data.begin() + 128, data.end())));
  const TFSBSampleHeader& looped = chunks.Items(1)->Header;
  EXPECT_EQ(looped.loopstart, 5u);
  EXPECT_EQ(looped.loopend, 90u);
  EXPECT_EQ(looped.lengthcompressedbytes, 64u);
  // defvol stays 0 because no chunk sets it.
  EXPECT_EQ(looped.defvol, 0);
  // The loop of one sample does not carry over to the next.
  EXPECT_EQ(chunks.Items(2)->Header.loopend, 0u);
  EXPECT_EQ(chunks.Items(2)->Version, 5);
}

TEST(FsbBank, Version5TakesNamesFromItsNameTable) {
  Loaded l;
  Load(l, Fsb5Bank(ThreeFsb5Samples(), {"alpha", "beta", "gamma"}, Fsb5Data()));
  EXPECT_TRUE(l.complete);
  EXPECT_EQ(DumpClassTree(l.tree), Fsb5Dump("alpha", "beta", "gamma"));
  EXPECT_EQ(l.reader.Chunks().Items(1)->Name, "beta");
  // The data start lies behind the name table.
  const Bytes data = Fsb5Data();
  EXPECT_EQ(l.reader.Chunks().Items(0)->Block.Make(),
            BlockOf(Bytes(data.begin(), data.begin() + 64)));
}

// The sample is left out with a message that says why, as a damaged one is.
TEST(FsbBank, Version5UnknownChunkEndsTheLoadAtThatSample) {
  FakeUiLinks links;
  auto samples = ThreeFsb5Samples();
  // Replaces the second sample's chunks with one chunk of type 3 and four bytes, a type the reader
  // does not know.
  samples[1].chunks.clear();
  PutU32(samples[1].chunks, Chunk(3, 4, false));
  PutU32(samples[1].chunks, 0);
  Loaded l;
  Load(l, Fsb5Bank(samples, {}, Fsb5Data()), links, "sfx.fsb");
  EXPECT_FALSE(l.complete);
  ASSERT_EQ(links.messages.size(), 1u);
  EXPECT_EQ(links.messages[0].text,
            "Error \"EReadError\" in TFSBFile.LoadFromFile() on sample [1] of \"sfx.fsb\": the "
            "sample's header holds a chunk of type 3, which is not known");
  EXPECT_EQ(links.messages[0].caption, kCaptionError);
  // The load stops at sample 1: sample 0 keeps its node, and sample 1 gets an empty node without
  // payload. The list still has three slots, with slot 1 null.
  ASSERT_EQ(l.tree.Root.Children().size(), 2u);
  EXPECT_EQ(l.tree.Root.Children()[0]->Caption(), "0");
  const TClassNode& stopped = *l.tree.Root.Children()[1];
  EXPECT_EQ(stopped.Caption(), "");
  EXPECT_EQ(stopped.AsPayload<TFSBData>(), nullptr);
  EXPECT_EQ(l.reader.Chunks().Count(), 3u);
  EXPECT_NE(l.reader.Chunks().Items(0), nullptr);
  EXPECT_EQ(l.reader.Chunks().Items(1), nullptr);
}

// ---- Damaged banks ------------------------------------------------------------------------------

struct DamagedCase {
  const char* label;
  Bytes file;
  const char* message;   // part of the message shown
  std::size_t nodes;     // top-level nodes left
  std::size_t withData;  // of which carry a sample
};

// Writes v in host byte order over four bytes of a copy; at + 4 must not pass the end.
Bytes Patched(Bytes b, std::size_t at, std::uint32_t v) {
  std::memcpy(b.data() + at, &v, 4);
  return b;
}

std::vector<DamagedCase> DamagedBanks() {
  // In this bank the second header starts at 48 + 80, so its lengthcompressedbytes lies at 48 + 80
  // + 36.
  const Bytes v4 = LayoutBank({"", '4', 0, false, {}, true});
  const Bytes v5 = Fsb5Bank(ThreeFsb5Samples(), {}, Fsb5Data());
  const Bytes named = Fsb5Bank(ThreeFsb5Samples(), {"alpha", "beta", "gamma"}, Fsb5Data());
  const std::size_t v5Second = 60 + 8;                      // w1 of the second sample
  // The table starts at 109: 60, plus 8 for the plain sample, plus 8 + 25 for the looped one with
  // its three chunks, plus 8 for the mono one.
  const std::size_t table = 60 + 8 + (8 + 12 + 5 + 8) + 8;  // behind the three sample headers
  Bytes unterminated = named;
  // Overwrites the 17 name bytes and 3 padding bytes with 'x' up to the table's end. The data's
  // first byte is 0, so the load must find the name unterminated by the table's size, not by the
  // next zero in the file.
  std::memset(unterminated.data() + table + 12, 'x', 16 + 4);  // names and padding
  // nodes counts the empty node of the sample the load stopped at. A bad offset for sample 1 stops
  // at sample 0, because sample 0's length runs to sample 1's offset. Moving sample 0 to 192 gives
  // 64 − 192 = −128.
  std::vector<DamagedCase> cases = {
      {"headers_size_v2", Patched(LayoutBank({"", '2', 0, false, {}, false}), 8, 0xFFFFFFF0),
       "past the end", 1, 0},
      {"second_past_end_v4", Patched(v4, 48 + 80 + 36, 1000), "past the end", 2, 1},
      {"negative_length_v5", Patched(v5, 60, (3u << 8) | kStereo), "negative", 1, 0},
      {"offset_past_end_v5", Patched(v5, v5Second, 0xFFFFFF00 | kMore), "past the end", 1, 0},
      {"name_offset_v5", Patched(named, table + 4, 0x10000), "name offset", 2, 1},
      {"name_unterminated_v5", unterminated, "does not end", 1, 0},
      {"chunk_past_end_v5", Patched(v5, v5Second + 8, Chunk(6, 0x7FFFFF, false)), "past the end", 2,
       1},
      {"chunk_too_short_v5", Patched(v5, v5Second + 8, Chunk(6, 0, true)), "past the end", 2, 1},
  };
  return cases;
}

// Each damaged bank must give exactly one error message naming the file, and keep the nodes read
// before the fault.
TEST(FsbBank, DamagedBanksEndTheLoadWithAMessageKeepingWhatWasRead) {
  for (const DamagedCase& c : DamagedBanks()) {
    SCOPED_TRACE(c.label);
    FakeUiLinks links;
    Loaded l;
    Load(l, c.file, links, "bank.fsb");
    EXPECT_FALSE(l.complete);
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_NE(links.messages[0].text.find("in TFSBFile.LoadFromFile() on"), std::string::npos)
        << links.messages[0].text;
    EXPECT_NE(links.messages[0].text.find(" of \"bank.fsb\": "), std::string::npos)
        << links.messages[0].text;
    EXPECT_NE(links.messages[0].text.find(c.message), std::string::npos) << links.messages[0].text;
    EXPECT_EQ(links.messages[0].caption, kCaptionError);
    ASSERT_EQ(l.tree.Root.Children().size(), c.nodes);
    std::size_t withData = 0;
    // Counts the nodes that carry a sample; the failing sample's node has none.
    for (const auto& node : l.tree.Root.Children()) withData += node->AsPayload<TFSBData>() ? 1 : 0;
    EXPECT_EQ(withData, c.withData);
  }
}

// Files that are no bank, or whose file header cannot be right, are refused before anything
// changes: the tree and the samples of the last load stay, and the refusal names the file.
TEST(FsbBank, FilesThatAreNoBankAreRefusedLeavingTheLastLoad) {
  struct Case {
    const char* label;
    Bytes file;
    const char* reason;
  };
  // Covers a wrong magic or version digit, a file header cut short, and a sample count too large
  // for the file.
  const Case cases[] = {
      {"container_file", Bytes{'M', 'O', 'I', 'K', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       "it does not begin with \"FSB\" and a version digit from 1 to 5"},
      {"one_byte", Bytes{'F'}, "it does not begin with \"FSB\" and a version digit from 1 to 5"},
      {"version_6", Bytes{'F', 'S', 'B', '6', 0, 0, 0, 0},
       "it does not begin with \"FSB\" and a version digit from 1 to 5"},
      {"header_cut", Bytes{'F', 'S', 'B', '3', 1, 0},
       "it is shorter than the 24-byte file header of version 3"},
      {"count_v1", Patched(LayoutBank({"", '1', 0, false, {}, false}), 4, 0xFFFFFFFF),
       "its header counts 4294967295 samples, more than the file can hold"},
      {"count_v5", Patched(Fsb5Bank(ThreeFsb5Samples(), {}, Fsb5Data()), 8, 1000),
       "its header counts 1000 samples, more than the file can hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeUiLinks links;
    Loaded l;
    // A good bank is loaded first, so the test can see that a refused load leaves the tree and the
    // sample objects as they were.
    Load(l, Fsb5Bank(ThreeFsb5Samples(), {}, Fsb5Data()));
    const std::string before = DumpClassTree(l.tree);
    // Keeps the pointer to check that the same object is still there afterwards, not an equal new
    // one.
    const TFSBData* sample = l.reader.Chunks().Items(1);
    try {
      Load(l, c.file, links, "sounds.fsb");
      ADD_FAILURE() << "not refused";
    } catch (const EFileError& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("\"sounds.fsb\" is not an FSB sound bank: ") + c.reason);
    }
    EXPECT_TRUE(links.messages.empty());
    EXPECT_EQ(DumpClassTree(l.tree), before);
    EXPECT_EQ(l.reader.Chunks().Count(), 3u);
    EXPECT_EQ(l.reader.Chunks().Items(1), sample);
  }
}

// Every cut of a bank, and a byte of 0xFF at every place, is refused, or ends as a load or with
// one error message; whatever samples it keeps lie inside the file. Under the sanitizers this also
// shows any read outside the file.
TEST(FsbBank, EveryCutAndPatchedByteIsReadSafely) {
  // A version 4 bank with a basic header, a version 3.1 bank with full headers, and a named
  // version 5 bank.
  const std::vector<Bytes> banks = {LayoutBank({"", '4', 0, true, {}, true}),
                                    LayoutBank({"", '3', 0x00030001, false, {}, true}),
                                    Fsb5Bank(ThreeFsb5Samples(), {"a", "b", "c"}, Fsb5Data())};
  FakeUiLinks links;
  // Each file gets a fresh Loaded. A refusal must come as EFileError with no message and an empty
  // tree. A complete load must have a sample on every node, and any other load must report exactly
  // one error.
  const auto expectReadOrReported = [&links](const Bytes& file) {
    links.messages.clear();
    Loaded l;
    try {
      Load(l, file, links);
    } catch (const EFileError&) {
      EXPECT_TRUE(links.messages.empty());
      EXPECT_TRUE(l.tree.Root.Children().empty());
      return;
    }
    const auto& nodes = l.tree.Root.Children();
    std::size_t withData = 0;
    for (const auto& node : nodes) {
      if (const auto* sample = node->AsPayload<TFSBData>()) {
        ++withData;
        // No sample may hold more bytes than the file.
        EXPECT_LE(SampleBytes(sample->Block).size(), file.size());
      }
    }
    if (l.complete) {
      EXPECT_TRUE(links.messages.empty());
      EXPECT_EQ(withData, nodes.size());
      EXPECT_EQ(l.reader.Chunks().Count(), nodes.size());
    } else {
      ASSERT_EQ(links.messages.size(), 1u);
      EXPECT_NE(links.messages[0].text.find("in TFSBFile.LoadFromFile() on"), std::string::npos)
          << links.messages[0].text;
      EXPECT_EQ(links.messages[0].caption, kCaptionError);
    }
  };
  for (const Bytes& bank : banks) {
    // bank[3] is the version character, so the trace reads as the digit.
    SCOPED_TRACE(testing::Message() << "bank of version " << bank[3]);
    // n runs up to and including bank.size(), so both the empty file and the whole bank are tried.
    for (std::size_t n = 0; n <= bank.size(); ++n) {
      SCOPED_TRACE(testing::Message() << "cut to " << n << " bytes");
      expectReadOrReported(Bytes(bank.begin(), bank.begin() + static_cast<std::ptrdiff_t>(n)));
    }
    for (std::size_t at = 0; at < bank.size(); ++at) {
      SCOPED_TRACE(testing::Message() << "0xFF at byte " << at);
      Bytes patched = bank;
      patched[at] = 0xFF;
      expectReadOrReported(patched);
    }
  }
}

// ---- Files --------------------------------------------------------------------------------------

TEST(FsbBank, LoadFromFileReplacesTheTreeAndTheSamples) {
  // Loading into the same reader and tree twice must replace the first bank's three samples with
  // the second's two.
  test::TempDir dir;
  const std::string name = dir.File("bank.fsb");
  test::WriteFileBytes(name, Fsb5Bank(ThreeFsb5Samples(), {}, Fsb5Data()));
  TFSBFile reader;
  TClassTree tree;
  ASSERT_TRUE(reader.LoadFromFile(name, tree, test::QuietLinks()));
  EXPECT_EQ(tree.Root.Children().size(), 3u);

  test::WriteFileBytes(name, LayoutBank({"", '4', 0, false, {}, true}));
  ASSERT_TRUE(reader.LoadFromFile(name, tree, test::QuietLinks()));
  EXPECT_EQ(tree.Root.Children().size(), 2u);
  EXPECT_EQ(reader.Chunks().Count(), 2u);

  // A file that cannot be read, or is no bank, changes nothing; the refusal names it.
  EXPECT_THROW(reader.LoadFromFile(dir.File("missing.fsb"), tree, test::QuietLinks()), EFileError);
  test::WriteFileBytes(dir.File("text.fsb"), {'h', 'i'});
  try {
    // The full path is passed in, but the refusal is expected to show only the file's name.
    reader.LoadFromFile(dir.File("text.fsb"), tree, test::QuietLinks());
    ADD_FAILURE() << "not refused";
  } catch (const EFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "\"text.fsb\" is not an FSB sound bank: it does not begin "
              "with \"FSB\" and a version digit from 1 to 5");
  }
  EXPECT_EQ(tree.Root.Children().size(), 2u);
  EXPECT_EQ(reader.Chunks().Count(), 2u);

  // A damaged bank is named in the message.
  Bytes damaged = LayoutBank({"", '4', 0, false, {}, true});
  // Cutting the last data byte leaves sample 1 one byte short, so the load stops there.
  damaged.resize(damaged.size() - 1);
  test::WriteFileBytes(name, damaged);
  FakeUiLinks links;
  // A damaged bank makes LoadFromFile return false and report through the links rather than throw.
  EXPECT_FALSE(reader.LoadFromFile(name, tree, links));
  ASSERT_EQ(links.messages.size(), 1u);
  EXPECT_NE(links.messages[0].text.find("on sample [1] of \"bank.fsb\": "), std::string::npos)
      << links.messages[0].text;
}

}  // namespace
}  // namespace dravik
