// Fuzz target of the model file reader: takes the input as a .zyp3d file. A file it takes must give
// nodes whose faces name only vertices they have and whose lists are as long as their vertices,
// and a tree that writes again.
//
// Seeds: trees written by the model file's writer (shapes with and without their lists, an empty
// slot, a skin with bones and weights, each transform kind).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzTarget.h"
#include "models/Zyp3DFile.h"

using namespace dravik;

namespace {

void Check(const TMesh* node) {
  if (!node) return;
  const std::size_t v = node->Vertices.size();
  for (const TFace& f : node->Faces)
    if (f.a >= v || f.b >= v || f.c >= v) fuzz::Broken("a face names a vertex its node lacks");
  for (std::size_t n : {node->Normals.size(), node->Colors.size(), node->TexCoords1.size(),
                        node->Weights.size()})
    if (n != 0 && n != v) fuzz::Broken("a list is not as long as the vertices");
  for (const auto& child : node->Children) Check(child.get());
}

std::unique_ptr<TMesh> Node(const char* kind, const char* name) {
  auto n = std::make_unique<TMesh>(nullptr);
  n->Kind = kind;
  n->Name = name;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TZyp3DModel model = LoadZyp3D({data, size}, nullptr);
  if (!model.Ok()) return 0;
  Check(model.Root.get());
  if (model.Root) {
    try {
      EncodeZyp3D(*model.Root);
    } catch (const ERefused&) {
      // Kinds and names of any bytes are read; a writer may refuse a kind holding a zero byte.
    }
  }
  return 0;
}

std::vector<fuzz::TFuzzSeed> fuzz::FuzzSeeds() {
  auto root = Node("IN", "root");
  auto shape = Node("SH", "shape");
  shape->Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  shape->Faces = {{0, 1, 2, 0}};
  shape->Normals = shape->Vertices;
  shape->Colors = {{1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}};
  shape->TexCoords1 = {{0, 0}, {1, 0}, {0, 1}};
  shape->Attr.Material.HasMaterial = true;
  shape->Attr.Material.Name = "mat";
  shape->Attr.Texture = 2;
  shape->Attr.ImageIndex = 3;
  auto skin = Node("SK", "skin");
  auto bone = Node("BO", "hip_bone");
  auto skinned = Node("SS", "body");
  skinned->Vertices = {{0, 0, 0}, {1, 1, 1}, {2, 0, 0}};
  skinned->Faces = {{2, 1, 0, 0}};
  skinned->Bones = {bone.get()};
  skinned->Weights = {{1}, {0.5f}, {0}};
  skin->Children.push_back(std::move(bone));
  skin->Children.push_back(std::move(skinned));
  auto group = Node("GR", "group");
  group->TransformKind = 2;
  auto joint = Node("GO", "joint");
  joint->TransformKind = 3;
  auto matrix = Node("CG", "matrix");
  matrix->TransformKind = 1;
  group->Children.push_back(std::move(joint));
  root->Children.push_back(std::move(shape));
  root->Children.push_back(nullptr);
  root->Children.push_back(std::move(skin));
  root->Children.push_back(std::move(group));
  root->Children.push_back(std::move(matrix));

  auto bare = Node("SH", "bare");
  bare->Vertices = {{1, 2, 3}};
  return {{"tree.zyp3d", EncodeZyp3D(*root).Bytes}, {"bare.zyp3d", EncodeZyp3D(*bare).Bytes}};
}
