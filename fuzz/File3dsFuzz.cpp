// Fuzz target of the 3DS reader: takes the input as a 3DS file. A file it takes must give a mesh
// whose faces name only its vertices, with a normal per vertex and texture coordinates for every
// vertex or none, which the 3DS writer writes again.
//
// Seeds: meshes written by the 3DS writer (without a material, with a material, with a texture).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzTarget.h"
#include "models/File3ds.h"

using namespace dravik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TMesh mesh(nullptr);
  try {
    Read3ds(mesh, {data, size});
  } catch (const ERefused&) {
    return 0;
  }
  const std::size_t v = mesh.Vertices.size();
  for (const TFace& f : mesh.Faces)
    if (f.a >= v || f.b >= v || f.c >= v) fuzz::Broken("a face names a vertex the mesh lacks");
  if (mesh.Normals.size() != v) fuzz::Broken("not a normal per vertex");
  if (!mesh.TexCoords1.empty() && mesh.TexCoords1.size() != v)
    fuzz::Broken("texture coordinates not as many as the vertices");
  try {
    Encode3ds(mesh);
  } catch (const ERefused&) {
    fuzz::Broken("a mesh read from a 3DS file does not write again");
  }
  return 0;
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
  return seeds;
}
