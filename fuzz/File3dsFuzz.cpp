// Fuzz target of the 3DS reader and its import: takes the input as a 3DS file. A file it takes
// must give a mesh whose faces name only its vertices, with a normal per vertex and texture
// coordinates for every vertex or none, which the 3DS writer writes again. The mesh is then
// imported as "Import 3DS" writes it back: into the sample model's crate shape over its triangle
// set, which then builds with the file's faces and vertices; into the same shape after the
// triangle sets became strip sets, which then builds with the file's vertices; and into a
// collision geometry. The crate is textured: a file without texture coordinates gives it a zero
// pair for each vertex, and its build then draws it whole all the same.
//
// Seeds: meshes written by the 3DS writer (without a material, with a material, with a texture),
// and the crate shape's scene.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzDocument.h"
#include "FuzzScene.h"
#include "FuzzTarget.h"
#include "models/File3ds.h"
#include "models/GeometryConversions.h"

using namespace dravik;

// A face of 8 bytes is a face, a strip of its corners and the bodies they are written into; the
// import adds the sample document.
const fuzz::THeapBound fuzz::kHeapBound{64, std::size_t{4} << 20};

namespace {

void ImportIntoCrate(const TMesh& mesh, bool strips) {
  TZyp doc;
  fuzz::OpenSample(doc);
  TUiLinks quiet;
  if (strips && !ConvertAll(doc, TConversion::TrianglesToStrip, quiet).Done())
    fuzz::Broken("the sample's triangle sets do not become strip sets");
  TContainer& crate = *fuzz::FirstOfType(doc, XTypes::XShape);
  if (!WriteBackMesh(doc, mesh, crate, fuzz::kNoTextureFolder, {}, quiet).Done()) return;
  BuildClassTree(doc, doc.Root, fuzz::RunClassTree());
  TSceneRoot scene(&doc.Containers);
  const TMeshBuild build = fuzz::BuildScene(doc, scene, crate);
  const TMesh* shape = scene.Mesh();
  if (!build.Error.empty() || !shape) fuzz::Broken("an imported shape does not build again");
  if (shape->LeftOut != 0) fuzz::Broken("an imported shape is not drawn whole");
  if (!fuzz::SamePoints(shape->Vertices, mesh.Vertices))
    fuzz::Broken("an imported shape builds with other vertices");
  if (!strips && !fuzz::SameCorners(shape->Faces, mesh.Faces))
    fuzz::Broken("an imported shape builds with other faces");
}

// A collision geometry of two faces stored as records of four indices (0, a, b, c), four vertices
// of four floats, and its bounds.
std::vector<std::uint8_t> CollisionBody() {
  std::vector<std::uint8_t> b(3 + 12, 0);
  b.push_back(8);
  for (int i : {0, 0, 1, 2, 0, 2, 1, 3}) fuzz::PutU16(b, static_cast<std::uint16_t>(i));
  b.push_back(16);
  for (int v = 0; v < 4; ++v)
    for (float f : {float(v & 1), float(v >> 1), 0.0f, 1.0f}) {
      std::uint32_t bits;
      std::memcpy(&bits, &f, 4);
      fuzz::PutU32(b, bits);
    }
  b.resize(b.size() + 20, 0);
  return b;
}

void ImportIntoCollision(const TMesh& mesh) {
  TZyp doc;
  fuzz::InitEmptyDocument(doc);
  auto owned = std::make_unique<TContainer>(&doc.Containers, 1);
  TContainer& collision = *owned;
  collision.Type = XTypes::XCollisionGeometry;
  collision.LoadFromStream(CollisionBody());
  doc.Containers.Add(std::move(owned));
  TUiLinks quiet;
  if (!WriteBackMesh(doc, mesh, collision, fuzz::kNoTextureFolder, {}, quiet).Done()) return;
  TSceneRoot scene(&doc.Containers);
  fuzz::BuildScene(doc, scene, collision);
}

}  // namespace

void fuzz::FuzzInput(std::span<const std::uint8_t> input) {
  TMesh mesh(nullptr);
  try {
    Read3ds(mesh, input);
  } catch (const ERefused&) {
    return;
  }
  const std::size_t v = mesh.Vertices.size();
  for (const TFace& f : mesh.Faces)
    if (f.a >= v || f.b >= v || f.c >= v) Broken("a face names a vertex the mesh lacks");
  if (mesh.Normals.size() != v) Broken("not a normal per vertex");
  if (!mesh.TexCoords1.empty() && mesh.TexCoords1.size() != v)
    Broken("texture coordinates not as many as the vertices");
  try {
    Encode3ds(mesh);
  } catch (const ERefused&) {
    Broken("a mesh read from a 3DS file does not write again");
  }
  ImportIntoCrate(mesh, false);
  ImportIntoCrate(mesh, true);
  ImportIntoCollision(mesh);
}

std::vector<fuzz::TFuzzSeed> fuzz::FuzzSeeds() {
  std::vector<TFuzzSeed> seeds;
  const char* names[] = {"plain.3ds", "material.3ds", "texture.3ds"};
  for (int kind = 0; kind < 3; ++kind) {
    TMesh mesh(nullptr);
    mesh.Name = "Big Rock Model 01";
    mesh.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
    mesh.Faces = {{0, 1, 2, 0}, {2, 1, 3, 0}};
    mesh.TexCoords1 = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    mesh.Attr.Material.HasMaterial = kind > 0;
    mesh.Attr.Texture = kind == 2 ? 4 : 0;
    mesh.Attr.ImageIndex = 9;
    seeds.push_back({names[kind], Encode3ds(mesh).Bytes});
  }
  TZyp doc;
  OpenSample(doc);
  TSceneRoot scene(&doc.Containers);
  BuildScene(doc, scene, *FirstOfType(doc, XTypes::XShape));
  seeds.push_back({"crate.3ds", Encode3ds(*scene.Mesh()).Bytes});
  return seeds;
}
