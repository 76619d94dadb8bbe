/*
 * Tests the clip file format: EncodeClipFile and DecodeClipFile between a clip and its bytes,
 * SaveToFile and LoadFromFile through a temporary directory, and Assign and Clear. SampleClip and
 * SampleFile describe the same clip, once as an object and once as the bytes its layout calls for,
 * so each test can compare one with the other. Decoding must refuse short, overlong or non-finite
 * data with a message that names the file and the reason, and leave the loaded clip unchanged.
 * Saving must refuse clips the format cannot hold and leave the old file unchanged.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>

#include "animation/AnimKeys.h"
#include "animation/AnimTestSupport.h"
#include "document/Errors.h"
#include "support/TempDir.h"
#include "support/ZypFileBuilder.h"

namespace dravik {
namespace {

using test::Bytes;
using test::Clip;
using test::K;
using test::Track;

// A clip with a flagged track, a track without keys and names that are not ASCII.
TAnimClip SampleClip() {
  // The hip track's first key has handles other than the flat ones K gives, so the test checks
  // that all six floats of a key are kept.
  return Clip("W\xE4lk", 1.5f,
              {
                  Track("hip\xFF", MakeKeyType(kkRotation, 1),
                        {{0.5f, 0.1f, 2, -0.2f, 0, 1}, K(1.5f, -3)}, true),
                  Track("", 0, {}),
                  Track("arm", kkChildsEdited, {K(0.25f, 2)}),
              });
}

// The file as its layout says, field by field.
Bytes SampleFile() {
  // Layout: name text and a zero byte, duration as f32, track count as u16; then each track has
  // its node text and a zero, a u32 key type and a u16 key count; then each key is six f32s: in
  // weight, in angle, out weight, out angle, time, value. In bytes that is 5 + 4 + 2 = 11, then
  // hip 11 + 48, empty track 7, arm 10 + 24: 111 in all.
  Bytes b;
  test::PutText(b, "W\xE4lk");
  test::PutU8(b, 0);
  test::PutF32(b, 1.5f);
  test::PutU16(b, 3);
  test::PutText(b, "hip\xFF");
  test::PutU8(b, 0);
  test::PutU32(b, 0x01000103);
  test::PutU16(b, 2);
  for (float f : {0.5f, 0.1f, 2.0f, -0.2f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.5f, -3.0f})
    test::PutF32(b, f);
  // The empty-named track is just its terminating zero, key type 0 and a key count of 0.
  test::PutU8(b, 0);
  test::PutU32(b, 0);
  test::PutU16(b, 0);
  test::PutText(b, "arm");
  test::PutU8(b, 0);
  test::PutU32(b, 0x1100);
  test::PutU16(b, 1);
  for (float f : {1.0f, 0.0f, 1.0f, 0.0f, 0.25f, 2.0f}) test::PutF32(b, f);
  return b;
}

TEST(ClipFile, LayoutAndRoundTrip) {
  const TAnimClip clip = SampleClip();
  const Bytes file = SampleFile();
  EXPECT_EQ(EncodeClipFile(clip), file);

  TAnimClip read = DecodeClipFile(file);
  EXPECT_EQ(read.Name, clip.Name);
  EXPECT_EQ(read.Duration, clip.Duration);
  ASSERT_EQ(read.Tracks.size(), 3u);
  // The track flag is not stored in the file, so the test sets it back before comparing the rest.
  EXPECT_FALSE(read.Tracks[0].TypeKey.Flag);  // the file has no flag
  read.Tracks[0].TypeKey.Flag = true;
  EXPECT_EQ(read.Tracks, clip.Tracks);

  test::TempDir dir;
  const std::string name = dir.File("walk.zac");
  clip.SaveToFile(name);
  EXPECT_EQ(test::ReadFileBytes(name), file);
  EXPECT_EQ(dir.Listing(), std::set<std::string>{"walk.zac"});  // no temporary left behind
  TAnimClip loaded;
  loaded.LoadFromFile(name);
  EXPECT_EQ(EncodeClipFile(loaded), file);
}

TEST(ClipFile, TruncatedOrOverlongFilesAreRefusedAndTheClipStays) {
  const Bytes file = SampleFile();
  // Every length from 0 bytes up to one byte short must be refused, not only lengths that cut a
  // field in two.
  for (std::size_t n = 0; n < file.size(); ++n)
    EXPECT_THROW(DecodeClipFile(test::Truncate(file, n)), EReadError) << n << " bytes";
  Bytes longer = file;
  longer.push_back(0);
  EXPECT_THROW(DecodeClipFile(longer), EReadError);
  // A track count beyond what the bytes could hold, and a key count beyond the bytes.
  constexpr std::size_t kTrackCountAt = 5 + 4, kFirstKeyCountAt = kTrackCountAt + 2 + 5 + 4;
  for (std::size_t at : {kTrackCountAt, kFirstKeyCountAt}) {
    Bytes bad = file;
    test::Patch(bad, at, {0xFF, 0xFF});
    EXPECT_THROW(DecodeClipFile(bad), EReadError) << at;
  }

  test::TempDir dir;
  test::WriteFileBytes(dir.File("short.zac"), test::Truncate(file, file.size() - 1));
  TAnimClip clip = Clip("kept", 4, {Track("n", kkPos, {K(0, 1), K(1, 2)})});
  const TAnimClip before = clip;
  // The short file and the missing file throw different error types, and neither may touch the
  // clip, so a load must decode the whole file before it assigns.
  EXPECT_THROW(clip.LoadFromFile(dir.File("short.zac")), EReadError);
  EXPECT_THROW(clip.LoadFromFile(dir.File("missing.zac")), EFileError);
  EXPECT_EQ(clip.Name, before.Name);
  EXPECT_EQ(clip.Duration, before.Duration);
  EXPECT_EQ(clip.Tracks, before.Tracks);
}

// A file that is refused keeps the reader's line first; the second names the file and says what
// was wrong. Numbers that are not numbers are refused as well; the clip stays as it was.
TEST(ClipFile, RefusalsSayWhichFileAndWhy) {
  const Bytes file = SampleFile();  // 111 bytes
  ASSERT_EQ(file.size(), 111u);
  // Keys start at 22 and are 24 bytes each; time is the fifth float, so the second key's time is
  // at 22 + 24 + 16 = 62. For the key count case, 65535 × 24 = 1572840 bytes are asked for, while
  // 111 − 22 = 89 bytes leave room for 3 keys.
  constexpr std::size_t kDurationAt = 5, kFirstKeyCountAt = 20, kSecondKeyTimeAt = 22 + 24 + 16;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  const auto patched = [&](std::size_t at, float value) {
    Bytes b = file;
    std::memcpy(b.data() + at, &value, 4);
    return b;
  };
  Bytes manyKeys = file;
  test::Patch(manyKeys, kFirstKeyCountAt, {0xFF, 0xFF});
  Bytes longer = file;
  longer.push_back(0);
  const struct {
    const char* what;
    Bytes bytes;
    std::string line, reason;
  } cases[] = {
      {"a duration that is not a number", patched(kDurationAt, nan),
       "a value that is not a finite number at offset 5 of 111",
       "the clip's duration is not a number"},
      {"an infinite key time", patched(kSecondKeyTimeAt, infinity),
       "a value that is not a finite number at offset 62 of 111",
       "the time of key 2 of track 1 (\"hip\xFF\") is infinite"},
      {"a key count beyond the file", manyKeys,
       "read of 1572840 bytes past the end at offset 22 of 111",
       "track 1 (\"hip\xFF\") says it holds 65535 keys, but the file has room for 3"},
      {"a file that ends in a name", test::Truncate(file, 79),
       "string without its terminating zero at offset 77 of 79",
       "the file ends inside the node name of track 3"},
      {"a byte after the last track", longer, "1 bytes after the last track of the clip",
       "the file goes on after its 3 tracks (1 more bytes): it is no clip file, or a damaged one"},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    const std::string name = dir.File("bad.zac");
    test::WriteFileBytes(name, c.bytes);
    TAnimClip clip = Clip("kept", 4, {Track("n", kkPos, {K(0, 1), K(1, 2)})});
    // Comparing encodings checks name, duration, tracks and keys at once.
    const std::vector<std::uint8_t> before = EncodeClipFile(clip);
    try {
      clip.LoadFromFile(name);
      ADD_FAILURE() << c.what << ": read";
    } catch (const EReadError& e) {
      EXPECT_EQ(std::string(e.what()), c.line + "\n" + name + ": " + c.reason) << c.what;
    }
    EXPECT_EQ(EncodeClipFile(clip), before) << c.what;
  }
}

TEST(ClipFile, ClipsTheFormatCannotHoldAreNotWritten) {
  test::TempDir dir;
  const std::string name = dir.File("old.zac");
  test::WriteFileBytes(name, SampleFile());

  TAnimClip tooManyTracks = Clip("big", 1, {});
  // 65536 is one more than the u16 track count can hold.
  tooManyTracks.Tracks.resize(65536);
  TAnimClip tooManyKeys = Clip("big", 1, {Track("n", kkPos, {})});
  tooManyKeys.Tracks[0].Keys.resize(65536);
  // A name with a zero byte inside cannot be written as zero-terminated text.
  TAnimClip zeroInName = Clip(std::string("a\0b", 3), 1, {});
  for (const TAnimClip* c : {&tooManyTracks, &tooManyKeys, &zeroInName})
    EXPECT_THROW(c->SaveToFile(name), ERangeError);
  EXPECT_EQ(test::ReadFileBytes(name), SampleFile());  // the old file is untouched

  tooManyTracks.Tracks.resize(65535);  // the most a file holds
  EXPECT_EQ(DecodeClipFile(EncodeClipFile(tooManyTracks)).Tracks.size(), 65535u);
}

TEST(ClipFile, AssignIsADeepCopyAndClearKeepsNameAndDuration) {
  TAnimClip source = SampleClip();
  TAnimClip copy;
  copy.Assign(source);
  // Changing the source after Assign must leave the copy alone, both the keys and the node name.
  source.Tracks[0].Keys[0].Value = 42;
  source.Tracks[0].TypeKey.NodeName = "changed";
  EXPECT_EQ(copy.Tracks, SampleClip().Tracks);
  EXPECT_TRUE(copy.Tracks[0].TypeKey.Flag);
  copy.Clear();
  EXPECT_TRUE(copy.Tracks.empty());
  EXPECT_EQ(copy.Name, source.Name);
  EXPECT_EQ(copy.Duration, 1.5f);
}

}  // namespace
}  // namespace dravik
