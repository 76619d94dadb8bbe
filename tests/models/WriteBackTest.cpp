/*
 * Tests for writing an imported mesh back into a document's containers and for importing vertex
 * colours from a .vc file. WriteBackMesh either fills every container a shape or collision
 * geometry reads (indices, coordinates, normals, colours, texture coordinates, material), or it
 * refuses, leaves the scene byte for byte as it was, and posts one message. ImportVertexColors
 * matches each face of the file against the shown mesh's faces, writes the colours of matched
 * corners, and refuses files whose counts or numbers do not hold. Each case builds a fresh
 * ModelScene, captures messages in FakeUiLinks, and compares container bodies from BodyOf with
 * bytes built by the fixture's helpers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "models/ModelCommands.h"
#include "support/FakeUiLinks.h"
#include "support/TempDir.h"

namespace dravik {
namespace {

using namespace test;

// An imported mesh: three faces over five points, with normals and texture coordinates.
std::unique_ptr<TMesh> Imported() {
  // Point 4 at (2, 2, 2) is used only by the last face, and its normal differs from the rest. No
  // texture file is set, so the write-back has no texture to import.
  auto mesh = std::make_unique<TMesh>(nullptr);
  TMesh& n = *mesh;
  n.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 2}};
  n.Faces = {{0, 1, 2, 0}, {2, 1, 3, 0}, {3, 1, 4, 0}};
  n.Normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}};
  n.TexCoords1 = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.5f, 0.5f}};
  n.Attr.Material.HasMaterial = true;
  n.Attr.Material.Ambient = {0.1f, 0.2f, 0.3f, 1};
  n.Attr.Material.Diffuse = {0.4f, 0.5f, 0.6f, 1};
  n.Attr.Material.Specular = {0.7f, 0.8f, 0.9f, 1};
  return mesh;
}

// Runs every combination that is checked: a strip set or an indexed triangle set, with the shape's
// third container either a colour set or a coordinate set.
TEST(WriteBack, AShapeTakesTheMeshIntoItsSets) {
  struct Case {
    bool strip;
    XTypes third;
  };
  const Case cases[] = {
      {true, XTypes::XColor4ubSet}, {false, XTypes::XColor4ubSet}, {false, XTypes::XCoord3fSet}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strip);
    ModelScene scene;
    const ModelScene::Shape s = scene.AddShape(c.strip, c.third);
    // Kept so that the expected geometry differs from the old one only in its count bytes.
    const Bytes geometryBefore = BodyOf(s.geometry);
    const auto imported = Imported();
    const TMesh& mesh = *imported;
    FakeUiLinks ui;
    const TWriteBack r = WriteBackMesh(scene.d.doc, mesh, *s.shape, ".", {}, ui);
    ASSERT_TRUE(r.Done());
    EXPECT_TRUE(r.Changed);
    // No texture was named: none is imported, and nothing is said.
    EXPECT_TRUE(ui.messages.empty());

    // The copy gives FacesToStrip a mutable list. The expected strip comes from the same function,
    // so the test checks that the strip is written as that function makes it, whatever its order.
    AFace faces = mesh.Faces;
    const IFace strip = FacesToStrip(faces);
    Bytes geometry = geometryBefore;
    if (c.strip) {
      EXPECT_EQ(BodyOf(s.indices), IndexSet(strip));
      // The strip set has a single strip length, one byte here, because this mesh's strip is
      // short.
      geometry[4] = static_cast<std::uint8_t>(strip.size());  // the one strip length
    } else {
      // The indexed set holds the three faces in order, three corners each.
      EXPECT_EQ(BodyOf(s.indices), IndexSet({0, 1, 2, 2, 1, 3, 3, 1, 4}));
      // Three faces, with the count's next byte cleared.
      geometry[3 + 1 + 4] = 3;  // PrimitiveCount
      geometry[3 + 1 + 5] = 0;
    }
    EXPECT_EQ(BodyOf(s.geometry), geometry);
    EXPECT_EQ(BodyOf(s.coords), PointSet(mesh.Vertices));
    EXPECT_EQ(BodyOf(s.normals), PointSet(mesh.Normals));
    // The mesh has no colours, so a colour set gets five opaque white entries, and a coordinate
    // set gets five zero points, one for each of the mesh's five vertices.
    const Bytes third = c.third == XTypes::XColor4ubSet
                            ? ColorSet(AUColor(5, TUColor{255, 255, 255, 255}))
                            : PointSet(AVer(5));
    EXPECT_EQ(BodyOf(s.third), third);
    EXPECT_EQ(BodyOf(s.texCoords), TexCoordSet(mesh.TexCoords1));
    // The material's colours start at byte 3: twelve floats, the RGBA of ambient, diffuse and
    // specular.
    Bytes material = MaterialBody();
    Bytes colours;
    for (float f : {0.1f, 0.2f, 0.3f, 1.f, 0.4f, 0.5f, 0.6f, 1.f, 0.7f, 0.8f, 0.9f, 1.f})
      PutF32(colours, f);
    std::copy(colours.begin(), colours.end(), material.begin() + 3);
    EXPECT_EQ(BodyOf(s.material), material);
  }
}

// The two strides: in the three-float case each face takes three indices. In the four-float case
// each face takes a leading 0 before its three corners, and each vertex carries a fourth value of
// 1. The expected bytes show both kept for the added face and vertex.
TEST(WriteBack, ACollisionGeometryKeepsItsStride) {
  struct Case {
    const char* what;
    std::vector<std::uint16_t> indices;
    std::vector<float> values;
    std::vector<std::uint16_t> newIndices;
    std::vector<float> newValues;
  };
  const Case cases[] = {
      {"three floats a vertex",
       {0, 1, 2},
       {0, 0, 0, 1, 0, 0, 0, 1, 0},
       {0, 1, 2, 2, 1, 3},
       {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}},
      {"four floats a vertex",
       {0, 0, 1, 2},
       {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1},
       {0, 0, 1, 2, 0, 2, 1, 3},
       {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1}},
  };
  // The geometry's vertex count is read back as its largest index plus 1, so vertices after the
  // last one a face uses are left out; written, they would change the stride read next time.
  for (const bool unusedLast : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (unusedLast ? ", an unused last vertex" : ""));
      ModelScene scene;
      TContainer* target =
          scene.Add(XTypes::XCollisionGeometry, CollisionGeometry(c.indices, c.values));
      TMesh mesh(nullptr);
      mesh.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
      if (unusedLast) mesh.Vertices.push_back({5, 5, 5});
      mesh.Faces = {{0, 1, 2, 0}, {2, 1, 3, 0}};
      FakeUiLinks ui;
      ASSERT_TRUE(WriteBackMesh(scene.d.doc, mesh, *target, ".", {}, ui).Done());
      EXPECT_EQ(BodyOf(target), CollisionGeometry(c.newIndices, c.newValues));
      // And the geometry takes the mesh again with the same stride.
      ASSERT_TRUE(WriteBackMesh(scene.d.doc, mesh, *target, ".", {}, ui).Done());
      EXPECT_EQ(BodyOf(target), CollisionGeometry(c.newIndices, c.newValues));
    }
}

// Each target is refused with exactly one message, and the scene snapshot taken before the call
// must match afterwards.
TEST(WriteBack, TargetsThatCannotTakeTheMeshChangeNothing) {
  struct Case {
    const char* what;
    std::function<TContainer*(ModelScene&)> make;
    const char* message = nullptr;  // the whole message, where it matters
  };
  // A second geometry that reads the shape's index set or vertices as well: rewriting them would
  // change its mesh too.
  const auto sharing = [](ModelScene& s, bool vertices) {
    const ModelScene::Shape shape = s.AddShape(false);
    TContainer* own = s.Add(XTypes::XIndexSet, IndexSet({0, 1, 2}));
    TriangleSetRefs refs;
    refs.faces = vertices ? own->Id : shape.indices->Id;
    refs.coords = shape.coords->Id;
    s.Add(XTypes::XIndexedTriangleSet, TriangleSet(refs), "other",
          {vertices ? own : shape.indices, shape.coords, nullptr, nullptr, nullptr, nullptr});
    return shape.shape;
  };
  const Case cases[] = {
      {"a collision geometry of five floats a vertex",
       [](ModelScene& s) {
         // Two indices give a vertex count of 2, so the ten floats make five a vertex, which is
         // neither stride that is kept.
         return s.Add(XTypes::XCollisionGeometry,
                      CollisionGeometry({0, 1}, std::vector<float>(10)));
       }},
      {"a collision geometry without indices",
       [](ModelScene& s) {
         // With no indices there is no largest index to derive a vertex count from.
         return s.Add(XTypes::XCollisionGeometry, CollisionGeometry({}, std::vector<float>(9)));
       }},
      {"a strip set of two strip lengths",
       [](ModelScene& s) {
         const ModelScene::Shape shape = s.AddShape(true);
         TriangleSetRefs refs;
         refs.faces = shape.indices->Id;
         // Two strip lengths, 3 and 3, where the write-back only accepts one.
         shape.geometry->LoadFromStream(TriangleSet(refs, true, {3, 3}));
         return shape.shape;
       }},
      {"a material too short for its colours",
       [](ModelScene& s) {
         const ModelScene::Shape shape = s.AddShape(false);
         // Twenty bytes cannot hold the twelve colour floats that start at byte 3.
         shape.material->LoadFromStream(Bytes(20, 0));
         return shape.shape;
       }},
      {"an index set another geometry reads", [&](ModelScene& s) { return sharing(s, false); },
       "Can not import the mesh: XIndexedTriangleSet [10] shares its index set XIndexSet [5] with "
       "XIndexedTriangleSet [13], which the import does not change"},
      {"vertices another geometry reads", [&](ModelScene& s) { return sharing(s, true); },
       "Can not import the mesh: XIndexedTriangleSet [10] shares its vertices XCoord3fSet [6] with "
       "XIndexedTriangleSet [13], which the import does not change"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelScene scene;
    TContainer* target = c.make(scene);
    // Taken before the call so that a refusal is shown to write nothing at all.
    const auto before = scene.Snapshot();
    FakeUiLinks ui;
    EXPECT_FALSE(WriteBackMesh(scene.d.doc, *Imported(), *target, ".", {}, ui).Done());
    ASSERT_EQ(ui.messages.size(), 1u);
    if (c.message) {
      EXPECT_EQ(ui.messages[0].text, c.message);
    }
    EXPECT_EQ(scene.Snapshot(), before);
  }
}

// A .vc file of one face at the given corners with the colours (r, g, b) a corner.
Bytes VcFile(const std::vector<TVec3>& points, const std::vector<std::uint16_t>& faces,
             const std::vector<std::uint8_t>& colours, std::int64_t colourFaces = -1) {
  Bytes b;
  PutU32(b, static_cast<std::uint32_t>(points.size()));
  for (const TVec3& p : points) PutPoint(b, p);
  PutU32(b, static_cast<std::uint32_t>(faces.size() / 3));
  for (auto i : faces) PutU16(b, i);
  PutU32(b, colourFaces >= 0 ? static_cast<std::uint32_t>(colourFaces)
                             : static_cast<std::uint32_t>(faces.size() / 3));
  b.insert(b.end(), colours.begin(), colours.end());
  return b;
}

// A face of the file matches a shown face only when its corners follow the same cyclic order, each
// within the tolerance. A mirrored order is refused. Offsets of 0.0009 on every corner still
// match, while 0.001 on one coordinate does not.
TEST(VertexColors, FacesMatchInTheirRotationsWithinAThousandth) {
  const std::vector<std::uint8_t> red_green_blue = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  const TUColor R{255, 0, 0, 255}, G{0, 255, 0, 255}, B{0, 0, 255, 255};
  // The shown face is (0, 1, 2) of the quad: (0,0,0), (1,0,0), (0,1,0).
  struct Case {
    const char* what;
    std::vector<TVec3> corners;  // the .vc face's corners in its order
    bool matches;
    std::vector<TUColor> colors;  // of vertices 0, 1, 2 afterwards
  };
  const Case cases[] = {
      {"as listed", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true, {R, G, B}},
      {"from its second corner", {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, true, {B, R, G}},
      {"from its third corner", {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}}, true, {G, B, R}},
      {"mirrored", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, false, {}},
      {"0.0009 apart", {{0.0009f, 0, 0}, {1, 0.0009f, 0}, {0, 1, 0.0009f}}, true, {R, G, B}},
      {"0.001 apart", {{0.001f, 0, 0}, {1, 0, 0}, {0, 1, 0}}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelScene scene;
    const ModelScene::Shape s = scene.AddShape(false);
    TMesh* shown = scene.Build(s.shape);
    // The shown mesh's colour set is the shape's third container, so that is where the colours
    // land.
    ASSERT_EQ(shown->ColorSetIndex, s.third->Id);
    TempDir dir;
    WriteFileBytes(dir.File("c.vc"), VcFile(c.corners, {0, 1, 2}, red_green_blue));
    const Bytes before = BodyOf(s.third);
    FakeUiLinks ui;
    // Starts at -1 so the check proves the call set it. It counts the faces that were coloured.
    int written = -1;
    ASSERT_TRUE(ImportVertexColors(scene.d.doc, *shown, dir.File("c.vc"), ui, &written).Done());
    EXPECT_EQ(written, c.matches ? 1 : 0);
    if (!c.matches) {
      EXPECT_EQ(BodyOf(s.third), before);
      continue;
    }
    // Vertex 3 is in no face of the file and keeps its quad colour.
    EXPECT_EQ(BodyOf(s.third), ColorSet({c.colors[0], c.colors[1], c.colors[2], kQuadColors[3]}));
  }
}

// Each reason names a count or value that the file does not hold. The full message is "Can not
// import the vertex colours", the path, and the reason, and the scene must stay unchanged.
TEST(VertexColors, FilesThatDoNotHoldTheirCountsOrNumbersAreRefusedWithTheirReason) {
  const std::vector<TVec3> corners = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const Bytes good = VcFile(corners, {0, 1, 2}, std::vector<std::uint8_t>(9, 7));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    Bytes file;
    const char* reason;
  };
  const Case cases[] = {
      {"shorter than its colours", Truncate(good, good.size() - 1),
       "the count of coloured faces is 1, but the file has room for 0"},
      {"a colour-face count other than the face count",
       VcFile(corners, {0, 1, 2}, std::vector<std::uint8_t>(18, 7), 2),
       "the count of coloured faces is 2, not the face count 1"},
      {"a corner past the vertices", VcFile(corners, {0, 1, 3}, std::vector<std::uint8_t>(9, 7)),
       "face 0 names vertex 3, but the file has 3 vertices"},
      {"a vertex count past the file", Concat({Bytes{0xFF, 0xFF, 0xFF, 0x0F}, Bytes(12, 0)}),
       "the count of vertices is 268435455, but the file has room for 1"},
      {"a vertex that is not a number",
       VcFile({{0, 0, 0}, {1, nan, 0}, {0, 1, 0}}, {0, 1, 2}, std::vector<std::uint8_t>(9, 7)),
       "vertex 1 is not a number"},
      {"an infinite vertex",
       VcFile({{0, 0, 0}, {1, 0, 0}, {0, 1, -inf}}, {0, 1, 2}, std::vector<std::uint8_t>(9, 7)),
       "vertex 2 is infinite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelScene scene;
    const ModelScene::Shape s = scene.AddShape(false);
    TMesh* shown = scene.Build(s.shape);
    const auto before = scene.Snapshot();
    TempDir dir;
    WriteFileBytes(dir.File("c.vc"), c.file);
    FakeUiLinks ui;
    EXPECT_FALSE(ImportVertexColors(scene.d.doc, *shown, dir.File("c.vc"), ui).Done());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Can not import the vertex colours\n" + dir.File("c.vc") + ": " + c.reason);
    EXPECT_EQ(scene.Snapshot(), before);
  }
}

// Two shapes over the quad under one node: both are coloured from the same file face. The face
// added to the second child names vertex 9, which that child does not have, so it is skipped and
// not refused.
TEST(VertexColors, ChildrenAreColouredAndFacesPastTheirVerticesPassedOver) {
  ModelScene scene;
  const ModelScene::Shape a = scene.AddShape(false);
  const ModelScene::Shape b = scene.AddShape(false);
  TContainer* node = scene.Add(XTypes::XInteriorNode, Header(), "n", {a.shape, b.shape});
  TMesh* shown = scene.Build(node);
  ASSERT_EQ(shown->Children.size(), 2u);
  // Added to the shown mesh only, so the containers never see this face.
  shown->Children[1]->Faces.push_back({0, 1, 9, 0});  // names a vertex it does not have
  TempDir dir;
  WriteFileBytes(dir.File("c.vc"),
                 VcFile({{1, 1, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 1, 2}, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
  FakeUiLinks ui;
  int written = 0;
  ASSERT_TRUE(ImportVertexColors(scene.d.doc, *shown, dir.File("c.vc"), ui, &written).Done());
  EXPECT_EQ(written, 2);
  // The quad's face (2, 1, 3) lies on the file's face from its third corner.
  const AUColor expected = {kQuadColors[0], {7, 8, 9, 255}, {4, 5, 6, 255}, {1, 2, 3, 255}};
  EXPECT_EQ(BodyOf(a.third), ColorSet(expected));
  EXPECT_EQ(BodyOf(b.third), ColorSet(expected));
}

}  // namespace
}  // namespace dravik
