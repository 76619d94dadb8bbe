#include <gtest/gtest.h>

#include <memory>

#include "SceneBodies.h"
#include "document/Format.h"
#include "scene/ZypMeshLib.h"
#include "support/WalkFixture.h"

namespace dravik {
namespace {

using namespace test;

TFace F(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t flag = 0) {
  return {a, b, c, flag};
}

struct Collision {
  WalkDoc d;
  TViewCamera camera;
  std::unique_ptr<TMesh> node = std::make_unique<TMesh>(&d.doc.Containers);

  Collision() {
    camera.PanX = 7;
    camera.Pitch = 11;
    camera.Yaw = 22;
    camera.Fov = 33;
    camera.Distance = 44;
  }
  void Read(Bytes body) {
    node->ReadCollisionGeometry(d.Add(XTypes::XCollisionGeometry, std::move(body)), camera);
  }
};

// Two triangles of a 2 x 4 rectangle standing at x 1..3, y 0..4, z 6.
const std::vector<float> kRectangle{1, 0, 6, 3, 0, 6, 1, 4, 6, 3, 4, 6};

TEST(ReadCollisionGeometry, ReadsTrianglesAndFramesTheCamera) {
  Collision c;
  c.Read(CollisionGeometry({0, 1, 2, 2, 1, 3}, kRectangle));  // 3 floats per vertex
  EXPECT_EQ(c.node->Faces, (AFace{F(0, 1, 2), F(2, 1, 3)}));
  EXPECT_EQ(c.node->Vertices, (AVer{{1, 0, 6}, {3, 0, 6}, {1, 4, 6}, {3, 4, 6}}));
  EXPECT_EQ(c.node->BoundsMin, (TVec3{1, 0, 6}));
  EXPECT_EQ(c.node->BoundsMax, (TVec3{3, 4, 6}));
  EXPECT_EQ(c.camera.PanX, -2);
  EXPECT_EQ(c.camera.PanY, -2);
  EXPECT_EQ(c.camera.PanZ, -6);
  EXPECT_EQ(c.camera.Distance, 12) << "three times the largest extent";
  EXPECT_EQ(c.camera.Pitch, 11);
  EXPECT_EQ(c.camera.Yaw, 22);
  EXPECT_EQ(c.camera.Fov, 33);
}

TEST(ReadCollisionGeometry, FourFloatsAVertexMeansFourWordFaceRecords) {
  // Written as (0, a, b, c) per face; read from the second word as (a, b, c, flag), the last flag
  // lying past the index data.
  std::vector<float> values;
  for (std::size_t i = 0; i < kRectangle.size(); i += 3)
    values.insert(values.end(), {kRectangle[i], kRectangle[i + 1], kRectangle[i + 2], 9});
  Collision c;
  c.Read(CollisionGeometry({0, 0, 1, 2, 0, 2, 1, 3}, values));
  EXPECT_EQ(c.node->Faces, (AFace{F(0, 1, 2), F(2, 1, 3)}));
  EXPECT_EQ(c.node->Vertices, (AVer{{1, 0, 6}, {3, 0, 6}, {1, 4, 6}, {3, 4, 6}}));
  EXPECT_EQ(c.camera.Distance, 12);
}

TEST(ReadCollisionGeometry, EmptyOrMarkedIndexDataChangesNothing) {
  struct Case {
    const char* what;
    Bytes body;
  };
  Bytes marked = CollisionGeometry({0xFFFF, 1, 2}, kRectangle);
  const Case cases[] = {
      {"index count 0", CollisionGeometry({}, kRectangle)},
      {"index data starting with 0xFF", marked},
      {"fewer floats than vertices", CollisionGeometry({0, 1, 2, 2, 1, 3}, {1, 2, 3})},
      {"index count past the body", Truncate(CollisionGeometry({0, 1, 2}, kRectangle), 20)},
  };
  for (const auto& k : cases) {
    Collision c;
    c.node->Vertices = {{5, 5, 5}};
    c.Read(k.body);
    EXPECT_EQ(c.node->Vertices, (AVer{{5, 5, 5}})) << k.what;
    EXPECT_TRUE(c.node->Faces.empty()) << k.what;
    EXPECT_EQ(c.node->BoundsMax, TVec3{}) << k.what;
    EXPECT_EQ(c.camera.PanX, 7) << k.what;
    EXPECT_EQ(c.camera.Distance, 44) << k.what;
  }
}

TEST(ReadCollisionGeometry, PointMeshIsFramedInFrontOfTheEye) {
  Collision c;
  c.Read(CollisionGeometry({0, 0, 0}, {2, 3, 4}));
  EXPECT_EQ(c.node->Vertices, (AVer{{2, 3, 4}}));
  EXPECT_EQ(c.camera.PanY, -3);
  EXPECT_GT(c.camera.Distance, 0);
}

TEST(ReadCollisionGeometry, StrideNeedingMoreIndicesThanStoredEndsTheReading) {
  // Six indices over four vertices of two floats: three faces of three indices are asked for, two
  // are there, and no vertex can be read for them. The faces stay for scene building to judge.
  Collision c;
  c.Read(CollisionGeometry({0, 1, 2, 2, 1, 3}, {1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(c.node->Faces, (AFace{F(0, 1, 2), F(2, 1, 3)}));
  EXPECT_TRUE(c.node->Vertices.empty());
  EXPECT_EQ(c.camera.Distance, 44);
}

// With two floats to a vertex, a vertex's third float is the first of the next group, and the
// last vertex's lies after the values: read from the body where it goes on, never past its end.
TEST(ReadCollisionGeometry, AVertexOfTwoFloatsReadsNoFurtherThanTheBody) {
  struct Case {
    const char* what;
    std::size_t cut;  // bytes cut from the end
    AVer vertices;
  };
  // After the 8 bytes of floats come 21 bytes of bounds (zeros) and name.
  const Case cases[] = {
      {"bounds after the values", 0, {{1, 2, 0}}},
      {"the body ending with the values", 21, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Collision c;
    Bytes body = CollisionGeometry({0, 0, 0}, {1, 2});
    body.resize(body.size() - k.cut);
    c.Read(body);
    EXPECT_EQ(c.node->Faces, (AFace{F(0, 0, 0)}));
    EXPECT_EQ(c.node->Vertices, k.vertices);
  }
}

// A body that ends inside its lists gives what it holds and is named.
TEST(ReadCollisionGeometry, ShortListsGiveWhatTheyHoldAndAreNamed) {
  struct Case {
    const char* what;
    std::size_t cut;  // bytes cut from the end
    std::size_t faces, vertices;
    const char* damage;
  };
  // After the 48 bytes of floats come 21 bytes of bounds and name; before them the count 12, and
  // before that 12 bytes of indices.
  const Case cases[] = {
      {"the last vertex cut by a byte", 21 + 1, 2, 3, "ends after 11 of its 12 vertex values"},
      {"the floats cut off", 21 + 48, 2, 0, "ends after 0 of its 12 vertex values"},
      {"the last index cut", 21 + 48 + 1 + 2, 1, 0, "ends after 5 of its 6 indices"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Collision c;
    Bytes body = CollisionGeometry({0, 1, 2, 2, 1, 3}, kRectangle);
    body.resize(body.size() - k.cut);
    TContainer* geometry = c.d.Add(XTypes::XCollisionGeometry, body);
    TGeometryDamage damage;
    c.node->ReadCollisionGeometry(geometry, c.camera, &damage);
    EXPECT_EQ(c.node->Faces.size(), k.faces);
    EXPECT_EQ(c.node->Vertices.size(), k.vertices);
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].Message, Format("XCollisionGeometry [%d] %s", {geometry->Id, k.damage}));
  }
}

}  // namespace
}  // namespace dravik
