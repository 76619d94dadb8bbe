/*
 * Checks how the schema walk reads landscape containers. It covers how many body bytes each type
 * takes per edition, when a frame store reads its runs, how a landscape frame passes its geometry
 * and shows references and bounds, and which captions and child lines appear. Bodies are built
 * byte by byte, with 0xEE wherever the script is expected to pass bytes unread. Each test adds the
 * container under test as id 1 and adds empty XNone containers as the targets of its references.
 * It then walks the container and compares the dump text or the class tree, with read failures
 * matched against the text Failed builds.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "document/Format.h"
#include "schema/SchemaWalk.h"
#include "support/ScriptProbes.h"
#include "support/WalkFixture.h"

namespace dravik {
namespace {

using namespace test;

// The lines that the non-QC bounds of PutNodeBounds produce: the four floats, mode 1 as
// kUpdateModeDynamic and string index 1 as alpha.
const char* const kFrameBounds =
    "  Bounds = [0.00; 1.00; 0.00; 2.50]\n"
    "  BoundMode = kUpdateModeDynamic\n"
    "  Name = alpha\n";

// Writes a count and then count × itemSize filler bytes. PutRun(b, 3, 4) adds the varint 3 and 12
// bytes, which the script has to step over as a whole.
void PutRun(Bytes& b, std::uint32_t count, std::size_t itemSize) {
  PutVar(b, count);
  b.insert(b.end(), count * itemSize, 0xEE);
}

// Node bounds named "alpha": in QC the caption floats, a bound box, the mode and 4 passed bytes.
void PutNodeBounds(Bytes& b, bool qc) {
  for (float f : {0.f, 1.f, 0.f, 2.5f}) PutF32(b, f);
  // Only QC stores a bound box: the first three floats show as MinVertex and the last three as
  // MaxVertex.
  if (qc)
    for (float f : {-1.f, -2.f, -3.f, 1.f, 2.f, 3.f}) PutF32(b, f);
  PutI32(b, 1);
  // QC only: the 4 bytes the script passes after the mode.
  if (qc) PutI32(b, 0);
  PutVar(b, 1);
}

// A landscape frame: its geometry runs, the run counted one more than its items, the references
// and the node bounds.
Bytes FrameBody(std::uint32_t lessOneCount, std::vector<std::uint32_t> refs, bool qc) {
  Bytes b = Header();
  PutRun(b, 2, 1);
  PutRun(b, 1, 1);
  // Fixed-size filler between the runs, which the frame script passes without showing.
  b.insert(b.end(), 2 + 4 + 368, 0xEE);
  PutRun(b, 1, 8);
  PutRun(b, 0, 8);
  PutRun(b, 3, 4);
  b.insert(b.end(), 4, 0xEE);
  PutRun(b, 0, 4);
  PutRun(b, 2, 4);
  // The last run stores its item count plus one, so 3 means 2 items of 4 bytes, 8 bytes in all. A
  // stored 0 would mean minus one item, and the script must refuse it.
  PutVar(b, lessOneCount);
  // The guard keeps lessOneCount - 1 from wrapping round to a huge unsigned size when the stored
  // count is 0.
  if (lessOneCount > 0) b.insert(b.end(), (lessOneCount - 1) * 4, 0xEE);
  b.insert(b.end(), 16 + 4, 0xEE);
  // The reference list is a count, then one container id per reference. In the plain case, id 0
  // shows no line while each 2 shows XNone [2].
  PutVar(b, static_cast<std::uint32_t>(refs.size()));
  for (auto r : refs) PutVar(b, r);
  PutNodeBounds(b, qc);
  return b;
}

// The expected dump of a script that stops with a read error: the caption line as far as the walk
// got, then the error line, which names the container by errorCaption.
std::string Failed(const std::string& caption, const std::string& errorCaption) {
  return caption + "\n  error: Error \"EReadError\" in AddClassTree() on " + errorCaption + " \n";
}

// Lengths counted by hand from the field lists: a string index or an empty count takes 1 byte.
TEST(LandscapeScripts, BytesReadPerEdition) {
  // Each entry gives a type, the edition it is read in and the body length expected. The leading 3
  // is the header that every body begins with.
  ExpectZeroBodyLengths({
      {XTypes::BrickBuildingCtr, Edition::QB, 3 + 41},
      {XTypes::BrickLinkage, Edition::QB, 3 + 15},
      {XTypes::BuildingGlobalContainer, Edition::QB, 3 + 16},
      {XTypes::BuildingSpecificContainer, Edition::QB, 3 + 35},
      {XTypes::CrateDataContainer, Edition::Q3D, 3 + 88},
      {XTypes::DetailEntityStore, Edition::Q3D, 3 + 2},
      // The name, 36 bytes, the 96 bytes of a store without frame runs, and its list count.
      {XTypes::LandFrameStore, Edition::Q3D, 3 + 1 + 36 + 96 + 1},
      {XTypes::PC_LandChunk, Edition::QC, 3},
      {XTypes::Q3DLumpBoundBox, Edition::Q3D, 3 + 37},
      {XTypes::QXLumpBoundBox, Edition::QUT, 3 + 37},
      {XTypes::Q3DLumpConnector, Edition::Q3D, 3 + 40},
      {XTypes::QXLumpConnector, Edition::QUT, 3 + 40},
      // The template layouts follow the container's own type in every edition.
      {XTypes::Q3DTemplate, Edition::Q3D, 3 + 39 + 5 + 16},
      {XTypes::Q3DTemplate, Edition::QUT, 3 + 39 + 5 + 16},
      {XTypes::QXTemplate, Edition::QUT, 3 + 39 + 1 + 16},
      {XTypes::QXTemplate, Edition::Q3D, 3 + 39 + 1 + 16},
      {XTypes::Q3DTemplateSet, Edition::Q3D, 3 + 1 + 21},
      {XTypes::QXTemplateSet, Edition::QC, 3 + 1 + 49},
      {XTypes::TriggerDataContainer, Edition::QUT, 3 + 41},
      {XTypes::WaterPlaneTweaks, Edition::QUT, 3 + 132},
  });
}

TEST(LandscapeScripts, FrameStoreReadsItsRunsWhenTheirFirstCountIsNotZero) {
  // The common start of every body here: the header, name index 1 and 36 passed bytes. The 76
  // bytes after them lead up to the byte that decides whether runs follow.
  auto start = [] {
    Bytes b = Header();
    PutVar(b, 1);  // the name, before the node
    b.insert(b.end(), 36, 0xEE);
    return b;
  };
  Bytes without = start();
  Bytes filler(96, 0xEE);
  // A zero first count makes the store take the 96 bytes whole and then read one list holding
  // container 2.
  filler[76] = 0;
  without.insert(without.end(), filler.begin(), filler.end());
  PutVar(without, 1);
  PutVar(without, 2);

  Bytes with = start();
  with.insert(with.end(), 76, 0xEE);
  // The run count 1 sits where the zero byte was, turning the bytes after it into runs of 8, 8 and
  // 4 byte items with passed gaps between them.
  PutRun(with, 1, 8);
  PutRun(with, 2, 8);
  with.insert(with.end(), 3, 0xEE);
  PutRun(with, 1, 4);
  with.insert(with.end(), 12, 0xEE);
  PutRun(with, 0, 4);
  for (std::uint32_t v : {1, 3, 2, 2, 2}) PutVar(with, v);  // two lists: [3] and [2, 2]

  // The body ends before the deciding byte, so the walk stops with a read error and links nothing.
  Bytes truncated = start();
  truncated.insert(truncated.end(), 76, 0);  // the byte to look at is missing

  Bytes huge = start();
  huge.insert(huge.end(), 76, 0xEE);
  // A first run of 0x0FFFFFFF items of 8 bytes runs far past the 40 bytes left, so the script must
  // refuse it rather than read outside the body.
  PutVar(huge, 0x0FFFFFFF);
  huge.insert(huge.end(), 40, 0);

  struct Case {
    const char* what;
    Bytes body;
    std::string shown;
    std::vector<std::int32_t> childs;
  };
  const std::string caption = "LandFrameStore [1] \"alpha\"";
  const Case cases[] = {
      {"no runs", without, caption + "\n  XNone [2]\n", {2}},
      {"runs", with, caption + "\n  XNone [3]\n  XNone [2]\n  XNone [2]\n", {3, 2, 2}},
      {"truncated", truncated, Failed(caption, caption), {}},
      {"huge run", huge, Failed(caption, caption), {}},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh document: the store is container 1, and the two XNone containers are
    // 2 and 3, the ids the lists refer to.
    WalkDoc d(Edition::QB);
    TContainer* store = d.Add(XTypes::LandFrameStore, c.body);
    d.Add(XTypes::XNone, Header());
    d.Add(XTypes::XNone, Header());
    EXPECT_EQ(d.Walk(store), c.shown) << c.what;
    std::vector<std::int32_t> childs;
    // Collects the linked ids in order, writing 0 for a null link. A failed read must leave no
    // links at all.
    for (TContainer* child : store->Childs) childs.push_back(child ? child->Id : 0);
    EXPECT_EQ(childs, c.childs) << c.what;
  }
}

TEST(LandscapeScripts, LandFramePassesItsGeometryAndShowsReferencesAndBounds) {
  struct Case {
    const char* what;
    Edition edition;
    Bytes body;
    std::string shown;
  };
  Bytes huge = Header();
  // The first run's count far exceeds the 500 bytes that follow, which must end in a read error.
  PutVar(huge, 0x0FFFFFFF);
  huge.insert(huge.end(), 500, 0);
  const Case cases[] = {
      {"plain", Edition::Q3D, FrameBody(3, {2, 0, 2}, false),
       std::string("PC_LandFrame [1] \"alpha\"\n  XNone [2]\n  XNone [2]\n") + kFrameBounds},
      {"no items in the last run", Edition::QUT, FrameBody(1, {}, false),
       std::string("PC_LandFrame [1] \"alpha\"\n") + kFrameBounds},
      {"bounds of QC", Edition::QC, FrameBody(1, {2}, true),
       "PC_LandFrame [1] \"alpha\" [0.00; 1.00; 0.00; 2.50]\n"
       "  XNone [2]\n"
       "  BoundBox\n"
       "    MinVertex = <-1.00; -2.00; -3.00>\n"
       "    MaxVertex = <1.00; 2.00; 3.00>\n"
       "  BoundMode = kUpdateModeDynamic\n"
       "  Name = alpha\n"},
      // A run of minus one item is refused, not read as a step back.
      {"count 0 where one more than the items is stored", Edition::Q3D, FrameBody(0, {2}, false),
       Failed("LandFrame::PC_LandFrame [1]", "PC_LandFrame [1]")},
      {"huge count", Edition::Q3D, huge, Failed("LandFrame::PC_LandFrame [1]", "PC_LandFrame [1]")},
  };
  for (const auto& c : cases) {
    WalkDoc d(c.edition);
    TContainer* frame = d.Add(XTypes::PC_LandFrame, c.body);
    d.Add(XTypes::XNone, Header());
    EXPECT_EQ(d.Walk(frame), c.shown) << c.what;
  }
}

TEST(LandscapeScripts, CaptionsAndNames) {
  Bytes set = Body({1, 2});
  // The set's fields are followed by non-QC node bounds, so its name comes from string index 1.
  PutNodeBounds(set, false);
  Bytes linkage = Body({0, 0, 1});
  for (float f : {1.f, 2.f, 3.f}) PutF32(linkage, f);
  Bytes building(3 + 41, 0);
  // The test expects the value 255 here to show as BuildingType = NONE.
  building[3 + 39] = 255;  // BuildingType
  struct Case {
    XTypes type;
    Bytes body;
    const char* caption;
    const char* probe;  // a child caption, or null
  };
  const Case cases[] = {
      {XTypes::PC_LandChunk, Body({9, 9, 9, 9}), "LandChunk::PC_LandChunk [1]", nullptr},
      {XTypes::Q3DTemplateSet, set, "Q3DTemplateSet [1] \"alpha\"", "Templates [1]"},
      {XTypes::BrickLinkage, linkage, "BrickLinkage [1] \"alpha\"", "pos = <1.00; 2.00; 3.00>"},
      {XTypes::BrickBuildingCtr, building, "BrickBuildingCtr [1]", "BuildingType = NONE"},
      {XTypes::WaterPlaneTweaks, Bytes(3 + 132, 0), "XContainer::WaterPlaneTweaks [1]",
       "GlintCentreColor = <r:0 g:0 b:0 a:0>"},
  };
  for (const auto& c : cases) {
    WalkDoc d(Edition::QUT);
    TContainer* container = d.Add(c.type, c.body);
    d.Add(XTypes::XNone, Header());
    d.Walk(container);
    // Names the type in any failure, since all the cases share one loop.
    SCOPED_TRACE(XTypeName(c.type));
    EXPECT_TRUE(d.tree.Errors.empty()) << DumpClassTree(d.tree);
    // The container's node is the first child of the tree's root.
    const TClassNode& node = *d.tree.Root.Children()[0];
    EXPECT_EQ(node.Caption(), c.caption);
    if (c.probe) {
      const auto captions = ChildCaptions(node);
      EXPECT_NE(std::find(captions.begin(), captions.end(), c.probe), captions.end());
    } else {
      EXPECT_TRUE(node.Children().empty());
    }
  }
}

TEST(LandscapeScripts, TemplatesReadTheirPreviewTypeByTheirOwnType) {
  for (XTypes t : {XTypes::Q3DTemplate, XTypes::QXTemplate}) {
    WalkDoc d(Edition::Q3D);
    // A header plus 60 zero bytes, enough for either layout. Both are read in Q3D, so only the
    // container's own type can choose the layout.
    d.Walk(d.Add(t, Bytes(3 + 60, 0)));
    const auto captions = ChildCaptions(*d.tree.Root.Children()[0]);
    const bool q3d = t == XTypes::Q3DTemplate;
    // A Q3DTemplate shows PreviewType by the first name in PlacementTypeNames and adds a
    // RandomRoot line. A QXTemplate shows the raw 0 and has no RandomRoot.
    const std::string preview =
        q3d ? Format("PreviewType = %s", {PlacementTypeNames[0]}) : "PreviewType = 0";
    EXPECT_NE(std::find(captions.begin(), captions.end(), preview), captions.end());
    EXPECT_EQ(std::find(captions.begin(), captions.end(), "RandomRoot = False") != captions.end(),
              q3d);
  }
}

}  // namespace
}  // namespace dravik
