#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "models/File3ds.h"
#include "models/GeometryConversions.h"
#include "support/FakeUiLinks.h"
#include "support/ScanningStrip.h"
#include "support/TempDir.h"

namespace dravik {
namespace {

using namespace test;

TEST(StripOfFaces, IsTheStripOfTheScanningBuilder) {
  std::mt19937 random(77);
  std::vector<AFace> meshes;
  for (int round = 0; round < 300; ++round) {
    // Few vertices, so that faces share edges and vertices often; some degenerate faces, and
    // flag words of another program (a 3DS face's flags may read 0xFFFF) that must not count.
    const auto vertices = 3 + random() % 12;
    AFace faces(1 + random() % 60);
    for (TFace& f : faces) {
      const auto pick = [&] { return static_cast<std::uint16_t>(random() % vertices); };
      f = {pick(), pick(), pick(), static_cast<std::uint16_t>(random() % 3 == 0 ? 0xFFFF : 7)};
    }
    meshes.push_back(faces);
  }
  for (int n : {1, 7, 30}) meshes.push_back(Shuffled(Grid(n), static_cast<std::uint32_t>(n)));
  ModelScene scene;
  const TContainer* owner = scene.Add(XTypes::XIndexedTriangleStripSet, Header());
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    SCOPED_TRACE(i);
    // The greedy rule over the same faces with no marks.
    AFace unmarked = meshes[i];
    for (TFace& f : unmarked) f.flag = 0;
    EXPECT_EQ(StripOfFaces(*owner, meshes[i]), ScanningStrip(unmarked));
  }
}

// A 3DS file of one object over the vertices of a grid of n x n squares with the faces given.
Bytes GridFile(int n, const AFace& faces) {
  TMesh mesh(nullptr);
  mesh.Name = "grid";
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x) mesh.Vertices.push_back({float(x), float(y), 0});
  mesh.Faces = faces;
  return Encode3ds(mesh).Bytes;
}

TEST(StripOfFaces, LargeMeshesGoIntoAStripSetOrAreRefusedWithinACpuLimit) {
  struct Case {
    const char* what;
    int n;
    bool bothHalves;
    std::size_t faces;
    const char* refusal;  // the message's end, "" when the import is done
  };
  const Case cases[] = {
      {"32768 faces that strip within a strip length", 128, true, 32768, ""},
      {"32768 faces without a shared edge, refused once the strip is built", 182, false, 32768,
       "indices does not fit a strip length (65535)"},
      {"65535 faces, refused before the strip is built", 182, true, 65535,
       "65535 faces make a strip longer than a strip length holds (65535)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelScene scene;
    const ModelScene::Shape s = scene.AddShape(true);
    AFace faces = Shuffled(Grid(c.n, 0, c.bothHalves), 5);
    faces.resize(c.faces);
    TempDir dir;
    WriteFileBytes(dir.File("grid.3ds"), GridFile(c.n, faces));
    const auto before = scene.Snapshot();
    // The scanning builder took minutes for such meshes; the limit ends a build that scans.
    EXPECT_TRUE(WithinCpuSeconds(5, [&] {
      FakeUiLinks ui;
      const TWriteBack r = Import3ds(scene.d.doc, *s.shape, dir.File("grid.3ds"), {}, ui);
      if (*c.refusal)
        return !r.Done() && ui.messages.size() == 1 && r.Error.ends_with(c.refusal) &&
               scene.Snapshot() == before;
      ByteReader strip = s.geometry->Reader(TContainer::Body() + 1);
      return r.Done() && IndicesOf(s.indices).size() == strip.U16();
    }));
  }
}

}  // namespace
}  // namespace dravik
