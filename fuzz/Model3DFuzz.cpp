// Fuzz target of the model file reader and its import: takes the input as a .zyp3d file. A file
// it takes must give nodes whose faces name only vertices they have and whose lists are as long as
// their vertices, and a tree that writes again. A file whose tree has the structure of the sample
// model's crate shape is imported into it as "Import Zyp3D" does after the comparison, and the
// crate then builds with the file's faces and vertices.
//
// Seeds: trees written by the model file's writer (shapes with and without their lists, an empty
// slot, a skin with bones and weights, each transform kind), and the crate shape's scene.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzDocument.h"
#include "FuzzScene.h"
#include "FuzzTarget.h"
#include "models/Zyp3DFile.h"

using namespace dravik;

// A record of 7 bytes (a kind, an empty name, no transform, no children) is a node object; the
// import adds the sample document.
const fuzz::THeapBound fuzz::kHeapBound{64, std::size_t{4} << 20};

namespace {

void Check(const TMesh* node) {
  if (!node) return;
  const std::size_t v = node->Vertices.size();
  for (const TFace& f : node->Faces)
    if (f.a >= v || f.b >= v || f.c >= v) fuzz::Broken("a face names a vertex its node lacks");
  for (std::size_t n :
       {node->Normals.size(), node->Colors.size(), node->TexCoords1.size(), node->Weights.size()})
    if (n != 0 && n != v) fuzz::Broken("a list is not as long as the vertices");
  for (const auto& child : node->Children) Check(child.get());
}

std::unique_ptr<TMesh> Node(const char* kind, const char* name) {
  auto n = std::make_unique<TMesh>(nullptr);
  n->Kind = kind;
  n->Name = name;
  return n;
}

// The node whose data a label of the imported tree stands for: the first label of that kind under
// a label, depth first; null when there is none.
const TMesh* NodeOf(const TTreeLabel& label, TLabelData data) {
  if (label.Data == data) return label.Mesh;
  for (const TTreeLabel& child : label.Children)
    if (const TMesh* node = NodeOf(child, data)) return node;
  return nullptr;
}

// The model imported into the sample's crate shape when the two structures are equal.
void ImportIntoCrate(const TZyp3DModel& model) {
  if (model.Labels.empty() || model.Labels.front().Text != "Shape") return;
  TZyp doc;
  fuzz::OpenSample(doc);
  TContainer* crate = fuzz::FirstOfType(doc, XTypes::XShape);
  const TLabelForest containers = BuildMeshStructTree(*crate);
  if (!CompareTrees(model.Labels, containers).Equal) return;
  TUiLinks quiet;
  if (!WriteBackZyp3D(doc, model.Labels, containers, fuzz::kNoTextureFolder, {}, quiet).Done())
    return;
  BuildClassTree(doc, doc.Root, fuzz::RunClassTree());
  TSceneRoot scene(&doc.Containers);
  const TMeshBuild build = fuzz::BuildScene(doc, scene, *crate);
  const TMesh* shape = scene.Mesh();
  if (!build.Error.empty() || !shape) fuzz::Broken("an imported shape does not build again");
  const TMesh* faces = NodeOf(model.Labels.front(), TLabelData::Faces);
  const TMesh* vertices = NodeOf(model.Labels.front(), TLabelData::Vertices);
  if (!faces || !vertices) fuzz::Broken("a shape's labels name no node");
  if (!fuzz::SameCorners(shape->Faces, faces->Faces) ||
      !fuzz::SamePoints(shape->Vertices, vertices->Vertices))
    fuzz::Broken("an imported shape builds with other faces or vertices");
}

}  // namespace

void fuzz::FuzzInput(std::span<const std::uint8_t> input) {
  const TZyp3DModel model = LoadZyp3D(input, nullptr);
  if (!model.Ok()) return;
  Check(model.Root.get());
  if (model.Root) {
    try {
      EncodeZyp3D(*model.Root);
    } catch (const ERefused&) {
      // Kinds and names of any bytes are read; a writer may refuse a kind holding a zero byte.
    }
  }
  ImportIntoCrate(model);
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

  TZyp doc;
  OpenSample(doc);
  TSceneRoot scene(&doc.Containers);
  BuildScene(doc, scene, *FirstOfType(doc, XTypes::XShape));
  return {{"tree.zyp3d", EncodeZyp3D(*root).Bytes},
          {"bare.zyp3d", EncodeZyp3D(*bare).Bytes},
          {"crate.zyp3d", EncodeZyp3D(*scene.Mesh()).Bytes}};
}
