/*
 * Checks the reading of a clip-library body into a layout of channels, clips and tracks with their
 * offsets, and the naming of channel key types. WriteLibrary builds a body from Track and Clip
 * descriptions and notes where each part begins, so the tests can compare those offsets with the
 * ones ReadClipLibraryLayout reports. A clip's track list is either counted, or compact with no
 * count and no channel numbers. Corrupted counts and every short prefix must raise EReadError.
 */
#include "schema/ClipLibraryLayout.h"

#include <gtest/gtest.h>

#include "document/Errors.h"
#include "support/WalkFixture.h"

namespace dravik {
namespace {

using test::Bytes;
using test::PutF32;
using test::PutU16;
using test::PutU32;
using test::PutVar;

// The top byte picks the axis suffix (0 gives .x, 1 gives .y, 2 gives .z, others none) and the low
// 16 bits pick the kind, so 0x01000103 gives rotation plus .y. A kind of 0x0100 or 0x1100 shows as
// childs with no suffix, and an unknown kind leaves only the suffix.
TEST(ClipLibraryLayout, KeyTypeNames) {
  const struct {
    std::uint32_t code;
    const char* name;
  } cases[] = {
      {0x00000102, "pos.x"},      {0x01000103, "rotation.y"}, {0x02000104, "scale.z"},
      {0x00000401, "texpos.x"},   {0x01000904, "rescale.y"},  {0x03000102, "pos"},
      {0x00000100, "childs"},     {0x02001100, "childs"},     {0x02000999, ".z"},
      {0x00FF0103, "rotation.x"},  // bits 16 to 23 are not part of the kind
      {0xFF000102, "pos"},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyTypeName(c.code), c.name) << std::hex << c.code;
}

// A clip-library body written from a description, noting where each part begins.
struct Track {
  // An empty track is written as a 16-byte block with no keys; the other fields serve full tracks
  // only.
  bool empty = false;
  std::uint16_t channel = 0;  // written in the explicit layout only
  std::uint16_t flag = 0;
  std::uint32_t keys = 0;
};
struct Clip {
  float duration = 0;
  std::uint32_t name = 0;
  bool compact = false;
  std::vector<Track> tracks;
};
struct Written {
  Bytes body;
  // Offsets of each written part, in writing order. keysAt gets 0 for an empty track so that its
  // entries line up with trackAt.
  std::vector<std::size_t> channelAt, clipAt, clipEnd, trackAt, keysAt;
};

using Channels = std::vector<std::pair<std::uint32_t, std::uint32_t>>;  // key type, node name

Written WriteLibrary(std::uint32_t name, const Channels& channels, const std::vector<Clip>& clips) {
  Written w;
  Bytes& b = w.body;
  PutVar(b, name);
  PutU32(b, static_cast<std::uint32_t>(channels.size()));
  for (auto [type, node] : channels) {
    w.channelAt.push_back(b.size());
    PutU32(b, type);
    PutVar(b, node);
  }
  PutU32(b, static_cast<std::uint32_t>(clips.size()));
  for (const Clip& c : clips) {
    w.clipAt.push_back(b.size());
    PutF32(b, c.duration);
    PutVar(b, c.name);
    // A compact clip stores no track count; the reader takes one track per channel instead.
    if (!c.compact) PutU32(b, static_cast<std::uint32_t>(c.tracks.size()));
    for (const Track& t : c.tracks) {
      w.trackAt.push_back(b.size());
      if (t.empty) {
        PutU16(b, 0x100);
        // The 2-byte 0x100 and these 14 filler bytes span the 16 bytes an empty track takes, as
        // the End checks expect.
        b.insert(b.end(), 14, 0xEE);
        w.keysAt.push_back(0);
        continue;
      }
      PutU32(b, 0x101);
      if (!c.compact) PutU16(b, t.channel);
      PutU16(b, t.flag);
      PutU16(b, 0xAAAA);  // reserved bytes are passed over whatever they hold
      PutU32(b, 0xBBBBBBBB);
      PutU32(b, t.keys);
      w.keysAt.push_back(b.size());
      // Six floats per key, 24 bytes each, so 2 keys take 48.
      for (std::uint32_t k = 0; k < t.keys * 6; ++k) PutF32(b, static_cast<float>(k));
    }
    w.clipEnd.push_back(b.size());
  }
  return w;
}

// Two channels; a compact clip (an empty track, then a full one) and an explicit clip.
Written SampleLibrary() {
  return WriteLibrary(
      1, {{0x102, 2}, {0x01000103, 3}},
      {{1.5f, 2, true, {{true}, {false, 0, 2, 2}}}, {0.25f, 3, false, {{false, 1, 0, 1}}}});
}

TEST(ClipLibraryLayout, ReadsCompactAndExplicitTrackLists) {
  test::WalkDoc d;  // strings: "", alpha, beta, gamma
  const Written w = SampleLibrary();
  ByteReader r(w.body);
  const TClipLibraryLayout lib = ReadClipLibraryLayout(r, d.doc, nullptr, false);

  EXPECT_EQ(lib.LibraryName, "alpha");
  ASSERT_EQ(lib.Channels.size(), 2u);
  EXPECT_EQ(lib.Channels[0].Offset, w.channelAt[0]);
  EXPECT_EQ(lib.Channels[0].KeyType, 0x102u);
  EXPECT_EQ(lib.Channels[0].NodeName, "beta");
  EXPECT_EQ(lib.Channels[1].KeyType, 0x01000103u);
  EXPECT_EQ(lib.Channels[1].NodeName, "gamma");

  ASSERT_EQ(lib.Clips.size(), 2u);
  const TClipLayout& compact = lib.Clips[0];
  EXPECT_EQ(compact.Offset, w.clipAt[0]);
  EXPECT_FLOAT_EQ(compact.Duration, 1.5f);
  EXPECT_EQ(compact.Name, "beta");
  EXPECT_TRUE(compact.Compact);
  EXPECT_EQ(compact.TrackListOffset, w.trackAt[0]);
  EXPECT_EQ(compact.TrackCount, 2u);  // one per channel entry
  ASSERT_EQ(compact.Tracks.size(), 2u);
  EXPECT_TRUE(compact.Tracks[0].Empty);
  EXPECT_EQ(compact.Tracks[0].Offset, w.trackAt[0]);
  EXPECT_EQ(compact.Tracks[0].End, w.trackAt[0] + 16);
  const TClipTrackLayout& full = compact.Tracks[1];
  EXPECT_FALSE(full.Empty);
  EXPECT_EQ(full.Offset, w.trackAt[1]);
  EXPECT_EQ(full.ChannelIndex, 1u);  // its place in the list
  EXPECT_EQ(full.Flag, 2u);
  EXPECT_EQ(full.KeyCount, 2u);
  EXPECT_EQ(full.KeysOffset, w.keysAt[1]);
  EXPECT_EQ(full.End, w.keysAt[1] + 48);
  EXPECT_EQ(compact.End, w.clipEnd[0]);

  const TClipLayout& expl = lib.Clips[1];
  EXPECT_FALSE(expl.Compact);
  EXPECT_EQ(expl.Name, "gamma");
  // The explicit clip starts at clipEnd[0] with a 4-byte duration and a 1-byte name index. Its
  // list offset, 5 bytes on, therefore points at the stored count rather than at the first track.
  EXPECT_EQ(expl.TrackListOffset, w.clipEnd[0] + 5);
  ASSERT_EQ(expl.Tracks.size(), 1u);
  EXPECT_EQ(expl.Tracks[0].ChannelIndex, 1u);  // as stored
  EXPECT_EQ(expl.Tracks[0].Flag, 0u);
  EXPECT_EQ(expl.Tracks[0].KeysOffset, w.keysAt[2]);
  EXPECT_EQ(expl.End, w.body.size());
  EXPECT_EQ(lib.End, w.body.size());
  EXPECT_EQ(r.Pos(), w.body.size());
}

TEST(ClipLibraryLayout, TheLayoutTestFollowsTheEditionAndTakesTheLowHalfOfTheCount) {
  test::WalkDoc d;
  // A counted list of 256 empty tracks: its first bytes are 00 01, those of a compact list.
  std::vector<Track> empties(256, Track{true});
  const Written counted = WriteLibrary(0, {}, {{1, 0, false, empties}});
  {
    ByteReader r(counted.body);
    const TClipLibraryLayout lib = ReadClipLibraryLayout(r, d.doc, nullptr, true);
    EXPECT_FALSE(lib.Clips[0].Compact);
    EXPECT_EQ(lib.Clips[0].TrackCount, 256u);
    EXPECT_EQ(lib.End, counted.body.size());
  }
  {
    // Outside QC and QS the same bytes start a compact list: one track per channel, here none.
    ByteReader r(counted.body);
    const TClipLibraryLayout lib = ReadClipLibraryLayout(r, d.doc, nullptr, false);
    EXPECT_TRUE(lib.Clips[0].Compact);
    EXPECT_EQ(lib.Clips[0].TrackCount, 0u);
    // With the flag false, the count 256 reads as the start of a compact list with no channels, so
    // no tracks are read. The layout ends before the 4 count bytes and the 256 tracks of 16 bytes
    // each.
    EXPECT_EQ(lib.End, counted.body.size() - 256 * 16 - 4);
  }
  {
    // Only the low 16 bits of a stored count count.
    Written high = WriteLibrary(0, {}, {{1, 0, false, {{true}, {true}}}});
    // The count sits 5 bytes into the clip, after the duration and the name; 0x00070002 leaves 2
    // in its low half.
    test::PatchU32(high.body, high.clipAt[0] + 5, 0x00070002);
    ByteReader r(high.body);
    const TClipLibraryLayout lib = ReadClipLibraryLayout(r, d.doc, nullptr, false);
    EXPECT_EQ(lib.Clips[0].TrackCount, 2u);
    EXPECT_EQ(lib.End, high.body.size());
  }
  EXPECT_TRUE(IsCompactTrackList(0x101, false));
  EXPECT_FALSE(IsCompactTrackList(0x101, true));
  EXPECT_FALSE(IsCompactTrackList(0x102, false));
}

TEST(ClipLibraryLayout, CountsBeyondTheBodyAndShortBodiesAreReadErrors) {
  test::WalkDoc d;
  const Written w = SampleLibrary();
  // The one-byte library name puts the channel count at offset 1; the clip count is the 4 bytes
  // before the first clip.
  const std::size_t channelCountAt = 1, clipCountAt = w.clipAt[0] - 4;
  const struct {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  } patches[] = {
      {"channel count", channelCountAt, 0xFFFFFFFF},
      {"clip count", clipCountAt, 0xFFFFFFFF},
      {"explicit track count", w.clipAt[1] + 5, 0xFFFF},
      {"key count", w.keysAt[1] - 4, 0xFFFFFFFF},
      {"key count of the last track", w.keysAt[2] - 4, 2},
      // Counts whose byte sizes wrap to a few bytes in 32 bits.
      {"wrapping key count", w.keysAt[2] - 4, 0x0AAAAAAB},
      {"wrapping channel count", channelCountAt, 0x33333334},
  };
  // 0x0AAAAAAB keys of 24 bytes come to 2^32 + 8 bytes, and 0x33333334 channels of 5 bytes (as
  // written here) come to 2^32 + 4. A size computed in 32 bits would therefore look small, yet
  // each patch must still throw.
  for (const auto& p : patches) {
    Bytes body = w.body;
    test::PatchU32(body, p.at, p.value);
    ByteReader r(body);
    EXPECT_THROW(ReadClipLibraryLayout(r, d.doc, nullptr, false), EReadError) << p.what;
  }
  // Every prefix shorter than the whole body, down to empty, must throw rather than yield a
  // partial layout.
  for (std::size_t n = 0; n < w.body.size(); ++n) {
    const Bytes body = test::Truncate(w.body, n);
    ByteReader r(body);
    EXPECT_THROW(ReadClipLibraryLayout(r, d.doc, nullptr, false), EReadError) << n << " bytes";
  }
}

}  // namespace
}  // namespace dravik
