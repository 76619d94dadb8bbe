/*
 * Tests TMesh::ReadGeometry, which takes one geometry-set container and fills a node's vertex,
 * normal, colour, texture-coordinate, face and weight arrays from the containers it references.
 * Each test adds containers through GeoDoc's Add, whose returned id later references use, then
 * reads one set into a fresh TMesh whose Bones count, set beforehand, governs how weights are
 * kept. The cases cover indexed triangle and strip sets, multi-index and multi-texture sets, PS
 * geometry sets that pick streams by name, and custom sets over system streams. They also check
 * how a wrong or missing reference ends or skips part of a reading, and how a body shorter than
 * its counts yields what it holds plus one damage entry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "SceneBodies.h"
#include "scene/ZypMeshLib.h"
#include "support/FakeUiLinks.h"
#include "support/WalkFixture.h"

namespace dravik {
namespace {

using namespace test;

// Builds a face from three vertex indices with 0 in its fourth field, the form every expected face
// here takes.
TFace F(std::uint16_t a, std::uint16_t b, std::uint16_t c) { return {a, b, c, 0}; }

// The geometry document, with its meshes read.
struct GeoReadDoc : GeoDoc {
  // Used as the id the next Add will return, taken before that container's body is built.
  std::int32_t Next() const { return d.doc.Containers.Count(); }
  // Reads one container into a new node that has no bones and gets no damage list.
  std::unique_ptr<TMesh> Read(std::int32_t id) {
    auto node = std::make_unique<TMesh>(&d.doc.Containers);
    node->ReadGeometry(d.doc.Containers[id], d.doc.GetEdition());
    return node;
  }
};

// The last vertex sits at z = 2, so the grown bounding box shows whether the vertices were read.
const std::vector<TVec3> kQuad{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 2}};

// An indexed triangle set with every stream; `change` may rewire its references first.
struct QuadSet {
  GeoReadDoc g;
  TriangleSetRefs refs;
  std::int32_t coordSet, normalSet, colourSet, texSet, faceSet, otherType;

  QuadSet() {
    coordSet = g.Add(XTypes::XCoord3fSet, PointSet(kQuad));
    normalSet = g.Add(XTypes::XNormal3fSet, PointSet({{0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}}));
    colourSet = g.Add(XTypes::XColor4ubSet,
                      ColorSet({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}));
    texSet = g.Add(XTypes::XTexCoord2fSet, TexCoordSet({{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    // Seven indices: two whole triples and a leftover 3, which the reader drops.
    faceSet = g.Add(XTypes::XIndexSet, IndexSet({0, 1, 2, 2, 1, 3, 3}));
    // A matrix container holding only a header, used wherever a reference must name a container of
    // the wrong type.
    otherType = g.Add(XTypes::XMatrix, Header());
    // In order: faces, coordinates, normals, colours, texture coordinates, weights (0), then the
    // stored box minimum (-5, 0, 0) and maximum (0, 0, 0).
    refs = {faceSet, coordSet, normalSet, colourSet, texSet, 0, {-5, 0, 0}, {0, 0, 0}};
  }
  // Adds a fresh triangle set from refs on each call, so changes made to refs beforehand are what
  // is read.
  std::unique_ptr<TMesh> Read() {
    return g.Read(g.Add(XTypes::XIndexedTriangleSet, TriangleSet(refs)));
  }
};

TEST(ReadGeometry, IndexedTriangleSetReadsEveryStream) {
  QuadSet q;
  auto m = q.Read();
  EXPECT_EQ(m->Vertices, kQuad);
  ASSERT_EQ(m->Normals.size(), 4u);
  EXPECT_EQ(m->Normals[3], (TVec3{1, 0, 0}));
  ASSERT_EQ(m->Colors.size(), 4u);
  EXPECT_EQ(m->Colors[1], (TUColor{5, 6, 7, 8}));
  ASSERT_EQ(m->TexCoords1.size(), 4u);
  EXPECT_EQ(m->TexCoords1[2], (TTCoord{0, 1}));
  EXPECT_EQ(m->Faces, (AFace{F(0, 1, 2), F(2, 1, 3)})) << "a last partial triple is dropped";
  EXPECT_EQ(m->ColorSetIndex, q.colourSet);
  // The minimum keeps the stored -5, since no vertex lies below it on x. The maximum grows from
  // (0, 0, 0) to the last vertex (1, 1, 2).
  EXPECT_EQ(m->BoundsMin, (TVec3{-5, 0, 0})) << "the stored box grows by the vertices";
  EXPECT_EQ(m->BoundsMax, (TVec3{1, 1, 2}));
}

TEST(ReadGeometry, UnexpectedTypesEndTheReading) {
  struct Case {
    const char* what;
    std::function<void(QuadSet&)> change;
    std::size_t vertices, normals, colours, texCoords, faces;
  };
  // The arrays fill in the order coordinates, normals, colours, texture coordinates, faces. A
  // wrong type for coordinates, colours or faces stops the reading there, while a zero texture
  // reference, a constant colour set or a wrong weight type is only skipped.
  const Case cases[] = {
      {"colour set of another type keeps vertices and normals, loses faces",
       [](QuadSet& q) { q.refs.colours = q.otherType; }, 4, 4, 0, 0, 0},
      {"no texture coordinates still gets the faces", [](QuadSet& q) { q.refs.texCoords = 0; }, 4,
       4, 4, 0, 2},
      {"constant colours are not read",
       [](QuadSet& q) { q.refs.colours = q.g.Add(XTypes::XConstColorSet, Header()); }, 4, 4, 0, 4,
       2},
      {"coordinates of another type read nothing", [](QuadSet& q) { q.refs.coords = q.normalSet; },
       0, 0, 0, 0, 0},
      {"a coordinate reference to no container reads nothing",
       [](QuadSet& q) { q.refs.coords = 500; }, 0, 0, 0, 0, 0},
      {"face set of another type", [](QuadSet& q) { q.refs.faces = q.coordSet; }, 4, 4, 4, 4, 0},
      {"weight set of another type is passed over",
       [](QuadSet& q) { q.refs.weights = q.otherType; }, 4, 4, 4, 4, 2},
  };
  for (const auto& c : cases) {
    QuadSet q;
    c.change(q);
    auto m = q.Read();
    EXPECT_EQ(m->Vertices.size(), c.vertices) << c.what;
    EXPECT_EQ(m->Normals.size(), c.normals) << c.what;
    EXPECT_EQ(m->Colors.size(), c.colours) << c.what;
    EXPECT_EQ(m->TexCoords1.size(), c.texCoords) << c.what;
    EXPECT_EQ(m->Faces.size(), c.faces) << c.what;
    // A reading that stopped early leaves the stored box as it was.
    EXPECT_EQ(m->BoundsMax, (c.faces ? TVec3{1, 1, 2} : TVec3{})) << c.what;
  }
}

TEST(ReadGeometry, ShortCoordinatesScaleByAPowerOfTwo) {
  struct Case {
    std::uint8_t scale;
    std::int16_t stored;
    float value;
  };
  // The value is the stored short times 2 to the minus scale: 256 × 2^-8 = 1, 16384 × 2^-15 = 0.5,
  // and 1024 × 2^-20 = 1/1024.
  const Case cases[] = {
      {8, 256, 1.0f},          // 256 / 32768 x 2^7
      {0, -32768, -32768.0f},  // -32768 / 32768 x 2^15
      {15, 16384, 0.5f},       {15, -32768, -1.0f},
      {20, 1024, 1.0f / 1024},  // beyond 15 the same rule goes on
  };
  for (const auto& c : cases) {
    GeoReadDoc g;
    const auto coords = g.Add(XTypes::XCoord3sSet_1uScale,
                              ScaledSet(c.scale, {c.stored, 0, static_cast<std::int16_t>(-1)}));
    // Reference 0 for the faces, so only the three shorts, one vertex, are read.
    auto m = g.Read(g.Add(XTypes::XIndexedTriangleSet, TriangleSet({0, coords})));
    ASSERT_EQ(m->Vertices.size(), 1u);
    EXPECT_EQ(m->Vertices[0].x, c.value) << int{c.scale} << " " << c.stored;
    EXPECT_EQ(m->Vertices[0].y, 0.0f);
    // The stored -1 on z checks the same rule at every scale: -1 × 2^-scale.
    EXPECT_EQ(m->Vertices[0].z, std::ldexp(-1.0f, -c.scale));
  }
}

TEST(ReadGeometry, StripSetWithMultiIndexSetReindexesItsAttributes) {
  for (XTypes positionType : {XTypes::XIndexSet, XTypes::XIndexSet8}) {
    GeoReadDoc g;
    const auto positions = positionType == XTypes::XIndexSet
                               ? g.Add(positionType, IndexSet({0, 1, 2, 3}))
                               : g.Add(positionType, IndexSet8({0, 1, 2, 3}));
    // Vertex k takes normal normalList[k]. Vertex 0 gets normal 3, stored as (4, 0, 0) at scale 0,
    // and vertex 3 gets normal 0, (1, 0, 0).
    const auto normalList = g.Add(XTypes::XIndexSet8, IndexSet8({3, 2, 1, 0}));
    // Vertices 0 and 1 take colour 0 and vertices 2 and 3 take colour 1, so two stored colours
    // become four.
    const auto colourList = g.Add(XTypes::XIndexSet, IndexSet({0, 0, 1, 1}));
    const auto multi =
        g.Add(XTypes::XMultiIndexSet, RefsBody({positions, normalList, colourList, 0}));
    const auto coords = g.Add(XTypes::XCoord3fSet, PointSet(kQuad));
    const auto normals =
        g.Add(XTypes::XNormal3sSet_1uScale, ScaledSet(0, {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0}));
    const auto colours = g.Add(XTypes::XColor4ubSet, ColorSet({{10, 0, 0, 255}, {20, 0, 0, 255}}));
    // One strip of length 4 over positions {0, 1, 2, 3} gives two faces, the second written as (3,
    // 2, 1).
    auto m = g.Read(g.Add(XTypes::XIndexedTriangleStripSet,
                          TriangleSet({multi, coords, normals, colours}, true, {4})));
    SCOPED_TRACE(positionType == XTypes::XIndexSet ? "XIndexSet" : "XIndexSet8");
    EXPECT_EQ(m->Faces, (AFace{F(0, 1, 2), F(3, 2, 1)}));
    EXPECT_EQ(m->Normals, (AVer{{4, 0, 0}, {3, 0, 0}, {2, 0, 0}, {1, 0, 0}}));
    EXPECT_EQ(m->Colors,
              (AUColor{{10, 0, 0, 255}, {10, 0, 0, 255}, {20, 0, 0, 255}, {20, 0, 0, 255}}));
  }
}

TEST(ReadGeometry, StripSetWithoutMultiIndexSetReadsItsStrip) {
  GeoReadDoc g;
  const auto coords = g.Add(XTypes::XCoord3fSet, PointSet(kQuad));
  const auto strip = g.Add(XTypes::XIndexSet, IndexSet({0, 1, 2, 3}));
  const auto strip8 = g.Add(XTypes::XIndexSet8, IndexSet8({0, 1, 2, 3}));
  // Two StripLength entries: the whole array is passed over.
  auto m =
      g.Read(g.Add(XTypes::XIndexedTriangleStripSet, TriangleSet({strip, coords}, true, {3, 1})));
  EXPECT_EQ(m->Faces, (AFace{F(0, 1, 2), F(3, 2, 1)}));
  // Byte indices without a multi-index set give no position list, so no faces.
  auto m8 = g.Read(g.Add(XTypes::XIndexedTriangleStripSet, TriangleSet({strip8, coords}, true)));
  EXPECT_EQ(m8->Vertices.size(), 4u);
  EXPECT_TRUE(m8->Faces.empty());
}

TEST(ReadGeometry, MultiTexCoordSetFillsBothUnits) {
  for (int lists : {2, 1}) {
    QuadSet q;
    const auto first = q.g.Add(XTypes::XTexCoord2fSet, TexCoordSet({{1, 1}}));
    const auto second = q.g.Add(XTypes::XTexCoord2fSet, TexCoordSet({{2, 2}, {3, 3}}));
    Bytes multi = Header();
    // The body is a varint count of lists and then one reference each; with a count of 1 only the
    // first reference is written.
    PutVar(multi, static_cast<std::uint32_t>(lists));
    PutRefs(multi, {first});
    if (lists == 2) PutRefs(multi, {second});
    q.refs.texCoords = q.g.Add(XTypes::XMultiTexCoordSet, multi);
    auto m = q.Read();
    SCOPED_TRACE(lists);
    EXPECT_EQ(m->TexCoords1, (ATCoord{{1, 1}}));
    // The second unit fills only when the count names a second list, and each unit keeps its own
    // set's length (1 and 2), not the four vertices.
    EXPECT_EQ(m->TexCoords2.size(), lists == 2 ? 2u : 0u);
    EXPECT_EQ(m->Faces.size(), 2u) << "a list of one set is read, not read past";
  }
}

// Scene building judges faces against the vertices once the node is complete; the reader keeps
// them as stored.
TEST(ReadGeometry, FacesNamingMissingVerticesAreKept) {
  QuadSet q;
  // Index 4 lies past the quad's four vertices.
  q.refs.faces = q.g.Add(XTypes::XIndexSet, IndexSet({0, 1, 2, 0, 1, 4, 3, 2, 1}));
  auto m = q.Read();
  EXPECT_EQ(m->Faces, (AFace{F(0, 1, 2), F(0, 1, 4), F(3, 2, 1)}));
}

// A skinned PS geometry set: streams named by their containers.
struct PsSet {
  GeoReadDoc g;
  std::int32_t position, normal, uv, colour, indices, weights, other, faces;
  PsSet() {
    position = g.Add(XTypes::XPsVertexDataSet, PsVertexData(Floats({0, 0, 0, 1, 0, 0, 0, 1, 0})),
                     "INvert.Position");
    normal = g.Add(XTypes::XPsVertexDataSet, PsVertexData(Floats({0, 0, 1, 0, 0, 1, 0, 0, 1})),
                   "INvert.Normal");
    uv = g.Add(XTypes::XPsVertexDataSet, PsVertexData(Floats({0, 0, 1, 0, 0, 1})),
               "INvert.TexCoord1");
    colour = g.Add(XTypes::XPsVertexDataSet,
                   PsVertexData(Floats({1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1})), "INvert.Colour");
    // Three bone numbers a vertex, matched with the weights below. Vertex 0 gives bones 0 and 1
    // weights .5 and .25 and skips bone 7. Vertex 1 sets bone 1 to .6, bone 0 to .4, then bone 1
    // to .1. Vertex 2 writes bone 0 three times, ending at .5.
    indices = g.Add(XTypes::XPsVertexDataSet, PsVertexData({0, 1, 7, 1, 0, 1, 0, 0, 0}),
                    "INvert.skinIndxs");
    weights = g.Add(XTypes::XPsVertexDataSet,
                    PsVertexData(Floats({.5f, .25f, .9f, .6f, .4f, .1f, .2f, .3f, .5f})),
                    "INvert.skinWeights");
    // A coordinate set among the streams; in the first test the vertices still come from the
    // Position stream alone.
    other = g.Add(XTypes::XCoord3fSet, PointSet({{9, 9, 9}}));
    faces = g.Add(XTypes::XIndexSet, IndexSet({0, 1, 2}));
  }
  std::unique_ptr<TMesh> Read(std::initializer_list<std::int32_t> streams, int boneCount) {
    const auto set = g.Add(XTypes::XPsGeoSet, PsGeoSet(streams, faces));
    auto node = std::make_unique<TMesh>(&g.d.doc.Containers);
    // Bones gets boneCount entries pointing at the node, and two bones give weight rows two wide.
    for (int i = 0; i < boneCount; ++i) node->Bones.push_back(node.get());
    node->ReadGeometry(g.d.doc.Containers[set], g.d.doc.GetEdition());
    return node;
  }
};

TEST(ReadGeometry, PsGeoSetTakesStreamsByName) {
  PsSet s;
  auto m = s.Read({s.position, s.normal, s.other, s.uv, s.colour, s.indices, s.weights}, 2);
  EXPECT_EQ(m->Vertices, (AVer{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
  EXPECT_EQ(m->Normals.size(), 3u);
  EXPECT_EQ(m->TexCoords1.size(), 3u);
  ASSERT_EQ(m->FColors.size(), 3u);
  EXPECT_EQ(m->FColors[2], (TFColor{0, 0, 1, 1}));
  EXPECT_EQ(m->Faces, (AFace{F(0, 1, 2)}));
  // Three pairs a row; bone 7 is past the two bones and passed over; a later pair overwrites.
  EXPECT_EQ(m->Weights, (AAval{{.5f, .25f}, {.4f, .1f}, {.5f, 0}}));
  EXPECT_EQ(m->BoundsMax, (TVec3{1, 1, 0}));
}

TEST(ReadGeometry, PsGeoSetWeightsNeedIndicesFirstAndBones) {
  struct Case {
    const char* what;
    bool indicesFirst;
    int bones;
  };
  // Weights are dropped when their stream comes before the bone-number stream, or when the node
  // has no bones; the faces are read either way.
  for (const Case c : {Case{"weights before indices", false, 2}, Case{"no bones", true, 0}}) {
    PsSet s;
    auto m = c.indicesFirst ? s.Read({s.position, s.indices, s.weights}, c.bones)
                            : s.Read({s.position, s.weights, s.indices}, c.bones);
    EXPECT_TRUE(m->Weights.empty()) << c.what;
    EXPECT_EQ(m->Faces.size(), 1u) << c.what;
  }
  PsSet s;
  const auto m = s.Read({s.normal}, 0);
  EXPECT_TRUE(m->Vertices.empty());
  EXPECT_EQ(m->Faces.size(), 1u) << "faces without positions are kept for the build to judge";
}

TEST(ReadGeometry, CustomSetReadsInterleavedSystemStream) {
  struct Case {
    const char* what;
    std::vector<const char*> codes;
    bool normals, texCoords;
  };
  const Case cases[] = {
      {"position, normal, texture", {"MRON", "0XET"}, true, true},
      {"texture under its other code", {"TTUO"}, false, true},
      {"position only", {"LOOC"}, false, false},
  };
  for (const auto& c : cases) {
    GeoReadDoc g;
    Bytes data;
    // Each vertex is written interleaved: its position, then a normal if the case has one, then
    // two texture floats, 0.5 and the vertex number.
    for (int v = 0; v < 3; ++v) {
      PutPoint(data, {static_cast<float>(v), 1, 2});
      if (c.normals) PutPoint(data, {0, 0, 1});
      if (c.texCoords) data = Concat({data, Floats({0.5f, static_cast<float>(v)})});
    }
    const auto system = g.Add(XTypes::XSystemStream, SystemStream(3, c.codes, data));
    // Taken before the weight set is added, so the stream set built next can name it.
    const auto weights = g.Next();
    Bytes weightBody = Header();
    PutU16(weightBody, 2);
    PutVar(weightBody, 0);
    weightBody = Concat({weightBody, Floats({1, 0, .5f, .5f, 0, 1})});
    g.Add(XTypes::XWeightSet, weightBody);
    // The second system stream and the vertex streams are passed over.
    const auto streams = g.Add(XTypes::XStreamSet, StreamSet({system, weights}, {7, 8}, weights));
    const auto faces = g.Add(XTypes::XIndexSet, IndexSet({0, 1, 2}));
    auto m = g.Read(g.Add(XTypes::XIndexedCustomTriangleStripSet, CustomSet(faces, streams, true)));
    SCOPED_TRACE(c.what);
    EXPECT_EQ(m->Vertices, (AVer{{0, 1, 2}, {1, 1, 2}, {2, 1, 2}}));
    EXPECT_EQ(m->Normals.size(), c.normals ? 3u : 0u);
    ASSERT_EQ(m->TexCoords1.size(), c.texCoords ? 3u : 0u);
    if (c.texCoords) {
      EXPECT_EQ(m->TexCoords1[2], (TTCoord{0.5f, 2}));
    }
    // The 16-bit 2 makes rows of two floats, so the six floats become three rows, one for each
    // vertex.
    EXPECT_EQ(m->Weights, (AAval{{1, 0}, {.5f, .5f}, {0, 1}}));
    EXPECT_EQ(m->Faces, (AFace{F(0, 1, 2)}));
  }
  GeoReadDoc g;
  const auto notStreams = g.Add(XTypes::XMatrix, Header());
  // The stream-set reference names a matrix, so no vertices are read.
  auto m = g.Read(g.Add(XTypes::XIndexedCustomTriangleSet, CustomSet(0, notStreams, false)));
  EXPECT_TRUE(m->Vertices.empty());
}

TEST(ReadGeometry, PaletteWeightsTakeTwoPairsAndAThirdInQut) {
  struct Case {
    const char* what;
    Edition edition;
    int bones;
    Bytes boneNumbers;
    std::vector<float> weights;
    AAval expected;
  };
  const Case cases[] = {
      {"no bones: a hundred columns",
       Edition::Q3D,
       0,
       {3, 150, 99, 0},
       {.1f, .2f, .3f, .4f},
       [] {
         // With no bones each row is 100 wide. Vertex 0 takes bones 3 and 150; 150 is past the
         // row, so its weight .2 is dropped. Vertex 1 takes bones 99 and 0.
         AAval w(2, Aval(100));
         w[0][3] = .1f;
         w[1][99] = .3f;
         w[1][0] = .4f;
         return w;
       }()},
      {"QUT with three bones",
       Edition::QUT,
       3,
       {0, 1, 2, 2, 1, 5},
       {.1f, .2f, .3f, .4f, .5f, .6f},
       {{.1f, .2f, .3f}, {0, .5f, .4f}}},
      {"QUT with two bones keeps two pairs",
       Edition::QUT,
       2,
       {0, 1, 1, 0},
       {.1f, .2f, .3f, .4f},
       {{.1f, .2f}, {.4f, .3f}}},
  };
  // With three bones in QUT, {0, 1, 2, 2, 1, 5} gives three pairs a vertex: vertex 1 sets bone 2
  // to .4 and bone 1 to .5 and skips bone 5, leaving {0, .5, .4}. With two bones, {0, 1, 1, 0}
  // gives two pairs, so vertex 1 reads {.4, .3}.
  for (const auto& c : cases) {
    GeoReadDoc g;
    g.d.doc.SetEdition(c.edition);
    const auto coords = g.Add(XTypes::XCoord3fSet, PointSet({{0, 0, 0}, {1, 1, 1}}));
    // The bone numbers fill the n + 2 bytes before a varint, and the weights follow it.
    Bytes body = Header();
    PutVar(body, static_cast<std::uint32_t>(c.boneNumbers.size() - 2));
    body = Concat({body, c.boneNumbers});
    // The weights follow this varint whether it holds 0, as in the damage tests, or 300 as here.
    PutVar(body, 300);
    body = Concat({body, Floats(c.weights)});
    const auto weights = g.Add(XTypes::XPaletteWeightSet, body);
    const auto set = g.Add(XTypes::XIndexedTriangleSet, TriangleSet({0, coords, 0, 0, 0, weights}));
    TMesh m(&g.d.doc.Containers);
    for (int i = 0; i < c.bones; ++i) m.Bones.push_back(&m);
    m.ReadGeometry(g.d.doc.Containers[set], g.d.doc.GetEdition());
    EXPECT_EQ(m.Weights, c.expected) << c.what;
  }
}

// A body that ends before its count gives the records it holds, and the reading goes on: the
// container is named, once, with what it holds of its count.
TEST(ReadGeometry, DataEndingBeforeItsCountsGivesWhatIsThereAndNamesItsContainer) {
  struct Case {
    const char* what;
    std::function<std::int32_t(GeoReadDoc&)> build;  // returns the geometry set
    std::size_t vertices, faces, weights;
    const char* damage;
  };
  // Adds coordinates, then indices, then the set, so with nothing added before they are ids 1, 2
  // and 3.
  auto coordsAndFaces = [](GeoReadDoc& g, Bytes coordBody, Bytes faceBody,
                           std::int32_t weights = 0) {
    const auto coords = g.Add(XTypes::XCoord3fSet, std::move(coordBody));
    const auto faces = g.Add(XTypes::XIndexSet, std::move(faceBody));
    return g.Add(XTypes::XIndexedTriangleSet, TriangleSet({faces, coords, 0, 0, 0, weights}));
  };
  const auto weightSet = [](GeoReadDoc& g, XTypes type, const Bytes& body) {
    return g.Add(type, body);  // added before the sets of coordsAndFaces: Id 1
  };
  const Case cases[] = {
      {"coordinate count 1000 in a 10-byte body",
       [&](GeoReadDoc& g) {
         Bytes b = Header();
         // A count of 1000 coordinates in a body padded only to 10 bytes gives no whole vertex,
         // yet the face is still read.
         PutVar(b, 1000);
         b.resize(10, 0);
         return coordsAndFaces(g, b, IndexSet({0, 1, 2}));
       },
       0, 1, 0, "XCoord3fSet [1] ends after 0 of its 1000 vertices"},
      {"face count past the index data",
       [&](GeoReadDoc& g) {
         Bytes faces = IndexSet({0, 1, 2});
         // Byte 3 carries the index count, as the message's 100 shows; three indices are all the
         // body holds.
         faces[3] = 100;
         return coordsAndFaces(g, PointSet(kQuad), faces);
       },
       4, 1, 0, "XIndexSet [2] ends after 3 of its 100 indices"},
      {"weights past their data",
       [&](GeoReadDoc& g) {
         Bytes w = Header();
         // Rows of 3 floats a vertex: three floats cover the first of the quad's four vertices,
         // and that one row is kept.
         PutU16(w, 3);
         PutVar(w, 0);
         w = Concat({w, Floats({1, 2, 3})});  // one row of four vertices
         const auto weights = weightSet(g, XTypes::XWeightSet, w);
         return coordsAndFaces(g, PointSet(kQuad), IndexSet({0, 1, 2}), weights);
       },
       4, 1, 1, "XWeightSet [1] ends after the weights of 1 of its 4 vertices"},
      {"palette weights past their data",
       [&](GeoReadDoc& g) {
         Bytes w = Header();
         // A varint of 6 takes eight bone-number bytes, two pairs for each of four vertices. So
         // eight weights are needed, and three make one whole vertex.
         PutVar(w, 6);
         w.insert(w.end(), 8, 0);
         PutVar(w, 0);
         w = Concat({w, Floats({1, 2, 3})});  // four vertices need eight
         const auto weights = weightSet(g, XTypes::XPaletteWeightSet, w);
         return coordsAndFaces(g, PointSet(kQuad), IndexSet({0, 1, 2}), weights);
       },
       4, 1, 1, "XPaletteWeightSet [1] ends after the weights of 1 of its 4 vertices"},
      {"vertex stream longer than its body",
       [&](GeoReadDoc& g) {
         Bytes s = PsVertexData(Floats({1, 2, 3}));
         // Byte 4 carries the data length, 100 bytes, while the body holds 12, one position.
         s[4] = 100;
         const auto stream = g.Add(XTypes::XPsVertexDataSet, s, "INvert.Position");
         return g.Add(XTypes::XPsGeoSet, PsGeoSet({stream}, 0));
       },
       1, 0, 0, "XPsVertexDataSet [1] ends after 12 of its 100 bytes of data"},
      {"skin index stream shorter than the weights need",
       [&](GeoReadDoc& g) {
         const auto pos =
             g.Add(XTypes::XPsVertexDataSet, PsVertexData(Floats({0, 0, 0, 1, 0, 0, 0, 1, 0})),
                   "INvert.Position");
         // Two bone-number bytes hold no vertex's three numbers, while three weights weigh one
         // vertex; the weights are dropped and the message names both streams.
         const auto idx = g.Add(XTypes::XPsVertexDataSet, PsVertexData({0, 0}), "INvert.skinIndxs");
         const auto w =
             g.Add(XTypes::XPsVertexDataSet, PsVertexData(Floats({1, 0, 0})), "INvert.skinWeights");
         const auto faces = g.Add(XTypes::XIndexSet, IndexSet({0, 1, 2}));
         return g.Add(XTypes::XPsGeoSet, PsGeoSet({pos, idx, w}, faces));
       },
       3, 1, 0,
       "XPsVertexDataSet [2] holds the bone numbers of 0 vertices, but XPsVertexDataSet [3] "
       "weighs 1"},
      {"system stream vertex count beyond its data",
       [&](GeoReadDoc& g) {
         // 0x40000000 is 1073741824 vertices against 12 bytes of data; the reading must still end
         // without throwing.
         const auto system =
             g.Add(XTypes::XSystemStream, SystemStream(0x40000000, {"MRON"}, Floats({1, 2, 3})));
         const auto streams = g.Add(XTypes::XStreamSet, StreamSet({system}, {}, 0));
         return g.Add(XTypes::XIndexedCustomTriangleSet, CustomSet(0, streams, false));
       },
       0, 0, 0, "XSystemStream [1] ends after 0 of its 1073741824 vertices"},
      {"geometry body shorter than its header",
       [&](GeoReadDoc& g) {
         return g.Add(XTypes::XIndexedTriangleSet, Bytes{0, 0});
       },
       0, 0, 0, "XIndexedTriangleSet [1] ends before its fields"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GeoReadDoc g;
    const auto set = c.build(g);
    auto m = std::make_unique<TMesh>(&g.d.doc.Containers);
    // One bone, so the weight cases keep the rows they read.
    m->Bones.push_back(m.get());
    TGeometryDamage damage;
    EXPECT_NO_THROW(m->ReadGeometry(g.d.doc.Containers[set], g.d.doc.GetEdition(), &damage));
    EXPECT_EQ(m->Vertices.size(), c.vertices);
    EXPECT_EQ(m->Faces.size(), c.faces);
    EXPECT_EQ(m->Weights.size(), c.weights);
    // Each case has one damaged container, named exactly once.
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].Message, c.damage);
  }
}

TEST(ReadIndexList, WidensBytesReadsWordsAndIgnoresOtherTypes) {
  GeoReadDoc g;
  // Byte indices come back as the same numbers, 200 and 255 included.
  const auto bytes = g.Add(XTypes::XIndexSet8, IndexSet8({0, 200, 255}));
  const auto words = g.Add(XTypes::XIndexSet, IndexSet({1, 60000}));
  const auto other = g.Add(XTypes::XCoord3fSet, PointSet({{1, 2, 3}}));
  Bytes shortBody = IndexSet({1, 2});
  // The count becomes 3 while two indices are stored, so the free ReadIndexList returns both and
  // clears complete.
  shortBody[3] = 3;
  const auto truncated = g.Add(XTypes::XIndexSet, shortBody);
  TMesh m(&g.d.doc.Containers);
  EXPECT_EQ(m.ReadIndexList(bytes), (IFace{0, 200, 255}));
  EXPECT_EQ(m.ReadIndexList(words), (IFace{1, 60000}));
  EXPECT_TRUE(m.ReadIndexList(other).empty());
  // Reference 0 and an id past the document, 99, both give an empty list.
  EXPECT_TRUE(m.ReadIndexList(0).empty());
  EXPECT_TRUE(m.ReadIndexList(99).empty());
  bool complete = true;
  EXPECT_EQ(ReadIndexList(g.d.doc.Containers[truncated], &complete), (IFace{1, 2}))
      << "what the body holds of its count";
  EXPECT_FALSE(complete);
}

TEST(ReadGeometry, StreamNamesComeFromTheLoadedFile) {
  // The loader names each vertex data set after its first string reference; the reader picks
  // streams by those names.
  ZypFileBuilder file;
  // String references count from 1: a vertex data set given 2 is named INvert.Position, and one
  // given 1 is named INvert.Normal.
  file.strings = {"INvert.Normal", "INvert.Position"};
  file.rootIndex = 2;
  file.AddType("XIndexSet").records.push_back({true, IndexSet({0, 1, 2})});
  // Records are numbered across types in add order: the index set is 1, this set 2, and the vertex
  // data sets 3 and 4, so rootIndex 2 is this set.
  file.AddType("XPsGeoSet").records.push_back({true, PsGeoSet({3, 4}, 1)});
  auto& sets = file.AddType("XPsVertexDataSet");
  // This first vertex data set, named by string 2, gives the vertices (0,0,0), (2,0,0) and (0,2,0)
  // that the read returns.
  sets.records.push_back({true, PsVertexData(Floats({0, 0, 0, 2, 0, 0, 0, 2, 0}), 2)});
  sets.records.push_back({true, PsVertexData(Floats({0, 0, 1, 0, 0, 1, 0, 0, 1}), 1)});
  FakeUiLinks ui;
  TZyp doc;
  ASSERT_TRUE(doc.LoadZypBuffer(file.Build(), Edition::Q3D, false, ui));
  TMesh m(&doc.Containers);
  m.ReadGeometry(doc.Root, doc.GetEdition());
  EXPECT_EQ(m.Vertices, (AVer{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}));
  EXPECT_EQ(m.Normals.size(), 3u);
  EXPECT_EQ(m.Faces, (AFace{F(0, 1, 2)}));
}

}  // namespace
}  // namespace dravik
