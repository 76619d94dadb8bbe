// The check of an opened document for damaged geometry: bodies that end before the counts they
// claim, geometry sets naming containers the file lacks, and index lists whose faces name entries
// the arrays drawn with them do not hold, each message once; and the readers of a build, which
// must name the same damage of every geometry set they read.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "SceneBodies.h"
#include "scene/GeometryBodies.h"
#include "scene/GeometryDamage.h"
#include "support/WalkFixture.h"

namespace dravik {
namespace {

using namespace test;

// Four vertices of a unit quad; the index list {0, 1, 2, 2, 1, 3} used with it names all four, so
// a coordinate set of three vertices falls one short.
const std::vector<TVec3> kQuad{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};

// The geometry document, with the open's check of it and what the readers of a build name.
struct DamageDoc : GeoDoc {
  std::vector<std::string> Check() const { return FindGeometryDamage(d.doc); }
  // The damage of reading each geometry set into a node of its own with that many bones, each
  // message once.
  std::vector<std::string> Read(int bones) {
    // Messages gathered over every set read, kept in first-seen order with duplicates dropped, so
    // a container two sets reference is named once, as in the check.
    std::vector<std::string> messages;
    // Ids start at 1, as the [1] of the first added container in the expected messages shows, and
    // containers are visited in id order.
    for (std::int32_t id = 1; id < d.doc.Containers.Count(); ++id) {
      const TContainer* c = d.doc.Containers[id];
      if (!IsGeometrySetType(c->Type)) continue;
      TMesh node(&d.doc.Containers);
      // Gives the node `bones` entries in Bones, each pointing at the node itself; the palette
      // weight cases read their rows against this count.
      for (int i = 0; i < bones; ++i) node.Bones.push_back(&node);
      TGeometryDamage damage;
      node.ReadGeometry(c, d.doc.GetEdition(), &damage);
      for (const TDamagedContainer& m : damage)
        if (std::find(messages.begin(), messages.end(), m.Message) == messages.end())
          messages.push_back(m.Message);
    }
    return messages;
  }
  // True when any container is a geometry set; a document with none gives Read nothing to compare.
  bool HoldsGeometrySets() const {
    for (std::int32_t id = 1; id < d.doc.Containers.Count(); ++id)
      if (IsGeometrySetType(d.doc.Containers[id]->Type)) return true;
    return false;
  }
};

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// A triangle set of a quad over its own coordinate and index sets and the sets given.
std::int32_t QuadSet(DamageDoc& g, Bytes coords, Bytes indices, bool strip = false,
                     std::int32_t texCoords = 0) {
  // Coordinates are added first and indices second, so in a fresh document they are ids 1 and 2
  // and the set is 3, the numbers the expected messages use.
  const auto c = g.Add(XTypes::XCoord3fSet, std::move(coords));
  const auto i = g.Add(XTypes::XIndexSet, std::move(indices));
  TriangleSetRefs refs;
  refs.faces = i;
  refs.coords = c;
  refs.texCoords = texCoords;
  return g.Add(strip ? XTypes::XIndexedTriangleStripSet : XTypes::XIndexedTriangleSet,
               TriangleSet(refs, strip));
}

// A QUT document's triangle over two vertices, weighed by a palette weight set of these bone
// numbers (the n + 2 bytes before a varint) and weights.
void QutPaletteSet(DamageDoc& g, const Bytes& boneNumbers, const std::vector<float>& weights) {
  g.d.doc.SetEdition(Edition::QUT);
  Bytes body = Header();
  // The varint holds two less than the number of bone-number bytes, so {0, 1, 1, 0} writes 2 and
  // then four bytes.
  PutVar(body, static_cast<std::uint32_t>(boneNumbers.size() - 2));
  body = Concat({body, boneNumbers});
  PutVar(body, 0);
  const auto w = g.Add(XTypes::XPaletteWeightSet, Concat({body, Floats(weights)}));
  const auto c = g.Add(XTypes::XCoord3fSet, PointSet({{0, 0, 0}, {1, 0, 0}}));
  // With no index list the set has no faces; only the weight rows of its two vertices are judged.
  g.Add(XTypes::XIndexedTriangleSet, TriangleSet({0, c, 0, 0, 0, w}));
}

// Drops the last `bytes` bytes of a body, which must hold at least that many.
Bytes Cut(Bytes body, std::size_t bytes) {
  body.resize(body.size() - bytes);
  return body;
}

// A large document is checked in parts side by side with the messages of the whole check, in its
// order: damage spread over the parts, and damage a set of a later part reads from an earlier
// one's containers (whose part names it first).
TEST(FindGeometryDamage, PartsSideBySideNameWhatTheWholeCheckNames) {
  DamageDoc g;
  std::vector<std::int32_t> shortCoords, cutIndices;
  // Quads 5, 102, …, 1460 (16 of them) get three-vertex coordinates, and quads 7, 138, …, 1448
  // (12) get index lists cut by three bytes; no quad below 1500 gets both.
  for (int quad = 0; quad < 1500; ++quad) {
    const bool fewVertices = quad % 97 == 5;
    const bool cut = quad % 131 == 7;
    const auto c =
        g.Add(XTypes::XCoord3fSet,
              PointSet(fewVertices ? std::vector<TVec3>(kQuad.begin(), kQuad.end() - 1) : kQuad));
    Bytes indices = IndexSet({0, 1, 2, 2, 1, 3});
    const auto i = g.Add(XTypes::XIndexSet, cut ? Cut(std::move(indices), 3) : indices);
    g.Add(XTypes::XIndexedTriangleSet, TriangleSet({i, c, 0, 0, 0, 0}));
    if (fewVertices) shortCoords.push_back(c);
    if (cut) cutIndices.push_back(i);
  }
  // Twelve more sets, one for each pair, join the k-th cut list with the k-th short coordinate
  // set, both added many quads earlier.
  for (std::size_t k = 0; k < shortCoords.size() && k < cutIndices.size(); ++k)
    g.Add(XTypes::XIndexedTriangleSet, TriangleSet({cutIndices[k], shortCoords[k], 0, 0, 0, 0}));
  // The one-thread run is the reference: each split must give the same messages in the same order,
  // not just the same set of them.
  const std::vector<std::string> whole = FindGeometryDamage(g.d.doc, 1);
  ASSERT_GT(whole.size(), 20u);
  for (const unsigned threads : {2u, 3u, 4u, 8u})
    EXPECT_EQ(FindGeometryDamage(g.d.doc, threads), whole) << threads << " threads";
}

TEST(FindGeometryDamage, NamesEachDamagedContainerOnce) {
  struct Case {
    const char* what;
    std::function<void(DamageDoc&)> build;
    std::vector<std::string> messages;
    int bones = 0;  // of the nodes the build reads the sets into
  };
  // The container ids in each expected message follow the order of the Add calls in its build,
  // starting at 1.
  const Case cases[] = {
      {"a whole quad with every set",
       [](DamageDoc& g) {
         const auto normals = g.Add(XTypes::XNormal3fSet, PointSet(kQuad));
         const auto colours = g.Add(XTypes::XColor4ubSet, ColorSet({{}, {}, {}, {}}));
         const auto tex = g.Add(XTypes::XTexCoord2fSet, TexCoordSet({{}, {}, {}, {}}));
         const auto c = g.Add(XTypes::XCoord3fSet, PointSet(kQuad));
         const auto i = g.Add(XTypes::XIndexSet, IndexSet({0, 1, 2, 2, 1, 3}));
         g.Add(XTypes::XIndexedTriangleSet, TriangleSet({i, c, normals, colours, tex, 0}));
       },
       {}},
      {"fewer normals than vertices are no damage of the body",
       [](DamageDoc& g) {
         // With no set drawing it, a normal set is judged by its body alone, and one whole normal
         // is no damage.
         g.Add(XTypes::XNormal3fSet, PointSet({{0, 0, 1}}));
       },
       {}},
      {"texture coordinates cut by a byte",
       [](DamageDoc& g) {
         // Three coordinates less one byte leave two whole records, so the message gives 2 of 3.
         g.Add(XTypes::XTexCoord2fSet, Cut(TexCoordSet({{}, {}, {}}), 1));
       },
       {"XTexCoord2fSet [1] ends after 2 of its 3 texture coordinates"}},
      {"a count the body ends before",
       [](DamageDoc& g) { g.Add(XTypes::XColor4ubSet, Header()); },
       {"XColor4ubSet [1] ends before its count of colours"}},
      {"the arrays of every kind",
       [](DamageDoc& g) {
         // Each of the five bodies, ids 1 to 5 in add order, is short on its own and gives its own
         // message; the system stream's three floats hold no whole vertex of its layout, so it
         // ends after 0 of 2.
         g.Add(XTypes::XIndexSet8, Cut(IndexSet8({0, 1, 2}), 1));
         g.Add(XTypes::XCoord3sSet_1uScale, Cut(ScaledSet(0, {1, 2, 3, 4, 5, 6}), 2));
         g.Add(XTypes::XPsVertexDataSet, Cut(PsVertexData(Floats({1, 2, 3})), 4));
         g.Add(XTypes::XSystemStream, SystemStream(2, {"MRON"}, Floats({1, 2, 3})));
         g.Add(XTypes::XCollisionGeometry, Cut(CollisionGeometry({0, 1, 2}, {1, 2, 3}), 21 + 4));
       },
       {"XIndexSet8 [1] ends after 2 of its 3 indices",
        "XCoord3sSet_1uScale [2] ends after 1 of its 2 vertices",
        "XPsVertexDataSet [3] ends after 8 of its 12 bytes of data",
        "XSystemStream [4] ends after 0 of its 2 vertices",
        "XCollisionGeometry [5] ends after 2 of its 3 vertex values"}},
      {"a geometry set cut inside its references",
       [](DamageDoc& g) { g.Add(XTypes::XIndexedTriangleSet, Body({2})); },
       {"XIndexedTriangleSet [1] ends before its fields"}},
      {"faces past the coordinates",
       [](DamageDoc& g) {
         // Indices {0, 1, 2, 2, 1, 3} reach vertex 3, so the faces use 4 vertices against the 3
         // held.
         QuadSet(g, PointSet({{}, {}, {}}), IndexSet({0, 1, 2, 2, 1, 3}));
       },
       {"XIndexSet [2] has faces that use 4 vertices, but XCoord3fSet [1] holds 3"}},
      {"an index after the last whole face, and one only a strip's degenerate windows name",
       [](DamageDoc& g) {
         // Index 9 follows the one whole triple and is dropped with the partial face, so it is
         // never compared with the four vertices.
         QuadSet(g, PointSet(kQuad), IndexSet({0, 1, 2, 9}));
         // As a strip the windows are (0,1,2), (1,2,2), (2,2,9) and (2,9,9); only the first lacks
         // a repeated index, so 9 is not counted.
         QuadSet(g, PointSet(kQuad), IndexSet({0, 1, 2, 2, 9, 9}), true);
       },
       {}},
      {"a list two sets share, past the vertices of both",
       [](DamageDoc& g) {
         const auto c = g.Add(XTypes::XCoord3fSet, PointSet({{}, {}}));
         const auto i = g.Add(XTypes::XIndexSet, IndexSet({0, 1, 2}));
         // Both sets read list 2 against coordinates 1, and the pair is named once.
         g.Add(XTypes::XIndexedTriangleSet, TriangleSet({i, c}));
         g.Add(XTypes::XIndexedTriangleSet, TriangleSet({i, c}));
       },
       {"XIndexSet [2] has faces that use 3 vertices, but XCoord3fSet [1] holds 2"}},
      {"a short list, and the faces it holds past the vertices",
       [](DamageDoc& g) {
         // Cutting a byte leaves indices {0, 1, 2} of the four; the face they make still reaches
         // vertex 2, past the two held, so both messages appear.
         QuadSet(g, PointSet({{}, {}}), Cut(IndexSet({0, 1, 2, 3}), 1));
       },
       {"XIndexSet [2] ends after 3 of its 4 indices",
        "XIndexSet [2] has faces that use 3 vertices, but XCoord3fSet [1] holds 2"}},
      {"coordinates that end before the vertices the faces use are named by their body",
       [](DamageDoc& g) {
         // Twelve bytes take off the last vertex; once the body is named, the faces' use of vertex
         // 3 is not named again.
         QuadSet(g, Cut(PointSet(kQuad), 12), IndexSet({0, 1, 2, 2, 1, 3}));
       },
       {"XCoord3fSet [1] ends after 3 of its 4 vertices"}},
      {"whole arrays that hold less than the faces use",
       [](DamageDoc& g) {
         // Ids run normals 1, colours 2, texture 3, coordinates 4, list 5; each short array gets
         // its own message against the list, while the four coordinates suffice.
         const auto normals = g.Add(XTypes::XNormal3fSet, PointSet({{}, {}}));
         const auto colours = g.Add(XTypes::XColor4ubSet, ColorSet({{}, {}, {}}));
         const auto tex = g.Add(XTypes::XTexCoord2fSet, TexCoordSet({{}}));
         const auto c = g.Add(XTypes::XCoord3fSet, PointSet(kQuad));
         const auto i = g.Add(XTypes::XIndexSet, IndexSet({0, 1, 2, 2, 1, 3}));
         g.Add(XTypes::XIndexedTriangleSet, TriangleSet({i, c, normals, colours, tex, 0}));
       },
       {"XIndexSet [5] has faces that use 4 vertices, but XNormal3fSet [1] holds 2 normals",
        "XIndexSet [5] has faces that use 4 vertices, but XColor4ubSet [2] holds 3 colours",
        "XIndexSet [5] has faces that use 4 vertices, but XTexCoord2fSet [3] holds 1 texture "
        "coordinates"}},
      {"sets stored empty, which the drawing passes over",
       [](DamageDoc& g) {
         // Zero-length arrays are passed over, so they are not compared with the four vertices the
         // list uses.
         const auto normals = g.Add(XTypes::XNormal3fSet, PointSet({}));
         const auto colours = g.Add(XTypes::XColor4ubSet, ColorSet({}));
         const auto tex = g.Add(XTypes::XTexCoord2fSet, TexCoordSet({}));
         const auto c = g.Add(XTypes::XCoord3fSet, PointSet(kQuad));
         const auto i = g.Add(XTypes::XIndexSet, IndexSet({0, 1, 2, 2, 1, 3}));
         g.Add(XTypes::XIndexedTriangleSet, TriangleSet({i, c, normals, colours, tex, 0}));
       },
       {}},
      {"an array cut short is named by its body alone",
       [](DamageDoc& g) {
         // Four texture coordinates less a byte hold three, one short of the faces as well, yet
         // only the body message appears.
         const auto tex = g.Add(XTypes::XTexCoord2fSet, Cut(TexCoordSet({{}, {}, {}, {}}), 1));
         QuadSet(g, PointSet(kQuad), IndexSet({0, 1, 2, 2, 1, 3}), false, tex);
       },
       {"XTexCoord2fSet [1] ends after 3 of its 4 texture coordinates"}},
      {"a strip's faces past the vertices, its degenerate windows aside",
       [](DamageDoc& g) {
         // Windows (0,1,2) and (1,2,3) reach vertex 3; (2,3,3) and (3,3,9) repeat an index, so 9
         // is left out and the count is 4.
         QuadSet(g, PointSet({{}, {}, {}}), IndexSet({0, 1, 2, 3, 3, 9}), true);
       },
       {"XIndexSet [2] has faces that use 4 vertices, but XCoord3fSet [1] holds 3"}},
      {"normals a multi-index set puts at each vertex",
       [](DamageDoc& g) {
         const auto c = g.Add(XTypes::XCoord3fSet, PointSet(kQuad));
         const auto n = g.Add(XTypes::XNormal3sSet_1uScale, ScaledSet(0, {0, 0, 1}));
         const auto positions = g.Add(XTypes::XIndexSet, IndexSet({0, 1, 2, 3}));
         const auto normalList = g.Add(XTypes::XIndexSet, IndexSet({0, 0, 0, 0}));
         // The multi-index set refers to the position list, the normal list, nothing, and
         // container 41, which no Add made; it is id 5.
         const auto multi = g.Add(XTypes::XMultiIndexSet, RefsBody({positions, normalList, 0, 41}));
         g.Add(XTypes::XIndexedTriangleStripSet, TriangleSet({multi, c, n}, true));
       },
       {"XMultiIndexSet [5] names container 41 for its index list, which the file does not "
        "hold"}},
      {"weights for fewer vertices than the coordinates hold",
       [](DamageDoc& g) {
         // A header, a 16-bit 2, a varint 0, then four floats. At 2 floats a vertex these cover 2
         // of the quad's 4 vertices, which is what the message states.
         Bytes w = Header();
         PutU16(w, 2);
         PutVar(w, 0);
         const auto weights = g.Add(XTypes::XWeightSet, Concat({w, Floats({1, 0, 1, 0})}));
         const auto c = g.Add(XTypes::XCoord3fSet, PointSet(kQuad));
         const auto i = g.Add(XTypes::XIndexSet, IndexSet({0, 1, 2}));
         g.Add(XTypes::XIndexedTriangleSet, TriangleSet({i, c, 0, 0, 0, weights}));
       },
       {"XWeightSet [1] ends after the weights of 2 of its 4 vertices"}},
      {"skin weights for more vertices than bone numbers",
       [](DamageDoc& g) {
         // Each vertex takes three bone numbers and three weights. Three bytes of numbers cover 1
         // vertex while six weights cover 2, and that mismatch is the message.
         const auto p = g.Add(XTypes::XPsVertexDataSet, PsVertexData(Floats({0, 0, 0, 1, 0, 0})),
                              "INvert.Position");
         const auto bones =
             g.Add(XTypes::XPsVertexDataSet, PsVertexData({0, 0, 0}), "INvert.skinIndxs");
         const auto w = g.Add(XTypes::XPsVertexDataSet, PsVertexData(Floats({1, 0, 0, 1, 0, 0})),
                              "INvert.skinWeights");
         // The 0 gives the PS set no index list, leaving the skin mismatch as the only damage.
         g.Add(XTypes::XPsGeoSet, PsGeoSet({p, bones, w}, 0));
       },
       {"XPsVertexDataSet [2] holds the bone numbers of 1 vertices, but XPsVertexDataSet [3] "
        "weighs 2"}},
      {"a stream set naming a system stream the file lacks",
       [](DamageDoc& g) {
         // Container 30 does not exist, so the custom set gets no vertices and its faces use 3
         // against the 0 it holds: two messages from one missing reference.
         const auto streams = g.Add(XTypes::XStreamSet, StreamSet({30}, {}, 0));
         const auto i = g.Add(XTypes::XIndexSet, IndexSet({0, 1, 2}));
         g.Add(XTypes::XIndexedCustomTriangleSet, CustomSet(i, streams, false));
       },
       {"XStreamSet [1] names container 30 for its system stream, which the file does not hold",
        "XIndexSet [2] has faces that use 3 vertices, but XIndexedCustomTriangleSet [3] holds "
        "0"}},
      {"a set naming a container the file lacks",
       [](DamageDoc& g) {
         // Texture coordinates reference container 40, which was never added; the set is id 3.
         QuadSet(g, PointSet(kQuad), IndexSet({0, 1, 2}), false, 40);
       },
       {"XIndexedTriangleSet [3] names container 40 for its texture coordinates, which the file "
        "does not hold"}},
      {"faces past a position stream",
       [](DamageDoc& g) {
         // Six floats give the position stream two vertices, while the index list uses three.
         const auto p = g.Add(XTypes::XPsVertexDataSet, PsVertexData(Floats({0, 0, 0, 1, 0, 0})),
                              "INvert.Position");
         const auto i = g.Add(XTypes::XIndexSet, IndexSet({0, 1, 2}));
         g.Add(XTypes::XPsGeoSet, PsGeoSet({p}, i));
       },
       {"XIndexSet [2] has faces that use 3 vertices, but XPsVertexDataSet [1] holds 2"}},
      {"faces past a system stream",
       [](DamageDoc& g) {
         const auto s = g.Add(XTypes::XSystemStream, SystemStream(1, {}, Floats({1, 2, 3})));
         const auto streams = g.Add(XTypes::XStreamSet, StreamSet({s}, {}, 0));
         const auto i = g.Add(XTypes::XIndexSet, IndexSet({0, 1, 2}));
         g.Add(XTypes::XIndexedCustomTriangleSet, CustomSet(i, streams, false));
       },
       {"XIndexSet [3] has faces that use 3 vertices, but XSystemStream [1] holds 1"}},
      {"QUT palette weights of two pairs a vertex, whole for a shape of two bones",
       [](DamageDoc& g) {
         // Two bones and four bone numbers make two pairs for each of the two vertices, using all
         // four weights.
         QutPaletteSet(g, {0, 1, 1, 0}, {.5f, .5f, .25f, .75f});
       },
       {},
       2},
      {"QUT palette weights short even of two pairs a vertex",
       [](DamageDoc& g) {
         // Two numbers and two weights make one vertex of two pairs, so the second vertex has no
         // weights.
         QutPaletteSet(g, {0, 1}, {.5f, .5f});
       },
       {"XPaletteWeightSet [1] ends after the weights of 1 of its 2 vertices"},
       2},
  };
  // Each case builds a fresh document, so container ids restart at 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DamageDoc g;
    c.build(g);
    EXPECT_EQ(g.Check(), c.messages);
    // Every damaged container of these documents is read by a geometry set: the build names the
    // same damage as the open.
    if (g.HoldsGeometrySets()) {
      // Order is set aside, as Read goes set by set while the check keeps an order of its own.
      EXPECT_EQ(Sorted(g.Read(c.bones)), Sorted(c.messages));
    }
  }
}

}  // namespace
}  // namespace dravik
