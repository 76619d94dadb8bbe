/*
 * Checks how a schema walk shows the special containers (animation clip libraries, exported level
 * data and detail objects) as caption trees; WalkDoc adds the bodies and dumps the walked tree as
 * indented text. Level data walked under the QB edition also fills the document's QBBuilds site
 * record. Only a complete display walk may take that record, and loading a document empties it.
 * Remap walks must rewrite the string indices inside these bodies so the dump stays the same.
 * Counts larger than the bytes behind them must end the container with one read error and few
 * nodes.
 */
#include <gtest/gtest.h>

#include <iterator>

#include "document/CntrSet.h"
#include "document/Format.h"
#include "document/ZypLib.h"
#include "schema/SchemaWalk.h"
#include "support/ContainerBodies.h"
#include "support/FakeUiLinks.h"
#include "support/WalkFixture.h"
#include "support/ZypFileBuilder.h"

namespace dravik {
namespace {

using test::Bytes;
using test::Header;
using test::Level;
using test::LevelBody;
using test::PutF32;
using test::PutI32;
using test::PutU16;
using test::PutU32;
using test::PutU8;
using test::PutVar;
using test::Site;
using test::WalkDoc;

// Returns the first direct child whose caption matches exactly, or nullptr when there is none.
const TClassNode* Child(const TClassNode* node, const std::string& caption) {
  for (const auto& c : node->Children())
    if (c->Caption() == caption) return c.get();
  return nullptr;
}

// Counts every descendant but not the node itself; the count-overflow test uses it to show that no
// nodes were made for missing values.
std::size_t CountNodes(const TClassNode& node) {
  std::size_t n = node.Children().size();
  for (const auto& c : node.Children()) n += CountNodes(*c);
  return n;
}

// ---- Clip library ------------------------------------------------------------------------------

// A graph set with one entry named by string `name` that references container `id`.
Bytes GraphSet(std::uint32_t id, std::uint32_t name) {
  // In the tests, GraphSet(2, 1) refers to container 2 under string 1, "lib".
  Bytes b;
  PutVar(b, 1);
  b.insert(b.end(), 16, 0);
  PutVar(b, id);
  PutVar(b, name);
  return b;
}

// A library named "lib" with the channels Bone (pos.x) and Root (rotation.y) and the clips
// "Walk" (an empty track, then one with two keys) and "Base" (one track with a key).
Bytes ClipLibraryBody(bool compact) {
  Bytes b;
  // Layout: name index 1, then a u32 channel count of 2, each channel a u32 followed by a varint
  // string index (2 for Bone, 3 for Root), then a u32 clip count of 2.
  PutVar(b, 1);
  PutU32(b, 2);
  PutU32(b, 0x102);
  PutVar(b, 2);
  PutU32(b, 0x01000103);
  PutVar(b, 3);
  PutU32(b, 2);
  // A track is 0x101, a u16 channel only in the explicit layout, a u16 2, six zero bytes, a u32
  // key count and then 24 bytes of 0x3F per key.
  auto track = [&](std::uint16_t channel, std::uint32_t keys) {
    PutU32(b, 0x101);
    if (!compact) PutU16(b, channel);
    PutU16(b, 2);
    b.insert(b.end(), 6, 0);
    PutU32(b, keys);
    b.insert(b.end(), keys * 24, 0x3F);
  };
  // First clip "Walk": duration 1.5, name index 4, a track count only in the explicit layout, an
  // empty track written as u16 0x100 and 14 zeros, then a two-key track.
  PutF32(b, 1.5f);
  PutVar(b, 4);
  if (!compact) PutU32(b, 2);
  PutU16(b, 0x100);
  b.insert(b.end(), 14, 0);
  track(1, 2);
  PutF32(b, 0.25f);
  PutVar(b, 5);
  // The compact "Base" carries a one-key and a zero-key track with no count. The explicit one
  // carries a count of 1 and a single one-key track. Both layouts must give the same dump.
  if (compact) {
    track(0, 1);
    track(1, 0);
  } else {
    PutU32(b, 1);
    track(0, 1);
  }
  return b;
}

// Index 0 is empty; bodies name strings by index, so 1 is "lib", 4 is "Walk" and 5 is "Base".
const std::vector<std::string> kClipStrings = {"", "lib", "Bone", "Root", "Walk", "Base"};

TEST(AnimationWorldScripts, ClipLibraryListsChannelsAndClipsInBothTrackLayouts) {
  for (bool compact : {true, false}) {
    WalkDoc d(Edition::Q3D, kClipStrings);
    TContainer* set = d.Add(XTypes::XGraphSet, GraphSet(2, 1));
    TContainer* lib = d.Add(XTypes::XAnimClipLibrary, ClipLibraryBody(compact));
    EXPECT_EQ(d.Walk(set),
              "XGraphSet [1]\n"
              "  <lib>\n"
              "    XAnimClipLibrary [2]\n"  // named after its node was added
              "      \"lib\" KeyTypes[2]\n"
              "        #0 = Bone.pos.x\n"
              "        #1 = Root.rotation.y\n"
              "      Clips[2]\n"
              "        \"Walk\" (1.50s)\n"
              "        \"Base\" (0.25s)\n")
        << (compact ? "compact" : "explicit");
    EXPECT_EQ(lib->Name, "lib");
    const TClassNode* entry = d.tree.Root.Children()[0]->Children()[0].get();
    // The set's entry node takes image 6, the library node 0, channel nodes 8 and clip nodes 9.
    EXPECT_EQ(entry->ImageIndex, 6);
    const TClassNode* libNode = entry->Children()[0].get();
    EXPECT_EQ(libNode->ImageIndex, 0);
    for (const auto& n : libNode->Children()[0]->Children()) EXPECT_EQ(n->ImageIndex, 8);
    for (const auto& n : libNode->Children()[1]->Children()) EXPECT_EQ(n->ImageIndex, 9);
  }
}

TEST(AnimationWorldScripts, ClipLibraryTrackLayoutFollowsTheEdition) {
  // A clip with a counted list of 256 empty tracks, whose first bytes (00 01) are those of a
  // compact list, then a clip "Base". Only QC and QS read the count, and so find "Base".
  Bytes b;
  // Empty name, one channel (Bone) and two clips. "Walk" lasts 2 seconds and counts 256 tracks of
  // 16 bytes each; "Base" then counts none.
  PutVar(b, 0);
  PutU32(b, 1);
  PutU32(b, 0x102);
  PutVar(b, 2);
  PutU32(b, 2);
  PutF32(b, 2);
  PutVar(b, 4);
  PutU32(b, 256);
  for (int i = 0; i < 256; ++i) {
    PutU16(b, 0x100);
    b.insert(b.end(), 14, 0);
  }
  PutF32(b, 0.25f);
  PutVar(b, 5);
  PutU32(b, 0);
  for (Edition e : {Edition::QC, Edition::QS, Edition::Q3D}) {
    WalkDoc d(e, kClipStrings);
    TContainer* lib = d.Add(XTypes::XAnimClipLibrary, b);
    const std::string dump = d.Walk(lib);
    EXPECT_NE(dump.find("\"Walk\" (2.00s)"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("\"Base\" (0.25s)") != std::string::npos, e != Edition::Q3D)
        << static_cast<int>(e) << "\n"
        << dump;
    // Only the editions that read the count must walk without errors.
    if (e != Edition::Q3D) {
      EXPECT_TRUE(d.tree.Errors.empty());
    }
  }
}

// ---- Exported level data ---------------------------------------------------------------------

const std::vector<std::string> kLevelStrings = {"",       "ref", "buildHere001", "buildHere0000002",
                                                "Castle", "sph", "box",          "here"};

TEST(AnimationWorldScripts, LevelDataShowsItsListsAndFillsTheBuildingSites) {
  WalkDoc d(Edition::QB, kLevelStrings);
  // As the dump shows, the site fields are name index, position, victory, building type, bonus,
  // building name index, player id, orientation and connections. Connections 0x81 prints as the
  // signed byte -127. The second argument, 2, is the scenery effect that shows up as XAnimInfo
  // [2].
  const LevelBody l = Level(
      {{2, 600, 0, 1200, 1, 14, 5, 4, 3, 1.5f, 0x81}, {3, -600, 10, 0, 0, 255, -1, 0, 0, 0, 0}},
      {2});
  TContainer* level = d.Add(XTypes::XBroltExportedData, l.bytes);
  d.Add(XTypes::XAnimInfo, Header());
  EXPECT_EQ(d.Walk(level),
            "XBroltExportedData [1]\n"
            "  Epoch = Egypt\n"
            "  FogNear = 10.00\n"
            "  FogFar = 500.50\n"
            "  FogType = 1\n"
            "  SkyBoxType = Greek(Day)\n"
            "  SkyBoxPosition = <1.00; 2.00; 3.00>\n"
            "  WaterType = LAVA\n"
            "  WaterHeight = -5.00\n"
            "  wfRef\n"
            "    RefPointName [1] = ref\n"
            "      RefPointPosition = <4.00; 5.00; 6.00>\n"
            "      RefPointOrientation = <0.00; 1.00; 0.00>\n"
            "  buildHere\n"
            "    BPName [1] = buildHere001\n"
            "      BPPosition = <600.00; 0.00; 1200.00>\n"
            "      BPVictoryLocation = True\n"
            "      BPBuildingType = STRONGHOLD\n"
            "      BPBonusType = 5\n"
            "      BPBuildingName = Castle\n"
            "      BPBuildingPlayerId = 3\n"
            "      BPBuildingOrientation = 1.50\n"
            "      BPBuildingConnections = -127\n"
            "    BPName [2] = buildHere0000002\n"
            "      BPPosition = <-600.00; 10.00; 0.00>\n"
            "      BPVictoryLocation = False\n"
            "      BPBuildingType = NONE\n"
            "      BPBonusType = -1\n"
            "      BPBuildingName = \n"
            "      BPBuildingPlayerId = 0\n"
            "      BPBuildingOrientation = 0.00\n"
            "      BPBuildingConnections = 0\n"
            "  pSphere\n"
            "    PhantomSphereName [1] = sph\n"
            "      PhantomSpherePosition = <1.00; 1.00; 1.00>\n"
            "      PhantomSphereRadius = 0.50\n"
            "  pCube\n"
            "    PhantomBoxName [1] = box\n"
            "      PhantomBoxPosition = <2.00; 2.00; 2.00>\n"
            "      PhantomBoxExtents = <3.00; 3.00; 3.00>\n"
            "  SceneryEffects\n"
            "    XAnimInfo [2]\n");
  EXPECT_TRUE(d.tree.Errors.empty());
  const TClassNode* effects = Child(d.tree.Root.Children()[0].get(), "SceneryEffects");
  ASSERT_NE(effects, nullptr);
  ASSERT_NE(effects->AsCntrSet(), nullptr);
  EXPECT_EQ(effects->AsCntrSet(), level->SetHandle.get());
  // The node's set is the container's set handle; it sits two bytes before the body's end, and its
  // only child is Containers[2].
  EXPECT_EQ(level->SetHandle->Position, l.bytes.size() - 2);
  ASSERT_EQ(level->Childs.size(), 1u);
  EXPECT_EQ(level->Childs[0], d.doc.Containers[2]);

  const TQBBuilds& q = d.doc.QBBuilds;
  // The record keeps the site count, the owning container and node, and the byte range of the site
  // block.
  EXPECT_EQ(q.Count, 2);
  EXPECT_EQ(q.Container, level);
  EXPECT_EQ(q.Node, d.tree.Root.Children()[0].get());
  EXPECT_EQ(q.BlockStart, l.siteStart);
  EXPECT_EQ(q.BlockEnd, l.siteEnd);
  ASSERT_EQ(q.Sites.size(), 2u);
  const TBuildData& a = q.Sites[0];
  EXPECT_EQ(a.Name, "buildHere001");
  // Labels drop the nine characters of "buildHere", so "buildHere001" gives "001".
  EXPECT_EQ(a.Label, "001");
  EXPECT_EQ(a.Position, (std::array<float, 3>{600, 0, 1200}));
  EXPECT_EQ(a.Victory, 1);
  EXPECT_EQ(a.BuildingType, 14);
  EXPECT_EQ(a.BonusType, 5);
  EXPECT_EQ(a.BuildingName, "Castle");
  EXPECT_EQ(a.PlayerId, 3);
  EXPECT_FLOAT_EQ(a.Orientation, 1.5f);
  EXPECT_EQ(a.Connections, 0x81);
  const TBuildData& b = q.Sites[1];
  EXPECT_EQ(b.Label, "0000002");  // a 16-character name without its first 9
  EXPECT_EQ(b.BuildingType, 255);
  // The record holds the bonus -1 as the unsigned byte 0xFF, while the dump printed -1.
  EXPECT_EQ(b.BonusType, 0xFF);
  EXPECT_EQ(b.BuildingName, "");
}

TEST(AnimationWorldScripts, SiteNodeImagesFollowVictoryAndBuildingType) {
  const struct {
    std::uint8_t victory, type;
    int image;
  } cases[] = {{0, 0, 21}, {1, 0, 22}, {0, 15, 23}, {0, 14, 24}, {1, 14, 24}, {1, 255, 22}};
  std::vector<Site> sites;
  // Each site uses name index 7, "here", at the origin.
  for (const auto& c : cases) sites.push_back({7, 0, 0, 0, c.victory, c.type});
  WalkDoc d(Edition::QB, kLevelStrings);
  TContainer* level = d.Add(XTypes::XBroltExportedData, Level(sites).bytes);
  d.Walk(level);
  const TClassNode* group = Child(d.tree.Root.Children()[0].get(), "buildHere");
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->Children().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(group->Children()[i]->ImageIndex, cases[i].image) << i;
  EXPECT_EQ(d.doc.QBBuilds.Sites[0].Label, "");  // "here" has fewer than 10 characters
}

TEST(AnimationWorldScripts, LevelDataOutsideQBShowsOnlyItsNode) {
  for (Edition e : {Edition::Q3D, Edition::QUT, Edition::QC}) {
    WalkDoc d(e, kLevelStrings);
    TContainer* level = d.Add(XTypes::XBroltExportedData, Level({{2}}).bytes);
    EXPECT_EQ(d.Walk(level), "XBroltExportedData [1]\n");
    // Outside QB the lists are not shown and the site record stays empty.
    EXPECT_EQ(d.doc.QBBuilds.Count, 0);
  }
}

TEST(AnimationWorldScripts, ExtraSiteValuesHangUnderTheContainerAndFillNoRecord) {
  WalkDoc d(Edition::QB, kLevelStrings);
  TContainer* level = d.Add(XTypes::XBroltExportedData, Level({{2, 1, 2, 3}}, {}, 2).bytes);
  d.Walk(level);
  EXPECT_TRUE(d.tree.Errors.empty());
  const TClassNode* node = d.tree.Root.Children()[0].get();
  const TClassNode* site = Child(Child(node, "buildHere"), "BPName [1] = buildHere001");
  ASSERT_NE(site, nullptr);
  EXPECT_EQ(site->Children()[0]->Caption(), "BPPosition = <1.00; 2.00; 3.00>");
  int extra = 0;
  // The two <7; 8; 9> positions past the site's own hang straight under the container node, and
  // the record keeps only the site's <1; 2; 3>.
  for (const auto& c : node->Children()) extra += c->Caption() == "BPPosition = <7.00; 8.00; 9.00>";
  EXPECT_EQ(extra, 2);
  ASSERT_EQ(d.doc.QBBuilds.Sites.size(), 1u);
  EXPECT_EQ(d.doc.QBBuilds.Count, 1);
  EXPECT_EQ(d.doc.QBBuilds.Sites[0].Position, (std::array<float, 3>{1, 2, 3}));
}

// The record stays with the container that last filled it completely in a display walk.
TEST(AnimationWorldScripts, OnlyACompleteDisplayWalkTakesTheSiteRecord) {
  WalkDoc d(Edition::QB, kLevelStrings);
  const LevelBody first = Level({{2}, {3}});
  TContainer* a = d.Add(XTypes::XBroltExportedData, first.bytes);
  // A level with no sites still shows an empty buildHere group, but it must not take the record
  // from a.
  TContainer* none = d.Add(XTypes::XBroltExportedData, Level({}).bytes);
  LevelBody cut = Level({{2}, {3}});
  cut.bytes.resize(cut.siteEnd - 1);  // ends inside the connections list
  TContainer* broken = d.Add(XTypes::XBroltExportedData, cut.bytes);
  TContainer* other = d.Add(XTypes::XBroltExportedData, Level({{3}}).bytes);

  d.Walk(a);
  ASSERT_EQ(d.doc.QBBuilds.Container, a);
  auto expectFirst = [&](const char* after) {
    EXPECT_EQ(d.doc.QBBuilds.Container, a) << after;
    EXPECT_EQ(d.doc.QBBuilds.Count, 2) << after;
    EXPECT_EQ(d.doc.QBBuilds.BlockStart, first.siteStart) << after;
    EXPECT_EQ(d.doc.QBBuilds.BlockEnd, first.siteEnd) << after;
  };
  EXPECT_NE(d.Walk(none).find("  buildHere\n"), std::string::npos);
  expectFirst("a level without sites");
  d.Walk(broken);
  EXPECT_EQ(d.tree.Errors.size(), 1u);
  expectFirst("a site block that ends early");

  // A remap walk into a scratch tree is not a display walk, so it must leave the record with a.
  TClassTree scratch;
  d.RemapWalk(other, scratch);
  expectFirst("a remap walk");
}

TEST(AnimationWorldScripts, OpeningADocumentEmptiesTheSiteRecord) {
  test::FakeUiLinks ui;
  TZyp doc;
  // Every part of the record is filled so that the load must clear each one.
  doc.QBBuilds.Count = 1;
  doc.QBBuilds.Changed = doc.QBBuilds.NamesAdded = true;
  doc.QBBuilds.Sites.resize(1);
  doc.QBBuilds.BlockEnd = 9;
  test::ZypFileBuilder file;
  ASSERT_TRUE(doc.LoadZypBuffer(file.Build(), Edition::Q3D, false, ui));
  EXPECT_EQ(doc.QBBuilds.Count, 0);
  EXPECT_FALSE(doc.QBBuilds.Changed);
  EXPECT_FALSE(doc.QBBuilds.NamesAdded);
  EXPECT_TRUE(doc.QBBuilds.Sites.empty());
  EXPECT_EQ(doc.QBBuilds.BlockEnd, 0u);
}

// A remap walk that moves every string to an index of two varint bytes splices the bodies while
// the specials read them; the bodies must then show what they showed before.
TEST(AnimationWorldScripts, RemapWalkRewritesTheStringsOfTheSpecials) {
  const struct {
    Edition edition;
    XTypes type;
    Bytes body;
    std::vector<std::string> strings;
  } cases[] = {
      {Edition::Q3D, XTypes::XAnimClipLibrary, ClipLibraryBody(true), kClipStrings},
      {Edition::QB, XTypes::XBroltExportedData,
       Level({{2, 1, 2, 3, 1, 14, 0, 4}, {3}, {7, 0, 0, 0, 0, 15}}).bytes, kLevelStrings},
  };
  for (const auto& c : cases) {
    WalkDoc d(c.edition, c.strings);
    TContainer* container = d.Add(c.type, c.body);
    const std::string before = d.Walk(container);

    std::vector<std::string> old = d.doc.Strings;
    std::vector<std::string> moved;
    // Worked move: 200 fillers, then the old strings reversed without index 0, then "" at the
    // front. In the clip case, old 1 ("lib") lands at 205 and old 5 ("Base") at 201.
    for (int i = 0; i < 200; ++i) moved.push_back(Format("filler %d", {i}));
    moved.insert(moved.end(), old.rbegin(), old.rend() - 1);
    moved.insert(moved.begin(), "");
    d.doc.Strings = moved;
    TClassTree scratch;
    // The old table is passed next to the replaced one. The body must then be larger than before
    // and dump the same.
    d.RemapWalk(container, scratch, {}, &old);
    EXPECT_TRUE(scratch.Errors.empty()) << XTypeName(c.type);
    EXPECT_GT(container->Size(), static_cast<std::int32_t>(c.body.size())) << XTypeName(c.type);
    EXPECT_EQ(d.Walk(container), before);
  }
}

// ---- Detail objects ----------------------------------------------------------------------------

TEST(AnimationWorldScripts, DetailObjectsHangTheirLaterListsUnderTheirFilePaths) {
  // Lists in order: file paths (1 and 2), script names (3 and 0), positions, orientations and
  // scales; each is a varint count followed by its values.
  WalkDoc d({"", "tree.msh", "rock.msh", "sway"});
  Bytes b = Header();
  PutVar(b, 2);
  PutVar(b, 1);
  PutVar(b, 2);
  PutVar(b, 2);
  PutVar(b, 3);
  PutVar(b, 0);
  PutVar(b, 2);
  for (float f : {1.f, 2.f, 3.f, 4.f, 5.f, 6.f}) PutF32(b, f);
  PutVar(b, 1);  // a shorter list leaves the second object without
  // Orientation is stored in radians and shown in degrees, so 3.14159265 prints as 180.00.
  for (float f : {0.f, 3.14159265f, 0.f}) PutF32(b, f);
  PutVar(b, 3);  // a longer one hangs its extra value under the container
  for (float f : {1.f, 1.f, 1.f, 2.f, 2.f, 2.f, 9.f, 9.f, 9.f}) PutF32(b, f);
  TContainer* c = d.Add(XTypes::XDetailObjectsData, b);
  EXPECT_EQ(d.Walk(c),
            "XDetailObjectsData [1]\n"
            "  DetailObjectFilePath = tree.msh\n"
            "    DetailObjectScriptName = sway\n"
            "    DetailObjectPosition = <1.00; 2.00; 3.00>\n"
            "    DetailObjectOrientation = <0.00; 180.00; 0.00>\n"
            "    DetailObjectScale = <1.00; 1.00; 1.00>\n"
            "  DetailObjectFilePath = rock.msh\n"
            "    DetailObjectScriptName = \n"
            "    DetailObjectPosition = <4.00; 5.00; 6.00>\n"
            "    DetailObjectScale = <2.00; 2.00; 2.00>\n"
            "  DetailObjectScale = <9.00; 9.00; 9.00>\n");
  EXPECT_TRUE(d.tree.Errors.empty());
}

// ---- Counts beyond the body ------------------------------------------------------------------

// Each special with one count too large for the bytes after it: the container's error, no reads
// outside the body and no nodes made for the missing values.
TEST(AnimationWorldScripts, CountsBeyondTheBodyEndTheContainerWithAReadError) {
  const std::uint32_t huge = kMaxVarInt;
  auto patchedLibrary = [](std::size_t at, std::uint32_t value) {
    Bytes b = ClipLibraryBody(false);
    test::PatchU32(b, at, value);
    return b;
  };
  // Offsets in the explicit library. The clip count follows a 1-byte name, the 4-byte channel
  // count and two 5-byte channels, so it sits at 15. The first track count follows the clip count,
  // the duration and a 1-byte name, at 24. The first key count skips that count, the 16-byte empty
  // track, the 0x101 marker, the channel, the u16 and six zeros, landing at 58.
  const std::size_t clipCountAt = 1 + 4 + 2 * 5;
  const std::size_t firstTrackCountAt = clipCountAt + 4 + 5;
  const std::size_t firstKeyCountAt = firstTrackCountAt + 4 + 16 + 4 + 2 + 2 + 6;
  auto level = [&](std::size_t countIndex, std::uint32_t value) {
    // Rewrites the countIndex-th count of the lists after the level fields (0: reference points).
    LevelBody l = Level({{2}}, {});
    // Starts after the level's own fields, at byte 31, and skips each earlier list by its count
    // times that list's element size in sizes.
    ByteReader r(l.bytes, 3 + 1 + 4 + 4 + 1 + 1 + 12 + 1 + 4);
    const std::uint64_t sizes[] = {1, 12, 12, 1, 12, 1, 1, 1, 1, 4, 4, 1, 1, 1, 12, 12, 4, 12, 1};
    for (std::size_t i = 0; i < countIndex; ++i) {
      const auto count = static_cast<std::uint64_t>(ReadVarInt(r));
      r.Skip(sizes[i] * count);
    }
    Bytes b(l.bytes.begin(), l.bytes.begin() + static_cast<std::ptrdiff_t>(r.Pos()));
    PutVar(b, value);
    // Skips a single byte of the old count, so the count being replaced must fit in one varint
    // byte, as the small counts written by Level do.
    b.insert(b.end(), l.bytes.begin() + static_cast<std::ptrdiff_t>(r.Pos() + 1), l.bytes.end());
    return b;
  };
  auto details = [&](int list) {
    Bytes b = Header();
    // Five counts, all zero except the chosen list's.
    for (int i = 0; i < 5; ++i) PutVar(b, i == list ? huge : 0);
    return b;
  };
  // One value fewer than counted: nothing may be shown for the 199 that are there.
  auto detailsShortByOne = [] {
    Bytes b = Header();
    PutVar(b, 200);
    b.insert(b.end(), 199, 1);
    return b;
  };
  auto libraryShortByOne = [] {
    // Empty name, then 100 channels counted but only 99 written, each as 0x102 and string 0.
    Bytes b;
    PutVar(b, 0);
    PutU32(b, 100);
    for (int i = 0; i < 99; ++i) {
      PutU32(b, 0x102);
      PutVar(b, 0);
    }
    return b;
  };
  const struct {
    const char* what;
    XTypes type;
    Bytes body;
  } cases[] = {
      {"channel count", XTypes::XAnimClipLibrary, patchedLibrary(1, 0xFFFFFFFF)},
      {"clip count", XTypes::XAnimClipLibrary, patchedLibrary(clipCountAt, 0x80000000)},
      {"track count", XTypes::XAnimClipLibrary, patchedLibrary(firstTrackCountAt, 0xFFFF)},
      {"key count", XTypes::XAnimClipLibrary, patchedLibrary(firstKeyCountAt, 0xFFFFFFFF)},
      {"a body that ends in a key", XTypes::XAnimClipLibrary,
       test::Truncate(ClipLibraryBody(true), ClipLibraryBody(true).size() - 1)},
      {"reference points", XTypes::XBroltExportedData, level(0, huge)},
      {"reference orientations", XTypes::XBroltExportedData, level(2, 1000)},
      {"sites", XTypes::XBroltExportedData, level(3, huge)},
      {"site positions", XTypes::XBroltExportedData, level(4, 1000)},
      {"site player ids", XTypes::XBroltExportedData, level(9, 1000)},
      {"phantom boxes", XTypes::XBroltExportedData, level(13, huge)},
      {"phantom box extents", XTypes::XBroltExportedData, level(17, 1000)},
      {"scenery effects", XTypes::XBroltExportedData, level(18, huge)},
      {"detail file paths", XTypes::XDetailObjectsData, details(0)},
      {"detail scales", XTypes::XDetailObjectsData, details(4)},
      {"detail file paths short by one", XTypes::XDetailObjectsData, detailsShortByOne()},
      {"channels short by one", XTypes::XAnimClipLibrary, libraryShortByOne()},
  };
  for (const auto& c : cases) {
    WalkDoc d(Edition::QB, kLevelStrings);
    TContainer* container = d.Add(c.type, c.body);
    d.Walk(container);
    // Each case must raise exactly one read error that names the container.
    ASSERT_EQ(d.tree.Errors.size(), 1u) << c.what;
    EXPECT_EQ(d.tree.Errors[0].Message, Format("Error \"EReadError\" in AddClassTree() on %s ",
                                               {ContainerCaption(*container)}))
        << c.what;
    // Fewer than 60 nodes shows that nothing was made for values past the body.
    EXPECT_LT(CountNodes(d.tree.Root), 60u) << c.what;
  }
}

}  // namespace
}  // namespace dravik
