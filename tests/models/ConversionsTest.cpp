/*
 * Tests the geometry conversions run by ConvertAll, the grey fill by FillColorSet and the menu
 * rules of ConversionMenuRules on small documents built record by record and loaded with
 * LoadBuilt. Container Ids follow the order in which records are added, starting at 1, so each
 * test passes the Ids of later index sets into earlier geometry sets by hand. Each result is
 * checked byte for byte against a body assembled with the same Put helpers the loader reads. A
 * refused conversion must report false, post exactly one message through FakeUiLinks and leave the
 * output of SaveToBytes unchanged, so no container may be partly rewritten.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "models/GeometryConversions.h"
#include "scene/SceneBodies.h"
#include "support/FakeUiLinks.h"

namespace dravik {
namespace {

using namespace test;

// Box corners written into every geometry set; ConvertedSet expects them back unchanged, so a
// conversion must copy the box rather than recompute it.
constexpr TVec3 kBoxMin{-1, -2, -3}, kBoxMax{4, 5, 6};

// Container Ids follow the type records: the geometry sets first, then their index sets.
struct GeometryFile {
  ZypFileBuilder file;
  // Adds one geometry set whose face reference is indexSet; the other five references are fixed at
  // 21 to 25 and only copied through. The default lengths pass a single zero strip length.
  void Set(bool strip, std::int32_t indexSet, std::initializer_list<std::uint16_t> lengths = {0}) {
    TriangleSetRefs refs;
    refs.faces = indexSet;
    refs.coords = 21, refs.normals = 22, refs.colours = 23, refs.texCoords = 24, refs.weights = 25;
    refs.boxMin = kBoxMin, refs.boxMax = kBoxMax;
    AddRecord(file, strip ? "XIndexedTriangleStripSet" : "XIndexedTriangleSet",
              TriangleSet(refs, strip, lengths));
  }
  // Adds a 16-bit index set, which takes the next Id, so callers must already have passed that Id
  // to Set.
  void Indices(const std::vector<std::uint16_t>& indices) {
    AddRecord(file, "XIndexSet", IndexSet(indices));
  }
};

// The body a converted geometry set must have: header 1, 0, 0, the strip length for a strip set,
// the index set, Flags 0, the primitive count, the five references, the box and BoundMode 0.
Bytes ConvertedSet(bool strip, std::uint32_t indexSet, std::uint32_t primitives,
                   std::uint16_t stripLength = 0) {
  // For a strip set, a 1 and then the single strip length are written between the header and the
  // index-set reference.
  Bytes b{1, 0, 0};
  if (strip) {
    PutVar(b, 1);
    PutU16(b, stripLength);
  }
  PutVar(b, indexSet);
  PutU32(b, 0);
  PutU32(b, primitives);
  PutRefs(b, {21, 22, 23, 24, 25});
  PutPoint(b, kBoxMin);
  PutPoint(b, kBoxMax);
  PutU32(b, 0);
  return b;
}

// Bytes 16 to 31 of a type record are compared with GuidOf, so a conversion must rewrite the type
// table entry as well as the containers. The record must hold at least 32 bytes.
std::array<std::uint8_t, 16> GuidBytes(const TZypTypeRecord& record) {
  std::array<std::uint8_t, 16> g;
  std::memcpy(g.data(), record.Bytes.data() + 16, 16);
  return g;
}

// Traced on the first case: the triangle at position 0 is (0,1,2), at odd position 1 the indices
// 1,2,3 come out reversed as (3,2,1), and (2,3,3) is dropped as degenerate. The last case has
// under three indices and so gives no faces and a primitive count of 0.
TEST(Conversions, StripSetsBecomeTriangleSets) {
  struct Case {
    std::vector<std::uint16_t> strip;
    std::vector<std::uint16_t> faces;  // three indices a face
  };
  const Case cases[] = {
      {{0, 1, 2, 3, 3}, {0, 1, 2, 3, 2, 1}},
      // Triangles whose middle index repeats a neighbour are dropped, the others kept.
      {{0, 1, 2, 1, 1, 3, 3, 4, 5, 4}, {0, 1, 2, 1, 2, 1, 3, 4, 5, 4, 5, 4}},
      {{0, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.strip));
    GeometryFile g;
    // The stated strip length is the full index count.
    g.Set(true, 2, {static_cast<std::uint16_t>(c.strip.size())});
    g.Indices(c.strip);
    auto doc = LoadBuilt(g.file);
    FakeUiLinks ui;
    ASSERT_TRUE(ConvertAll(*doc, TConversion::StripToTriangles, ui).Done());
    EXPECT_TRUE(ui.messages.empty());
    // Id 1 is the geometry set and Id 2 its index set, matching the face reference 2 passed to
    // Set.
    const TContainer* set = doc->Containers[1];
    EXPECT_EQ(set->Type, XTypes::XIndexedTriangleSet);
    EXPECT_EQ(BodyOf(set), ConvertedSet(false, 2, static_cast<std::uint32_t>(c.faces.size() / 3)));
    Bytes indices = Header();
    PutVar(indices, static_cast<std::uint32_t>(c.faces.size()));
    for (auto i : c.faces) PutU16(indices, i);
    EXPECT_EQ(BodyOf(doc->Containers[2]), indices);
    // Starting from 9 shows that FindType wrote the position and did not leave the start value.
    std::size_t at = 9;
    ASSERT_TRUE(doc->FindType(XTypes::XIndexedTriangleSet, at));
    EXPECT_EQ(at, 0u);
    EXPECT_EQ(GuidBytes(doc->Types[0]), GuidOf(XTypes::XIndexedTriangleSet));
    // The document saves and loads again as triangle sets.
    TZyp again;
    // Reloading the saved bytes checks that the renamed type and new body survive a round trip.
    ASSERT_TRUE(
        again.LoadZypBuffer(doc->SaveToBytes(), doc->GetEdition(), false, test::QuietLinks()));
    EXPECT_EQ(again.Containers[1]->Type, XTypes::XIndexedTriangleSet);
  }
}

// Every converted set states one strip whose length is the whole index count. Disjoint faces are
// joined by repeated indices, so the second case gives the same strip that the strip-to-triangles
// test turns back into its faces.
TEST(Conversions, TriangleSetsBecomeStripSets) {
  struct Case {
    std::vector<std::uint16_t> faces;
    std::vector<std::uint16_t> strip;
  };
  const Case cases[] = {
      {{0, 1, 2, 2, 1, 3}, {0, 1, 2, 3, 3}},
      {{0, 1, 2, 3, 4, 5}, {0, 1, 2, 1, 1, 3, 3, 4, 5, 4}},
      {{0, 1, 2, 7}, {0, 1, 2, 1}},  // a trailing remainder is no face
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.faces));
    GeometryFile g;
    g.Set(false, 2);
    g.Indices(c.faces);
    auto doc = LoadBuilt(g.file);
    FakeUiLinks ui;
    ASSERT_TRUE(ConvertAll(*doc, TConversion::TrianglesToStrip, ui).Done());
    const TContainer* set = doc->Containers[1];
    EXPECT_EQ(set->Type, XTypes::XIndexedTriangleStripSet);
    EXPECT_EQ(BodyOf(set), ConvertedSet(true, 2, 1, static_cast<std::uint16_t>(c.strip.size())));
    EXPECT_EQ(IndicesOf(doc->Containers[2]), c.strip);
    EXPECT_EQ(GuidBytes(doc->Types[0]), GuidOf(XTypes::XIndexedTriangleStripSet));
  }
}

TEST(Conversions, TrianglesThroughAStripKeepEveryFace) {
  GeometryFile g;
  g.Set(false, 2);
  g.Indices({0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 0});
  auto doc = LoadBuilt(g.file);
  FakeUiLinks ui;
  ASSERT_TRUE(ConvertAll(*doc, TConversion::TrianglesToStrip, ui).Done());
  ASSERT_TRUE(ConvertAll(*doc, TConversion::StripToTriangles, ui).Done());
  // A strip may emit a face rotated or with reversed order reversed back, so exact triples cannot
  // be compared.
  const std::vector<std::uint16_t> back = IndicesOf(doc->Containers[2]);
  // Each face comes back as itself or a rotation; degenerate faces may join them.
  for (const TFace& f : {TFace{0, 1, 2}, TFace{2, 1, 3}, TFace{4, 5, 6}, TFace{6, 5, 0}}) {
    bool found = false;
    // Only whole triples are searched, stepping by three.
    for (std::size_t i = 0; i + 2 < back.size() && !found; i += 3)
      for (int r = 0; r < 3; ++r) {
        const std::uint16_t t[3] = {back[i], back[i + 1], back[i + 2]};
        // Only rotations match; a face with the opposite winding would fail.
        if (t[r] == f.a && t[(r + 1) % 3] == f.b && t[(r + 2) % 3] == f.c) found = true;
      }
    EXPECT_TRUE(found) << f.a << " " << f.b << " " << f.c;
  }
}

// With two geometry sets the index set is Id 3, and both sets name it. Converting it twice would
// stripify an index list that is already a strip, so the expected indices show one pass.
TEST(Conversions, ASharedIndexSetIsConvertedOnce) {
  GeometryFile g;
  g.Set(false, 3);
  g.Set(false, 3);
  g.Indices({0, 1, 2, 2, 1, 3});
  auto doc = LoadBuilt(g.file);
  // Both sets of the batch link to it, as the class-tree walk leaves them.
  for (int id : {1, 2}) doc->Containers[id]->Childs = {doc->Containers[3]};
  FakeUiLinks ui;
  ASSERT_TRUE(ConvertAll(*doc, TConversion::TrianglesToStrip, ui).Done());
  EXPECT_EQ(IndicesOf(doc->Containers[3]), (std::vector<std::uint16_t>{0, 1, 2, 3, 3}));
  for (int id : {1, 2}) EXPECT_EQ(BodyOf(doc->Containers[id]), ConvertedSet(true, 3, 1, 5));
}

// The sets disagree on the conversion, so converting the index set for one would corrupt the
// other. The message names both containers and the shared index set by Id.
TEST(Conversions, AnIndexSetThatAnUnconvertedContainerSharesIsRefused) {
  struct Case {
    TConversion conversion;
    const char* message;
  };
  // Id 1 a strip set, Id 2 a triangle set, both over the index set 3.
  const Case cases[] = {
      {TConversion::StripToTriangles,
       "Can not convert XIndexedTriangleStripSet: XIndexedTriangleStripSet [1] shares its index "
       "set XIndexSet [3] with XIndexedTriangleSet [2], which is not converted"},
      {TConversion::TrianglesToStrip,
       "Can not convert XIndexedTriangleSet: XIndexedTriangleSet [2] shares its index set "
       "XIndexSet [3] with XIndexedTriangleStripSet [1], which is not converted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    GeometryFile g;
    g.Set(true, 3, {5});
    g.Set(false, 3);
    g.Indices({0, 1, 2, 3, 3});
    auto doc = LoadBuilt(g.file);
    // Each set's children also hold a null entry beside the index set.
    for (int id : {1, 2}) doc->Containers[id]->Childs = {doc->Containers[3], nullptr};
    const Bytes before = doc->SaveToBytes();
    FakeUiLinks ui;
    EXPECT_FALSE(ConvertAll(*doc, c.conversion, ui).Done());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, c.message);
    EXPECT_EQ(doc->SaveToBytes(), before);
  }
}

// Each case builds one valid container beside a failing one; the valid one must not be converted
// either, as the unchanged saved bytes show.
TEST(Conversions, OneContainerThatCannotConvertRefusesTheWholeBatch) {
  struct Case {
    const char* what;
    TConversion conversion;
    std::function<void(GeometryFile&)> make;
    // Runs after loading, to put a container into a state the loader itself would not produce.
    std::function<void(TZyp&)> spoil = nullptr;  // after the load, for what no loader takes
  };
  const Case cases[] = {
      {"two strip lengths", TConversion::StripToTriangles,
       [](GeometryFile& g) {
         g.Set(true, 3, {3});
         g.Set(true, 4, {3, 3});
         g.Indices({0, 1, 2});
         g.Indices({0, 1, 2});
       }},
      {"an 8-bit index set", TConversion::StripToTriangles,
       [](GeometryFile& g) {
         g.Set(true, 3, {3});
         g.Set(true, 4, {3});
         g.Indices({0, 1, 2});
         AddRecord(g.file, "XIndexSet8", IndexSet8({0, 1, 2}));
       }},
      {"an index set whose count runs past its body", TConversion::TrianglesToStrip,
       [](GeometryFile& g) {
         g.Set(false, 3);
         g.Set(false, 4);
         g.Indices({0, 1, 2});
         g.Indices({0, 1, 2});
       },
       [](TZyp& doc) {
         // Replaces the second index set (Id 4) with a body that states 60 indices but holds one.
         Bytes b = Header();
         PutVar(b, 60);
         PutU16(b, 1);
         doc.Containers[4]->LoadFromStream(b);
       }},
      {"a strip too long for its length", TConversion::TrianglesToStrip,
       [](GeometryFile& g) {
         g.Set(false, 3);
         g.Set(false, 4);
         g.Indices({0, 1, 2});
         // The faces of one long strip: each adds an index at least.
         std::vector<std::uint16_t> faces;
         // Consecutive faces alternate winding as a strip would emit them, so they chain into one
         // strip; with 65600 faces it exceeds 65535 indices, which the 16-bit strip length cannot
         // hold.
         for (std::uint32_t t = 0; t < 65600; ++t) {
           const auto a = static_cast<std::uint16_t>(t), b = static_cast<std::uint16_t>(t + 1),
                      c = static_cast<std::uint16_t>(t + 2);
           if (t % 2 == 0) faces.insert(faces.end(), {a, b, c});
           else faces.insert(faces.end(), {c, b, a});
         }
         g.Indices(faces);
       }},
      {"no weights per vertex", TConversion::WeightsToPalette,
       [](GeometryFile& g) {
         // A weight set with zero weights per vertex beside a valid one with a single weight.
         AddRecord(g.file, "XGroup", Header());
         Bytes ok = Header();
         PutU16(ok, 1);
         PutVar(ok, 1);
         PutF32(ok, 1);
         AddRecord(g.file, "XWeightSet", ok);
         Bytes bad = Header();
         PutU16(bad, 0);
         PutVar(bad, 0);
         AddRecord(g.file, "XWeightSet", bad);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GeometryFile g;
    c.make(g);
    auto doc = LoadBuilt(g.file);
    if (c.spoil) c.spoil(*doc);
    const Bytes before = doc->SaveToBytes();
    FakeUiLinks ui;
    const TEditResult r = ConvertAll(*doc, c.conversion, ui);
    EXPECT_FALSE(r.Done());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Error");
    EXPECT_EQ(doc->SaveToBytes(), before);
  }
}

// For each vertex of k weights, the column indices of its first two positive weights become two
// bone bytes and their weights are kept. A missing second index is the next column, wrapping at k,
// with weight 0. For example, k=4 with 0.2, 0.3, 0.4, 0.1 keeps columns 0 and 1 even though 0.4 is
// larger. With k=1 each vertex repeats its one weight.
TEST(Conversions, WeightSetsKeepTheirFirstTwoPositiveWeights) {
  struct Case {
    std::uint16_t k;
    std::vector<float> weights;
    std::vector<std::uint8_t> bones;
    std::vector<float> kept;
  };
  const Case cases[] = {
      {4, {0, 0.7f, 0, 0.3f}, {1, 3}, {0.7f, 0.3f}},
      {4, {0.5f, 0, 0, 0}, {0, 1}, {0.5f, 0}},
      {4, {0, 0, 0, 0}, {0, 1}, {0, 0}},
      {3, {0, 0, 0.9f}, {2, 0}, {0.9f, 0}},  // the second index wraps to 0 at the last column
      {4, {0.2f, 0.3f, 0.4f, 0.1f}, {0, 1}, {0.2f, 0.3f}},
      {1, {0.6f, 0.8f}, {0, 0, 0, 0}, {0.6f, 0.6f, 0.8f, 0.8f}},
      {2, {0.5f, 0.5f, 0.25f}, {0, 1}, {0.5f, 0.5f}},  // a trailing remainder is no vertex
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.weights));
    ZypFileBuilder file;
    AddRecord(file, "XGroup", Header());
    Bytes b = Header();
    PutU16(b, c.k);
    PutVar(b, static_cast<std::uint32_t>(c.weights.size()));
    for (float w : c.weights) PutF32(b, w);
    AddRecord(file, "XWeightSet", b);
    auto doc = LoadBuilt(file);
    FakeUiLinks ui;
    ASSERT_TRUE(ConvertAll(*doc, TConversion::WeightsToPalette, ui).Done());
    Bytes expected = Header();
    PutVar(expected, static_cast<std::uint32_t>(c.bones.size()));
    expected.insert(expected.end(), c.bones.begin(), c.bones.end());
    PutU16(expected, 2);
    PutVar(expected, static_cast<std::uint32_t>(c.kept.size()));
    for (float w : c.kept) PutF32(expected, w);
    // Id 1 is the group and Id 2 the weight set; the body holds the bone bytes, then 2 weights per
    // vertex, then the kept weights.
    EXPECT_EQ(BodyOf(doc->Containers[2]), expected);
    EXPECT_EQ(doc->Containers[2]->Type, XTypes::XPaletteWeightSet);
    EXPECT_EQ(GuidBytes(doc->Types[1]), GuidOf(XTypes::XPaletteWeightSet));
  }
}

// With 8192 vertices both counts take three bytes, one more than a body sized 10V + 10 holds.
TEST(Conversions, ManyWeightsWriteTheWholeBody) {
  ZypFileBuilder file;
  AddRecord(file, "XGroup", Header());
  const std::uint32_t vertices = 8192;
  Bytes b = Header();
  PutU16(b, 2);
  PutVar(b, 2 * vertices);
  for (std::uint32_t v = 0; v < vertices; ++v) PutF32(b, 0.25f), PutF32(b, 0.75f);
  AddRecord(file, "XWeightSet", b);
  auto doc = LoadBuilt(file);
  FakeUiLinks ui;
  ASSERT_TRUE(ConvertAll(*doc, TConversion::WeightsToPalette, ui).Done());
  const TContainer* set = doc->Containers[2];
  // 3 header bytes, a three-byte count, 16384 bone bytes, the U16 2, a three-byte count and 16384
  // floats of 4 bytes.
  EXPECT_EQ(set->Size(), 3 + 3 + 2 * 8192 + 2 + 3 + 8 * 8192);
  ByteReader r = set->Reader(TContainer::Body());
  EXPECT_EQ(ReadVarInt(r), 16384);
  r.Skip(16384);
  EXPECT_EQ(r.U16(), 2);
  EXPECT_EQ(ReadVarInt(r), 16384);
  // 16380 bytes pass 4095 floats, so the next is the second weight of vertex 2047, which is 0.75.
  r.Skip(16380);
  EXPECT_EQ(r.F32(), 0.75f);
}

// With none of the source types present, every conversion succeeds as a no-op, with no message and
// no change.
TEST(Conversions, NothingHappensWithoutTheSourceType) {
  ZypFileBuilder file;
  AddRecord(file, "XGroup", Header());
  auto doc = LoadBuilt(file);
  const Bytes before = doc->SaveToBytes();
  FakeUiLinks ui;
  for (TConversion c : {TConversion::StripToTriangles, TConversion::TrianglesToStrip,
                        TConversion::WeightsToPalette})
    EXPECT_TRUE(ConvertAll(*doc, c, ui).Done());
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(doc->SaveToBytes(), before);
}

// Each stated colour becomes grey, grey, grey, 255. A zero count succeeds with an empty list. A
// body holding fewer colours than it states is refused with one message and no change.
TEST(Conversions, FillsAColourSetWithOneGrey) {
  struct Case {
    std::uint8_t grey;
    std::uint32_t stated;  // the count the body states
    std::size_t held;      // colours it holds
    bool done;
  };
  const Case cases[] = {
      {255, 12, 12, true}, {0, 3, 3, true}, {255, 0, 0, true}, {255, 12, 11, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stated);
    ZypFileBuilder file;
    Bytes b = Header();
    PutVar(b, c.stated);
    // The held colours are filler bytes; only their count matters, since they are all overwritten.
    for (std::size_t i = 0; i < 4 * c.held; ++i) PutU8(b, static_cast<std::uint8_t>(i));
    AddRecord(file, "XColor4ubSet", b);
    auto doc = LoadBuilt(file);
    const Bytes before = doc->SaveToBytes();
    FakeUiLinks ui;
    EXPECT_EQ(FillColorSet(*doc, *doc->Containers[1], c.grey, ui).Done(), c.done);
    if (!c.done) {
      EXPECT_EQ(doc->SaveToBytes(), before);
      EXPECT_EQ(ui.messages.size(), 1u);
      continue;
    }
    Bytes expected = Header();
    PutVar(expected, c.stated);
    for (std::uint32_t i = 0; i < c.stated; ++i)
      expected.insert(expected.end(), {c.grey, c.grey, c.grey, 255});
    EXPECT_EQ(BodyOf(doc->Containers[1]), expected);
  }
}

TEST(Conversions, MenuRowsFollowTheTypesPresentAndTheSelection) {
  struct Case {
    std::vector<std::string> types;
    int selected;  // a container Id, 0 for none
    TConversionMenu menu;
  };
  const Case cases[] = {
      {{"XIndexedTriangleStripSet"}, 0, {true, false, false, false}},
      {{"XIndexedTriangleSet"}, 0, {false, true, false, false}},
      {{"XGroup", "XWeightSet"}, 0, {false, false, true, false}},
      // The weight sets' record as the table's first, and weight sets beside palette weight sets.
      {{"XWeightSet"}, 0, {false, false, false, false}},
      {{"XGroup", "XWeightSet", "XPaletteWeightSet"}, 0, {false, false, false, false}},
      {{"XGroup", "XColor4ubSet"}, 2, {false, false, false, true}},
      {{"XGroup", "XColor4ubSet"}, 1, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.types));
    ZypFileBuilder file;
    // Every record except the group gets a four-byte body, enough for these rules, which depend
    // only on the types present.
    for (const auto& t : c.types) AddRecord(file, t, t == "XGroup" ? Header() : Bytes{0, 0, 0, 0});
    auto doc = LoadBuilt(file);
    // With a group added first, Id 2 is the colour set and enables the fill row; selecting Id 1,
    // the group, does not.
    const TConversionMenu m =
        ConversionMenuRules(*doc, c.selected ? doc->Containers[c.selected] : nullptr);
    EXPECT_EQ(m.StripSetConv, c.menu.StripSetConv);
    EXPECT_EQ(m.TriStripConv, c.menu.TriStripConv);
    EXPECT_EQ(m.XWeightSet, c.menu.XWeightSet);
    EXPECT_EQ(m.XColor4ubSet, c.menu.XColor4ubSet);
  }
}

}  // namespace
}  // namespace dravik
