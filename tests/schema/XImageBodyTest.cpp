/*
 * Checks ReadXImageBody, which parses an image body into its field values and the byte offset
 * where each field lies. ImageBytes builds each body from ImageFields in reading order. An
 * optional four-byte block, the byte-counted pitch and level-offset lists, and a compression word
 * plus one extra byte (written only when the format is above 8) move every later offset. The table
 * test recomputes each offset from those rules. Other tests cut bodies short or give counts larger
 * than the body, expect EReadError, and check the format and compression name lookups at and past
 * the ends of their tables.
 */
#include "schema/XImageBody.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/Errors.h"
#include "support/ZypFileBuilder.h"

namespace dravik {
namespace {

using test::Bytes;
using test::PutU16;
using test::PutU32;
using test::PutVar;

// The defaults describe a 4 by 2 image with one pitch of 16, one level at offset 0 and 32 bytes of
// data; each case changes only the fields it tests.
struct ImageFields {
  std::uint32_t name = 1;
  std::uint16_t width = 4, height = 2, mipField = 1, flags = 2;
  bool editionBlock = false;
  std::vector<std::uint32_t> pitches{16};
  std::vector<std::uint32_t> offsets{0};
  std::uint32_t format = 1;
  std::uint32_t compression = 0;  // written when the format is above 8
  std::uint32_t dataSize = 32;
  std::uint32_t palette = 0;
};

// Every body starts with three bytes the reader skips, which is why NameOffset is 3 in every case.
Bytes ImageBytes(const ImageFields& s) {
  Bytes b{7, 8, 9};
  PutVar(b, s.name);
  PutU16(b, s.width);
  PutU16(b, s.height);
  PutU16(b, s.mipField);
  PutU16(b, s.flags);
  if (s.editionBlock) PutU32(b, 0xEEEEEEEE);
  // Each list is preceded by a single count byte.
  b.push_back(static_cast<std::uint8_t>(s.pitches.size()));
  for (auto p : s.pitches) PutU32(b, p);
  b.push_back(static_cast<std::uint8_t>(s.offsets.size()));
  for (auto o : s.offsets) PutU32(b, o);
  PutU32(b, s.format);
  // Format 8 still has no compression; from 9 up, four bytes of compression and one more byte
  // follow, which is the 5 added to DataSizeOffset in the checks.
  if (s.format > 8) {
    PutU32(b, s.compression);
    b.push_back(0xCC);
  }
  PutVar(b, s.dataSize);
  // The data is dataSize copies of one marker byte, so a wrong DataOffset shows up in the byte
  // check near the end of the loop.
  b.insert(b.end(), s.dataSize, 0xDD);
  PutVar(b, s.palette);
  return b;
}

TEST(XImageBody, ReadsEveryFieldAndWhereItLies) {
  struct Case {
    const char* what;
    ImageFields fields;
  };
  ImageFields plain;
  ImageFields paletted;
  paletted.format = 7;
  paletted.editionBlock = true;
  paletted.palette = 300;  // two varint bytes
  paletted.name = 200;
  ImageFields eight = plain;
  eight.format = 8;
  ImageFields dxt1;
  dxt1.format = 9;
  dxt1.compression = 2;
  dxt1.mipField = 0x0203;  // only the low byte counts
  dxt1.pitches = {8, 8, 8};
  dxt1.offsets = {0, 8, 16};
  dxt1.dataSize = 200;  // two varint bytes
  ImageFields other;
  other.format = 30;  // above the DXT formats, still compressed
  other.compression = 7;
  other.pitches = {};
  other.offsets = {};
  other.dataSize = 0;
  const Case cases[] = {{"format 1", plain},
                        {"format 7 with block", paletted},
                        {"format 8", eight},
                        {"format 9", dxt1},
                        {"format 30", other}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ImageFields& s = c.fields;
    const Bytes bytes = ImageBytes(s);
    const TXImageBody b = ReadXImageBody(bytes, s.editionBlock);
    // Values below 128 take one varint byte and the ones used here take two, so a name of 200
    // shifts every later offset by one.
    const std::size_t nameSize = s.name < 128 ? 1 : 2;
    EXPECT_EQ(b.NameOffset, 3u);
    EXPECT_EQ(b.NameIndex, s.name);
    EXPECT_EQ(b.Width, s.width);
    EXPECT_EQ(b.Height, s.height);
    EXPECT_EQ(b.MipField, s.mipField);
    EXPECT_EQ(b.MipLevels, s.mipField & 0xFF);
    EXPECT_EQ(b.Flags, s.flags);
    EXPECT_EQ(b.HasEditionBlock, s.editionBlock);
    // Plain case: 3 skipped bytes, 1 name byte, 8 bytes of width, height, mip field and flags, no
    // block and 1 count byte give 13; the paletted case adds a name byte and the 4-byte block,
    // giving 18.
    const std::size_t pitches = 3 + nameSize + 8 + (s.editionBlock ? 4 : 0) + 1;
    EXPECT_EQ(b.PitchCount, s.pitches.size());
    EXPECT_EQ(b.PitchesOffset, pitches);
    EXPECT_EQ(b.LevelOffsetCount, s.offsets.size());
    // For the format 9 case, 13 + 3 pitches of 4 bytes + 1 count byte puts the level offsets at
    // 26.
    EXPECT_EQ(b.LevelOffsetsOffset, pitches + 4 * s.pitches.size() + 1);
    EXPECT_EQ(b.Format, s.format);
    EXPECT_EQ(b.HasCompression, s.format > 8);
    EXPECT_EQ(b.Compression, s.format > 8 ? s.compression : 0u);
    // Continuing that case: 26 + 12 offset bytes + 4 format bytes + 5 compression bytes gives 47,
    // then two varint bytes for 200 put the data at 49.
    EXPECT_EQ(b.DataSizeOffset,
              b.LevelOffsetsOffset + 4 * s.offsets.size() + 4 + (s.format > 8 ? 5 : 0));
    EXPECT_EQ(b.DataSize, s.dataSize);
    EXPECT_EQ(b.DataOffset, b.DataSizeOffset + (s.dataSize < 128 ? 1 : 2));
    EXPECT_EQ(b.PaletteOffset, b.DataOffset + s.dataSize);
    EXPECT_EQ(b.PaletteId, s.palette);
    // End equal to the body size shows the palette varint was the last thing read.
    EXPECT_EQ(b.End, bytes.size());
    if (!s.pitches.empty()) {
      // The pitches here are below 256, so the byte at PitchesOffset equals the whole first pitch.
      EXPECT_EQ(bytes[b.PitchesOffset], s.pitches[0]);
    }
    if (s.dataSize) {
      EXPECT_EQ(bytes[b.DataOffset], 0xDD);
    }
  }
}

TEST(XImageBody, CompressionFollowsTheFormatAloneInEveryEdition) {
  // Only the format number decides: 8 and below have no compression, 9 up to the largest 32-bit
  // value have it.
  for (std::uint32_t f : {0u, 7u, 8u}) EXPECT_FALSE(XImageHasCompression(f)) << f;
  for (std::uint32_t f : {9u, 10u, 11u, 12u, 39u, 0xFFFFFFFFu})
    EXPECT_TRUE(XImageHasCompression(f)) << f;
}

TEST(XImageBody, EveryTruncationIsAReadError) {
  ImageFields s;
  // Format 10, the block, two-entry lists and a palette make every optional part present, so some
  // cut lands inside each of them.
  s.format = 10;
  s.editionBlock = true;
  s.pitches = {16, 8};
  s.offsets = {0, 16};
  s.dataSize = 24;
  s.palette = 5;
  const Bytes full = ImageBytes(s);
  ASSERT_NO_THROW(ReadXImageBody(full, true));
  // Every prefix from empty to one byte short must throw, while the full body above must not.
  for (std::size_t n = 0; n < full.size(); ++n) {
    const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_THROW(ReadXImageBody(cut, true), EReadError) << "length " << n;
  }
}

TEST(XImageBody, SizesFromTheBodyAreCheckedAgainstIt) {
  // A data size far beyond the body, the largest a varint holds.
  ImageFields big;
  // With no data, only the palette follows the data-size varint, so the body can be cut exactly at
  // DataSizeOffset.
  big.dataSize = 0;
  Bytes b = ImageBytes(big);
  const TXImageBody ok = ReadXImageBody(b, false);
  Bytes huge(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(ok.DataSizeOffset));
  // 64 padding bytes are far fewer than this size, so the reader must compare the size to the body
  // instead of reading past it.
  PutVar(huge, 268435455);
  huge.insert(huge.end(), 64, 0);
  EXPECT_THROW(ReadXImageBody(huge, false), EReadError);

  // A pitch count of 255 with a few entries only.
  Bytes lists{0, 0, 0, 1, 4, 0, 2, 0, 1, 0, 0, 0, 255};
  // The 40 padding bytes hold ten four-byte pitches, far short of the 255 the count claims.
  lists.insert(lists.end(), 40, 0);
  EXPECT_THROW(ReadXImageBody(lists, false), EReadError);
}

TEST(XImageBody, FormatAndCompressionNamesStayInsideTheirTables) {
  // The second argument picks between two tables: 11 and 19 name different formats in each.
  EXPECT_EQ(XImageFormatName(11, true), "DXT5");
  EXPECT_EQ(XImageFormatName(11, false), "NgcRGBA8");
  EXPECT_EQ(XImageFormatName(19, true), "NgcCI12A4");
  EXPECT_EQ(XImageFormatName(19, false), "NgcCI8");
  // 39 is still inside the true table and 27 already lies past the false table; out of range gives
  // [OUT] followed by the number in decimal.
  EXPECT_EQ(XImageFormatName(39, true), "Count");
  EXPECT_EQ(XImageFormatName(40, true), "[OUT]40");
  EXPECT_EQ(XImageFormatName(27, false), "[OUT]27");
  EXPECT_EQ(XImageFormatName(0xFFFFFFFF, false), "[OUT]4294967295");
  // The compression table ends at 4.
  EXPECT_EQ(XImageCompressionName(4), "ForceDXT5");
  EXPECT_EQ(XImageCompressionName(5), "[OUT]5");
}

}  // namespace
}  // namespace dravik
