// The check of an opened document for damaged geometry: bodies that end before the counts they
// claim, geometry sets naming containers the file lacks, and index lists whose faces name vertices
// their coordinates do not hold, one message per damaged container.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SceneBodies.h"
#include "scene/GeometryDamage.h"
#include "support/WalkFixture.h"

namespace dravik {
namespace {

using namespace test;

const std::vector<TVec3> kQuad{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};

// The geometry document, with the open's check of it.
struct DamageDoc : GeoDoc {
  std::vector<std::string> Check() const { return FindGeometryDamage(d.doc); }
};

// A triangle set of a quad over its own coordinate and index sets and the sets given.
std::int32_t QuadSet(DamageDoc& g, Bytes coords, Bytes indices, bool strip = false,
                     std::int32_t texCoords = 0) {
  const auto c = g.Add(XTypes::XCoord3fSet, std::move(coords));
  const auto i = g.Add(XTypes::XIndexSet, std::move(indices));
  TriangleSetRefs refs;
  refs.faces = i;
  refs.coords = c;
  refs.texCoords = texCoords;
  return g.Add(strip ? XTypes::XIndexedTriangleStripSet : XTypes::XIndexedTriangleSet,
               TriangleSet(refs, strip));
}

Bytes Cut(Bytes body, std::size_t bytes) {
  body.resize(body.size() - bytes);
  return body;
}

TEST(FindGeometryDamage, NamesEachDamagedContainerOnce) {
  struct Case {
    const char* what;
    std::function<void(DamageDoc&)> build;
    std::vector<std::string> messages;
  };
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
         g.Add(XTypes::XNormal3fSet, PointSet({{0, 0, 1}}));
       },
       {}},
      {"texture coordinates cut by a byte",
       [](DamageDoc& g) {
         g.Add(XTypes::XTexCoord2fSet, Cut(TexCoordSet({{}, {}, {}}), 1));
       },
       {"XTexCoord2fSet [1] ends after 2 of its 3 texture coordinates"}},
      {"a count the body ends before",
       [](DamageDoc& g) { g.Add(XTypes::XColor4ubSet, Header()); },
       {"XColor4ubSet [1] ends before its count of colours"}},
      {"the arrays of every kind",
       [](DamageDoc& g) {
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
         QuadSet(g, PointSet({{}, {}, {}}), IndexSet({0, 1, 2, 2, 1, 3}));
       },
       {"XIndexSet [2] has faces that use 4 vertices, but XCoord3fSet [1] holds 3"}},
      {"an index after the last whole face, and one only a strip's degenerate windows name",
       [](DamageDoc& g) {
         QuadSet(g, PointSet(kQuad), IndexSet({0, 1, 2, 9}));
         QuadSet(g, PointSet(kQuad), IndexSet({0, 1, 2, 2, 9, 9}), true);
       },
       {}},
      {"a list two sets share, past the vertices of both",
       [](DamageDoc& g) {
         const auto c = g.Add(XTypes::XCoord3fSet, PointSet({{}, {}}));
         const auto i = g.Add(XTypes::XIndexSet, IndexSet({0, 1, 2}));
         g.Add(XTypes::XIndexedTriangleSet, TriangleSet({i, c}));
         g.Add(XTypes::XIndexedTriangleSet, TriangleSet({i, c}));
       },
       {"XIndexSet [2] has faces that use 3 vertices, but XCoord3fSet [1] holds 2"}},
      {"a short list past the vertices is named for its body alone",
       [](DamageDoc& g) {
         QuadSet(g, PointSet({{}, {}}), Cut(IndexSet({0, 1, 2, 3}), 1));
       },
       {"XIndexSet [2] ends after 3 of its 4 indices"}},
      {"a set naming a container the file lacks",
       [](DamageDoc& g) {
         QuadSet(g, PointSet(kQuad), IndexSet({0, 1, 2}), false, 40);
       },
       {"XIndexedTriangleSet [3] names container 40 for its texture coordinates, which the file "
        "does not hold"}},
      {"faces past a position stream",
       [](DamageDoc& g) {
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DamageDoc g;
    c.build(g);
    EXPECT_EQ(g.Check(), c.messages);
  }
}

}  // namespace
}  // namespace dravik
