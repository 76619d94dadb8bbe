// Record lengths and first names of loaded containers: every case is a real file loaded through
// the document, so the measured end shows as the container's size.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "document/ZypLib.h"
#include "document/ZypMeasure.h"
#include "support/FakeUiLinks.h"
#include "support/ZypFileBuilder.h"

namespace dravik {
namespace {

using test::Bytes;
using test::ZypFileBuilder;

// Record bytes written field by field.
class Rec {
 public:
  // Three zero bytes that open the record bodies using them; they count toward the measured size,
  // so the index set of 5 measures 3 + 1 + 10 = 14 bytes.
  Rec& Hdr() { return Zeros(3); }
  // Appends n zero bytes; n of 0 leaves the record unchanged.
  Rec& Zeros(std::size_t n) {
    bytes.insert(bytes.end(), n, 0);
    return *this;
  }
  // This and the fixed-width writers below hand the value to the shared test helpers, which decide
  // the byte order, so records here match what the builder writes elsewhere.
  Rec& U8(std::uint8_t v) {
    test::PutU8(bytes, v);
    return *this;
  }
  Rec& U16(std::uint16_t v) {
    test::PutU16(bytes, v);
    return *this;
  }
  Rec& U32(std::uint32_t v) {
    test::PutU32(bytes, v);
    return *this;
  }
  Rec& I32(std::int32_t v) {
    test::PutI32(bytes, v);
    return *this;
  }
  Rec& F32(float v) {
    test::PutF32(bytes, v);
    return *this;
  }
  // The encoded width depends on the value: the measured sizes below show small values such as 1,
  // 5 or 9 in one byte, and 256 or 300 in two.
  Rec& Var(std::uint32_t v) {
    test::PutVar(bytes, v);
    return *this;
  }
  // Appends a copy of already encoded bytes unchanged.
  Rec& Raw(const Bytes& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
  // Lets a chain such as Rec().Hdr().Var(5) stand wherever Bytes is expected, as in the case
  // tables and record lists; the accumulated bytes are returned by value.
  operator Bytes() const { return bytes; }

  // Filled strictly in call order, so the order of a chain is the field order in the file.
  Bytes bytes;
};

// Strings 1, 2, 3; index 4 and beyond are outside the table.
const std::vector<std::string> kStrings = {"alpha", "beta", "gamma"};

// Clip library with one key type and one clip whose first u16 is 257. Read compactly the clip
// holds one track of 16 bytes; read with a track count it holds 257 tracks after 4 bytes.
Bytes ClipLibrary() {
  // Each call below appends in file order, so kClipPrefix and the track layout depend on this
  // exact sequence.
  Rec r;
  // One key type and the clip's leading fields: 1 + 4 + 4 + 1 + 4 + 4 + 1 bytes, which is the 19
  // of kClipPrefix.
  r.Var(1).U32(1).Zeros(4).Var(2).U32(1).Zeros(4).Var(3);
  // These 20 bytes read two ways: compactly the first 16 form one track starting at 257, or 257
  // and 0 form a 4-byte count header and the track starts at 256.
  r.U16(257).U16(0).U16(256).Zeros(6).U32(0).Zeros(4);  // compact track / first 16-byte track
  // 256 more 16-byte tracks, which together with the one begun on the line above make the 257
  // tracks the counted reading expects.
  for (int i = 0; i < 256; ++i) r.U16(256).Zeros(14);
  // Compact reading measures 19 + 16 = 35 bytes, leaving 20 + 4096 - 16 = 4100 body bytes; the
  // counted reading consumes all 19 + 4 + 257 * 16 = 4135.
  return r;
}
// Bytes before the first track, shared by both readings of the clip library.
constexpr std::size_t kClipPrefix = 19;

// Field groups sum to 381 + 27 + 31 + 23 = 462 bytes, the size the land frame case expects.
Bytes LandFrame() {
  Rec r;
  r.Hdr().Var(1).Zeros(1).Var(1).Zeros(1).Zeros(374);
  r.Var(1).Zeros(8).Var(1).Zeros(8).Var(1).Zeros(4).Zeros(4);
  r.Var(1).Zeros(4).Var(1).Zeros(4).Var(1).Zeros(4).Zeros(16);
  r.Var(1).Var(0).Zeros(20).Var(3);
  return r;
}

// Each case loads one record followed by two marker bytes and checks the measured size, any
// leftover bytes with their message, the name and the QB switch.
TEST(MeasureTest, MeasuredEndsAndNames) {
  // size and name are the expected results; the other fields describe the single record written to
  // the file.
  struct Case {
    const char* label;
    // Container type name registered with the builder, which picks how the record is measured and
    // named.
    const char* type;
    Edition edition;
    // Whether the record is written with a 4-byte tag before its body.
    bool tagged;
    Bytes body;                       // after the tag
    std::optional<std::size_t> size;  // measured body size; none: scanned to the end
    // Expected container name, built from field values and kStrings lookups.
    std::string name;
  };
  // Measured sizes include the three header bytes, so the depth test under QC is 3 + 4 + 4 + 1 + 4
  // = 16, and its scanned twin elsewhere takes all 18 bytes including the two markers.
  const Case cases[] = {
      // Measured types.
      {"index set of 5", "XIndexSet", Edition::Q3D, true, Rec().Hdr().Var(5).Zeros(10), 14, "[5] "},
      {"8-bit index set", "XIndexSet8", Edition::Q3D, true, Rec().Hdr().Var(3).Zeros(3), 7, "[3] "},
      {"empty graph set", "XGraphSet", Edition::Q3D, false, Rec().Var(0), 1, "(0) Graph []"},
      {"graph set, one string outside the table", "XGraphSet", Edition::Q3D, false,
       Rec().Var(2).Zeros(16).Var(9).Var(1).Zeros(16).Var(9).Var(7), 37, "(2) Graph [alpha; ; ]"},
      {"texture map t=1", "XOglTextureMap", Edition::Q3D, true,
       Rec().Hdr().U8(2).Zeros(19).Var(7).Zeros(4).U16(1).Zeros(20).Var(300), 52,
       "OglMap [7; 300]"},
      {"texture map other t", "XOglTextureMap", Edition::Q3D, true,
       Rec().Hdr().U8(2).Zeros(19).Var(7).Zeros(4).U16(5).Zeros(20).Var(300).Zeros(68), 120,
       "OglMap [7; 300]"},
      {"texture map under QC is scanned", "XOglTextureMap", Edition::QC, true,
       Rec().Hdr().U8(2).Zeros(19).Var(7).Zeros(4).U16(1).Zeros(20).Var(300), std::nullopt, "beta"},
      {"clip library compact form", "XAnimClipLibrary", Edition::Q3D, false, ClipLibrary(),
       kClipPrefix + 16, "Clips[1]"},
      {"clip library under QC", "XAnimClipLibrary", Edition::QC, false, ClipLibrary(),
       kClipPrefix + 4 + 257 * 16, "Clips[1]"},
      {"default name outside the table", "XAnimChannel", Edition::Q3D, true,
       Rec().Hdr().U8(99).Zeros(11).Var(2).Zeros(8), 24, "[OUT]"},
      {"depth test under QC", "XDepthTest", Edition::QC, true,
       Rec().Hdr().I32(3).I32(-4).U8(0).F32(0.5f), 16, "Depth [3; -4; 0.50]"},
      {"depth test elsewhere: named, scanned", "XDepthTest", Edition::Q3D, true,
       Rec().Hdr().I32(3).I32(-4).U8(0).F32(0.5f), std::nullopt, "Depth [3; -4; 0.50]"},
      {"matrix under QC", "XMatrix", Edition::QC, true,
       Rec().Hdr().Zeros(36).F32(1.5f).F32(-2).F32(0.125f).Zeros(4), 55, "Pos <1.50; -2.00; 0.12>"},
      {"cull face: low byte of h", "XCullFace", Edition::Q3D, true, Rec().Hdr().Var(256).Zeros(2),
       7, "False"},
      {"null descriptor", "XNullDescriptor", Edition::Q3D, false, Rec().Var(1).Var(5), 2,
       "\"alpha\" (5)"},
      {"null descriptor QUT", "XNullDescriptor", Edition::QUT, false, Rec().Var(1).U8(0).Var(5), 3,
       "\"alpha\" (5)"},
      {"text descriptor", "XTextDescriptor", Edition::Q3D, false,
       Rec().Var(2).Var(0).Var(0).U16(2).Zeros(2).Zeros(12), 19, "\"beta\" #2"},
      {"text descriptor QC", "XTextDescriptor", Edition::QC, false,
       Rec().Var(2).Var(0).Var(0).Zeros(2).U16(1).Zeros(21).Zeros(6), 34, "\"beta\" #1"},
      {"bitmap descriptor QC", "XBitmapDescriptor", Edition::QC, false,
       Rec().Var(1).U8(0).Var(2).U16(640).U16(480).Zeros(13), 20, "\"alpha\" [2] [640x480]"},
      {"mesh descriptor QC", "XMeshDescriptor", Edition::QC, false,
       Rec().Var(1).U8(7).Var(4).Zeros(2).Zeros(6).Var(0).Var(0), 13, "\"alpha\" #4 (7)"},
      {"sprite set descriptor QC", "XSpriteSetDescriptor", Edition::QC, false,
       Rec().Var(3).U8(0).Var(9).Var(0).Zeros(13), 17, "\"gamma\" #9"},
      {"internal sample data", "XInternalSampleData", Edition::Q3D, false,
       Rec().U32(3).Zeros(3).Zeros(12), 19, ""},
      {"internal sample data QP", "XInternalSampleData", Edition::QP, false, Rec().U32(3).Zeros(3),
       7, ""},
      {"texture font QUT", "XTexFont", Edition::QUT, true,
       Rec().Hdr().Var(1).Zeros(8).Var(1).Zeros(8).Var(2).Var(0).Var(0).Var(0).Zeros(4).Var(2).U8(
           0),
       31, "beta"},
      {"land frame", "PC_LandFrame", Edition::Q3D, true, LandFrame(), 462, "gamma"},
      // Scanned types with their own names.
      {"high scores", "HighScoreData", Edition::Q3D, true,
       Rec().Hdr().Var(1).U32(125000).Var(2).U32(60000).Var(0).U32(999), std::nullopt,
       "alpha - 2.05 beta - 1.00  - 0.00 "},
      {"unknown type", "NoSuchType", Edition::Q3D, true, Rec().Hdr().Var(200), std::nullopt,
       "0xC8 ([OUT])"},
      {"stored team with [OUT]", "StoredTeamData", Edition::Q3D, true, Rec().Hdr().Var(200),
       std::nullopt, "Team [[OUT]]"},
      {"profile: e-mail index outside the table", "GSProfile", Edition::Q3D, true,
       Rec().Hdr().Var(1).Var(50), std::nullopt, "Nick:alpha / E-mail:"},
      {"export attribute string", "XExportAttributeString", Edition::Q3D, true,
       Rec().Hdr().Var(1).Var(2), std::nullopt, "beta = alpha"},
      {"homing weapon", "HomingPayloadWeaponPropertiesContainer", Edition::Q3D, true, Rec().Hdr(),
       std::nullopt, "HommingPayloadWeapon"},
      {"campaign data", "CampaignData", Edition::Q3D, true, Rec().Hdr().Var(4), std::nullopt,
       "Compaign [4]"},
      {"material", "XMaterial", Edition::Q3D, true, Rec().Hdr().F32(1).F32(0.5f).F32(0.25f).F32(0),
       std::nullopt, "Ambiend = [1.00; 0.50; 0.25; 0.00]"},
      {"group", "XGroup", Edition::Q3D, true,
       Rec().Hdr().Var(0).Var(2).Var(5).Var(6).F32(1).F32(2).F32(3).F32(4.5f).Zeros(4).Var(3),
       std::nullopt, "gamma [1.00; 2.00; 3.00; 4.50]"},
      {"image", "XImage", Edition::Q3D, true, Rec().Hdr().Var(3).U16(64).U16(32), std::nullopt,
       "\"gamma\" [64x32]"},
      {"strip set", "XIndexedTriangleStripSet", Edition::Q3D, true,
       Rec()
           .Hdr()
           .U8(0)
           .U16(12)
           .Var(0)
           .Zeros(8)
           .Var(0)
           .Var(0)
           .Var(0)
           .Var(0)
           .U8(0)
           .F32(1)
           .F32(2)
           .F32(3)
           .F32(-1)
           .F32(-2)
           .F32(-3),
       std::nullopt, "12 faces [1.00; 2.00; 3.00][-1.00; -2.00; -3.00]"},
      // Element lists: the count, the 100-character limit and the end of the file.
      {"coordinates stop at the end of the file", "XCoord3fSet", Edition::Q3D, true,
       Rec().Hdr().Var(1000).F32(1).F32(2).F32(3).F32(4).F32(5).F32(6), std::nullopt,
       "[1000] <1.00; 2.00; 3.00> <4.00; 5.00; 6.00> "},
      {"colours stop past 100 characters", "XColor4ubSet", Edition::Q3D, true,
       [] {
         // Twenty four-byte colours, 3 + 1 + 80 body bytes, enough to run the name past its limit.
         Rec r;
         r.Hdr().Var(20);
         for (int i = 0; i < 20; ++i) r.U8(1).U8(2).U8(3).U8(255);
         return Bytes(r);
       }(),
       std::nullopt,
       [] {
         // Each element adds 15 characters after the 5 of the count: six give 95, the seventh
         // reaches 110 and passes 100, so the list stops there and ends with "...".
         std::string s = "[20] ";
         for (int i = 0; i < 7; ++i) s += "<1; 2; 3; 255> ";
         return s + "...";
       }()},
      {"weights stop at their count", "XWeightSet", Edition::Q3D, true,
       Rec().Hdr().U16(2).Var(2).F32(0.25f).F32(0.75f).F32(9), std::nullopt,
       "[2 bones] [2 vertex] <0.25; 0.75; "},
      {"a name that cannot be read keeps the default", "XPointLight", Edition::Q3D, true,
       Rec().Hdr().Var(1).Zeros(8), std::nullopt, "alpha"},
  };

  // Every case builds its own one-container file and fresh document, so no state carries between
  // cases.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ZypFileBuilder b;
    // The builder writes kStrings as the file's string table, which is where the expected names'
    // string indices resolve.
    b.strings = kStrings;
    // Two bytes after the record show whether its end was measured or found by the scan.
    Bytes body = c.body;
    body.push_back(0xEE);
    body.push_back(0xEE);
    // AddType returns the type entry whose records list takes this single record.
    b.AddType(c.type).records.push_back({c.tagged, body});
    // Collects the messages the load reports, so the trailing-bytes notice can be checked.
    test::FakeUiLinks links;
    TZyp doc;
    const Bytes file = b.Build();
    ASSERT_TRUE(doc.LoadZypBuffer(file, c.edition, false, links));
    // What a measured record leaves after it is kept, and the load says so.
    if (c.size) {
      // Leftover is the two markers plus any body bytes past the measured end: the compact clip
      // library leaves 4137 - 35 = 4102, while under QC it leaves only the 2 markers.
      const std::size_t left = body.size() - *c.size;
      ASSERT_EQ(links.messages.size(), 1u);
      // The record is the file's last, so the kept bytes end the file and start at its size minus
      // the leftover count.
      EXPECT_EQ(links.messages[0].text,
                std::to_string(left) + " bytes after the last container at offset " +
                    std::to_string(file.size() - left) +
                    " were kept as they are; the file may belong to another edition");
      EXPECT_EQ(doc.TrailingBytes().size(), left);
    } else {
      // A scanned record takes everything to the end of the file, leaving no trailing bytes and no
      // message.
      EXPECT_TRUE(links.messages.empty());
      EXPECT_TRUE(doc.TrailingBytes().empty());
    }
    // Container ids start at 1, so the single record is Containers[1].
    ASSERT_EQ(doc.LoadedCount, 1);
    const TContainer* cntr = doc.Containers[1];
    // With no measured size the container spans the whole body including the two markers.
    EXPECT_EQ(static_cast<std::size_t>(cntr->Size()), c.size.value_or(body.size()));
    EXPECT_EQ(cntr->Name, c.name);
    // Only the strip set switches the document to the QB layouts.
    EXPECT_EQ(doc.IsQB(), std::string(c.type) == "XIndexedTriangleStripSet");
  }
}

// Measured ends must be exact here, because each following record is read from where the previous
// one was measured to end.
TEST(MeasureTest, MeasuredEndStartsTheNextRecord) {
  ZypFileBuilder b;
  b.strings = kStrings;
  // Both null descriptor records go under one type entry, so they load as containers 1 and 2.
  auto& nulls = b.AddType("XNullDescriptor");
  nulls.records.push_back({false, Rec().Var(1).Var(300)});
  nulls.records.push_back({false, Rec().Var(2).Var(4)});
  // Untagged index set: 3 + 1 + 2 + 2 = 8 bytes, two 16-bit indices.
  b.AddType("XIndexSet").records.push_back({false, Rec().Hdr().Var(2).U16(7).U16(8)});
  // Tagged group, scanned to the end of the file as the last record.
  b.AddType("XGroup").records.push_back({true, Rec().Hdr().Var(0)});
  TZyp doc;
  ASSERT_TRUE(doc.LoadZypBuffer(b.Build(), Edition::Q3D, false, test::QuietLinks()));
  // Two null descriptors, one index set and one group.
  ASSERT_EQ(doc.LoadedCount, 4);
  // Each record starts where the one before was measured to end (the last one with its tag).
  for (std::int32_t id = 1; id < 4; ++id) {
    const TContainer* next = doc.Containers[id + 1];
    EXPECT_EQ(doc.Containers[id]->Data() + doc.Containers[id]->Size(),
              next->Data() - (next->HasTag ? 4 : 0))
        << id;
  }
  // One byte for string index 1 and two for the value 300.
  EXPECT_EQ(doc.Containers[1]->Size(), 3);
  EXPECT_EQ(doc.Containers[1]->Name, "\"alpha\" (300)");
  EXPECT_EQ(doc.Containers[2]->Name, "\"beta\" (4)");
  EXPECT_EQ(doc.Containers[3]->Size(), 8);
  EXPECT_FALSE(doc.Containers[3]->HasTag);
  EXPECT_TRUE(doc.Containers[4]->HasTag);
}

// A strip set read under QC turns on the QB layouts while the chosen edition stays QC.
TEST(MeasureTest, StripSetSwitchesToQBUnderAnotherEdition) {
  ZypFileBuilder b;
  // Only the header and one zero byte, too short to produce a name.
  b.AddType("XIndexedTriangleStripSet").records.push_back({true, Rec().Hdr().U8(0)});
  TZyp doc;
  ASSERT_TRUE(doc.LoadZypBuffer(b.Build(), Edition::QC, false, test::QuietLinks()));
  EXPECT_TRUE(doc.IsQB());
  EXPECT_TRUE(doc.IsQC());
  EXPECT_EQ(doc.GetEdition().Chosen(), Edition::QC);
  EXPECT_EQ(doc.Containers[1]->Name, "");  // too short to name: the default name
}

// The file's last element is one byte short: the zero kept after the file must not complete it.
TEST(MeasureTest, NameListStopsAtTheEndOfTheFile) {
  ZypFileBuilder b;
  // A count of 2 four-byte colours needs 8 bytes, but only 7 follow.
  b.AddType("XColor4ubSet")
      .records.push_back({true, Rec().Hdr().Var(2).U8(1).U8(2).U8(3).U8(4).U8(5).U8(6).U8(7)});
  TZyp doc;
  ASSERT_TRUE(doc.LoadZypBuffer(b.Build(), Edition::Q3D, false, test::QuietLinks()));
  // Only the first colour is named; 5, 6 and 7 have no fourth byte within the file.
  EXPECT_EQ(doc.Containers[1]->Name, "[2] <1; 2; 3; 4> ");
}

// A measured count or offset that runs past the end of the file ends the load with the loader's
// message; nothing past the file is read (the buffer's extra zero included).
TEST(MeasureTest, MeasurementPastTheEndEndsTheLoad) {
  struct Case {
    const char* label;
    const char* type;
    bool tagged;
    Bytes body;
  };
  // Each body has a count, length or offset that reaches past the end of the file.
  const Case cases[] = {
      {"index count", "XIndexSet", true, Rec().Hdr().Var(1000).Zeros(4)},
      {"one element short, the buffer's zero not used", "XIndexSet8", true, Rec().Hdr().Var(1)},
      {"count x size beyond 32 bits", "XTexFont", true, Rec().Hdr().Var(268435455).Zeros(8)},
      {"32-bit length", "XInternalSampleData", false, Rec().U32(0xFFFFFFFF).Zeros(20)},
      {"varint count", "XSoundBank", false, Rec().Var(100000).Var(1)},
      {"graph entries", "XGraphSet", false, Rec().Var(3).Zeros(30)},
      {"key types of a clip library", "XAnimClipLibrary", false, Rec().Var(0).U32(0xFFFFFFFF)},
      {"fixed end beyond the file", "XLightingEnable", true, Rec().Hdr().Var(1).Zeros(10)},
      {"too short for h", "XIndexSet", true, Rec().Hdr()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ZypFileBuilder b;
    b.strings = kStrings;
    // A valid first container of 3 + 1 + 1 bytes, so the failing record is always container 2 and
    // the load stops after one.
    b.AddType("XIndexSet8").records.push_back({true, Rec().Hdr().Var(1).U8(9)});
    b.AddType(c.type).records.push_back({c.tagged, c.body});
    test::FakeUiLinks links;
    TZyp doc;
    // The load reports failure rather than keeping a partial record.
    EXPECT_FALSE(doc.LoadZypBuffer(b.Build(), Edition::Q3D, false, links));
    ASSERT_EQ(links.messages.size(), 1u);
    // The first line as it always was; the second names the container and the offset.
    const std::string& text = links.messages[0].text;
    const std::string first = "Error \"EReadError\" in LoadZypFileName() on [1] \n";
    EXPECT_EQ(text.substr(0, first.size()), first) << text;
    // The container part must start right after the first line, at index first.size().
    EXPECT_EQ(text.find("container 2 (" + std::string(c.type) + "): ", first.size()), first.size())
        << text;
    EXPECT_NE(text.find(" at offset ", first.size()), std::string::npos) << text;
    EXPECT_EQ(links.messages[0].caption, "Error");
    // The first container stays loaded; the failing one leaves no entry.
    EXPECT_EQ(doc.LoadedCount, 1);
    EXPECT_EQ(doc.Containers[2], nullptr);
  }
}

// Minutes before the point and whole seconds as hundredths: 125000 ms is 2 min 5 s, so 2.05.
TEST(MsToMinSec, MinutesAndSecondsAsHundredths) {
  EXPECT_FLOAT_EQ(MsToMinSec(125000), 2.05f);
  // 59.999 s keeps only its 59 whole seconds, giving 0.59, not 0.60.
  EXPECT_FLOAT_EQ(MsToMinSec(59999), 0.59f);
  // 3600000 ms is 60 minutes with no seconds, so 60.00; minutes are not wrapped into hours.
  EXPECT_FLOAT_EQ(MsToMinSec(3600000), 60.0f);
  EXPECT_FLOAT_EQ(MsToMinSec(0), 0.0f);
}

}  // namespace
}  // namespace dravik
