// Documents for the model exchange tests: loaded from files built byte by byte, so that they have
// a type table and save as the window saves them; and a check that a refused command left a
// document byte for byte as it was.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/Format.h"
#include "document/ZypLib.h"
#include "support/FakeUiLinks.h"
#include "support/ZypFileBuilder.h"

namespace dravik::test {

// A file made by the fixture writer, loaded as Q3D (a file of strip sets adds the QB layouts).
inline std::unique_ptr<TZyp> LoadBuilt(const ZypFileBuilder& file) {
  auto doc = std::make_unique<TZyp>();
  EXPECT_TRUE(doc->LoadZypBuffer(file.Build(), TEdition(Edition::Q3D), false, QuietLinks()));
  return doc;
}

// A record of a type with a body.
inline void AddRecord(ZypFileBuilder& file, const std::string& type, Bytes body) {
  for (auto& t : file.types)
    if (t.name == type) {
      t.records.push_back({true, std::move(body)});
      return;
    }
  file.AddType(type).records.push_back({true, std::move(body)});
}

// The body of a container as bytes.
inline Bytes BodyOf(const TContainer* c) { return Bytes(c->Bytes().begin(), c->Bytes().end()); }

// The indices of an index set.
inline std::vector<std::uint16_t> IndicesOf(const TContainer* indexSet) {
  ByteReader r = indexSet->Reader(TContainer::Body());
  std::vector<std::uint16_t> out(static_cast<std::size_t>(ReadVarInt(r)));
  for (auto& i : out) i = r.U16();
  return out;
}

// Runs a check in a child process that may use `seconds` of processor time: true when the check
// ran to its end and held. Work that grows out of bounds on a large input is stopped by the limit
// (SIGXCPU), whatever else the machine is doing meanwhile.
inline bool WithinCpuSeconds(rlim_t seconds, const std::function<bool()>& check) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const rlimit cpu{seconds, seconds}, core{0, 0};
    setrlimit(RLIMIT_CORE, &core);
    setrlimit(RLIMIT_CPU, &cpu);
    bool held = false;
    try {
      held = check();
    } catch (...) {
    }
    _exit(held ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return false;
  if (WIFSIGNALED(status)) ADD_FAILURE() << "stopped by signal " << WTERMSIG(status);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace dravik::test

#include "exchange/ImageBodies.h"
#include "scene/SceneBodies.h"
#include "scenebuild/BuildMesh.h"
#include "support/SceneFixture.h"
#include "support/WalkFixture.h"

namespace dravik::test {

// The quad of two faces (0, 1, 2) and (2, 1, 3) the scenes are made of.
inline const std::vector<TVec3> kQuadPoints = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
inline const std::vector<TVec3> kQuadNormals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
inline const std::vector<TUColor> kQuadColors = {
    {10, 20, 30, 255}, {40, 50, 60, 255}, {70, 80, 90, 255}, {100, 110, 120, 255}};
inline const std::vector<TTCoord> kQuadCoords = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

// A 2 x 2 RGB image of one level.
inline Bytes SmallImage() {
  TNewXImage image;
  image.Width = image.Height = 2;
  image.Levels = {Bytes(12, 0x40)};
  image.Pitches = {6};
  return WriteXImageBody(image);
}
inline Bytes MaterialBody() {
  Bytes b = Header();
  for (float f : {1.f, 0.f, 0.f, 1.f, 0.f, 1.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, .5f, .5f, .5f, 1.f})
    PutF32(b, f);
  for (int i = 0; i < 5; ++i) PutU32(b, 0);  // sources and power
  return b;
}
inline Bytes ListsBody(std::initializer_list<std::int32_t> stages,
                       std::initializer_list<std::int32_t> attributes) {
  Bytes b = Header();
  PutVar(b, static_cast<std::uint32_t>(stages.size()));
  PutRefs(b, stages);
  PutVar(b, static_cast<std::uint32_t>(attributes.size()));
  PutRefs(b, attributes);
  PutU32(b, 0);
  PutVar(b, 0);
  return b;
}
inline Bytes ShapeBody(std::int32_t shader, std::int32_t geometry) {
  Bytes b = Header();
  PutU32(b, 0x01020304);
  PutRefs(b, {shader, geometry});
  for (int i = 0; i < 5; ++i) PutU8(b, 0);
  return b;
}
// XTransform: Translate, Rotate, Scale, RotateOrder, the 4 x 3 Matrix.
inline Bytes TransformBody(const TVec3& t, const TVec3& r, const TVec3& s, std::uint32_t order) {
  Bytes b = Header();
  PutPoint(b, t);
  PutPoint(b, r);
  PutPoint(b, s);
  PutU32(b, order);
  for (int i = 0; i < 12; ++i) PutF32(b, static_cast<float>(i));
  return b;
}

// A scene document with the shapes the exchange commands work on.
struct ModelScene : SceneFixture {
  struct Shape {
    TContainer *shape, *shader, *map, *image, *material, *geometry, *indices, *coords, *normals,
        *third, *texCoords;
  };
  // A textured shape with a material over the quad, its geometry a triangle set or a strip set,
  // its third vertex-data set a colour set or a coordinate set.
  Shape AddShape(bool strip, XTypes third = XTypes::XColor4ubSet) {
    Shape s{};
    s.image = Add(XTypes::XImage, SmallImage(), "crate.tga");
    s.map =
        Add(XTypes::XOglTextureMap, TextureMap(static_cast<std::uint32_t>(s.image->Id), 1, false),
            "", {s.image, nullptr});
    s.material = Add(XTypes::XMaterial, MaterialBody());
    s.shader = Add(XTypes::XSimpleShader, ListsBody({s.map->Id}, {s.material->Id}), "shader",
                   {s.map, s.material});
    s.indices =
        Add(XTypes::XIndexSet, strip ? IndexSet({0, 1, 2, 3, 3}) : IndexSet({0, 1, 2, 2, 1, 3}));
    s.coords = Add(XTypes::XCoord3fSet, PointSet(kQuadPoints));
    s.normals = Add(XTypes::XNormal3fSet, PointSet(kQuadNormals));
    s.third = third == XTypes::XColor4ubSet ? Add(third, ColorSet(kQuadColors))
                                            : Add(third, PointSet(kQuadPoints));
    s.texCoords = Add(XTypes::XTexCoord2fSet, TexCoordSet(kQuadCoords));
    TriangleSetRefs refs;
    refs.faces = s.indices->Id;
    refs.coords = s.coords->Id;
    refs.normals = s.normals->Id;
    refs.colours = s.third->Id;
    refs.texCoords = s.texCoords->Id;
    s.geometry = Add(strip ? XTypes::XIndexedTriangleStripSet : XTypes::XIndexedTriangleSet,
                     TriangleSet(refs, strip, {5}), "quad",
                     {s.indices, s.coords, s.normals, s.third, s.texCoords, nullptr});
    s.shape =
        Add(XTypes::XShape, ShapeBody(s.shader->Id, s.geometry->Id), "box", {s.shader, s.geometry});
    return s;
  }

  // Builds the scene of a container as selecting it does.
  TMesh* Build(TContainer* c) {
    host.selected = c;
    const TMeshBuild r = BuildMesh(d.doc, root, host, textures, *c);
    EXPECT_EQ(r.Error, "");
    return root.Mesh();
  }

  // Every body and type, to see that a refused command changed nothing.
  std::vector<std::pair<XTypes, Bytes>> Snapshot() const {
    std::vector<std::pair<XTypes, Bytes>> out;
    for (const auto& c : d.doc.Containers)
      if (c) out.emplace_back(c->Type, BodyOf(c.get()));
    return out;
  }
};

}  // namespace dravik::test
