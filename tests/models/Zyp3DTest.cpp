/*
 * Tests for the Zyp3D model format and for importing it back into containers. EncodeZyp3D writes a
 * TMesh tree as bytes (refusing trees the format cannot hold), and LoadZyp3D reads them into a
 * model with a label tree, or a fixed error with a reason. Round trips go SaveZyp3D, then
 * PrepareZyp3DImport, which reads the file and compares its labels with the container tree's using
 * CompareTrees, then WriteBackZyp3D. The write-back writes geometry, transforms and textures only
 * when the trees match; otherwise it leaves the scene as it was. Export failures are checked to
 * leave the folder untouched.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "document/FileBytes.h"
#include "models/ModelCommands.h"
#include "support/FakeUiLinks.h"
#include "support/TempDir.h"

namespace dravik {
namespace {

using namespace test;

// Writes one line per label, depth first, indented two spaces per level, so whole trees can be
// compared as text.
std::string Dump(const TLabelForest& forest, int depth = 0) {
  std::string out;
  for (const TTreeLabel& l : forest) {
    out += std::string(2 * depth, ' ') + l.Text + "\n";
    out += Dump(l.Children, depth + 1);
  }
  return out;
}

// A bare node carrying only its kind and name, with every other field left as TMesh sets it.
std::unique_ptr<TMesh> Node(const char* kind, const char* name) {
  auto n = std::make_unique<TMesh>(nullptr);
  n->Kind = kind;
  n->Name = name;
  return n;
}

// A tree of every kind of record: a shape with no faces, an empty child slot, a skin with a bone
// and a skinned shape of two bones, groups with each transform kind and a kind without a node
// label.
struct HandTree {
  std::unique_ptr<TMesh> root = Node("IN", "Root");
  TMesh* shape;
  TMesh* bone;
  TMesh* skinned;
  TMesh* arm;
  TMesh* leg;

  // Raw pointers to the interesting nodes are taken before each unique_ptr is moved into its
  // parent, so they stay valid for as long as root lives.
  HandTree() {
    auto s = Node("SH", "Box");
    s->Vertices = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    s->Normals = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    // The alphas 4, 8 and 12 read back as 255.
    s->Colors = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    s->TexCoords1 = {{0.5f, 0.25f}, {1, 0}, {0, 1}};
    s->Attr.Material.HasMaterial = true;
    s->Attr.Material.Name = "Crate shader";
    // Channels are stored as bytes: 0.5 becomes 128, and diffuse reads back as 51, 102 and 153 out
    // of 255.
    s->Attr.Material.Ambient = {1, 0.5f, 0, 1};
    s->Attr.Material.Diffuse = {0.2f, 0.4f, 0.6f, 1};
    // 1.5 is held to 255, -1 to 0, and 0.998 × 255 = 254.49 rounds to 254.
    s->Attr.Material.Specular = {1.5f, -1, 0.998f, 1};  // held to 0..255 after rounding
    s->Attr.Material.Emission = {0, 0, 0, 1};
    // The image index 12 is what the encoding lists in Images, and what names the texture
    // XTexture#12.tga. ImageIndex itself reads back as 0.
    s->Attr.Texture = 5;
    s->Attr.ImageIndex = 12;
    shape = s.get();

    auto skin = Node("SK", "Skin");
    auto b = Node("BO", "Hip01_bone");
    // Reads back as the bone's LocalMatrix with TransformKind 1. Only the first three values of
    // each group of four survive, and the fourth comes from the identity.
    for (int i = 0; i < 16; ++i) b->BindMatrix[static_cast<std::size_t>(i)] = static_cast<float>(i);
    b->Children.push_back(Node("BO", "Knee_bone"));  // bone records carry no children
    bone = b.get();
    auto ss = Node("SS", "Body");
    ss->Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    ss->Faces = {{0, 1, 2, 0}};
    // The skinned shape names both bones, including the knee that the file drops as a bone's
    // child.
    ss->Bones = {bone, bone->Children[0].get()};
    ss->Weights = {{1, 0}, {0.5f, 0.5f}, {0, 1}};
    skinned = ss.get();
    skin->Children.push_back(std::move(b));
    skin->Children.push_back(std::move(ss));

    auto a = Node("GR", "Arm");
    // Kind 2 reads back as MakeTransformMatrix of position, rotation and scale. Kind 3 reads back
    // as MakeJointMatrix with the orients, and kind 1 reads back as the matrix itself.
    a->TransformKind = 2;
    a->Position = {1, 2, 3};
    a->Rotation = {0, 0, 1.5f};
    a->Scale = {2, 2, 2};
    arm = a.get();
    auto l = Node("GO", "Leg");
    l->TransformKind = 3;
    l->Position = {1, 0, 0};
    l->Rotation = {0.1f, 0, 0};
    l->JointOrient = {0, 0.2f, 0};
    l->RotOrient = {0, 0, 0.3f};
    l->Scale = {1, 1, 1};
    leg = l.get();
    auto cg = Node("CG", "Hull");
    cg->TransformKind = 1;
    cg->LocalMatrix[12] = 7;

    root->Children.push_back(std::move(s));
    // An empty child slot, which comes back as a null child.
    root->Children.push_back(nullptr);
    root->Children.push_back(std::move(skin));
    root->Children.push_back(std::move(a));
    root->Children.push_back(std::move(l));
    root->Children.push_back(std::move(cg));
  }
};

TEST(Zyp3D, AHandBuiltTreeComesBack) {
  HandTree tree;
  const TZyp3DEncoding file = EncodeZyp3D(*tree.root);
  // Only the shape's image index is listed, once.
  EXPECT_EQ(file.Images, std::vector<std::int32_t>{12});
  const TZyp3DModel model = LoadZyp3D(file.Bytes, nullptr);
  ASSERT_TRUE(model.Ok());
  const TMesh& root = *model.Root;
  EXPECT_EQ(root.Kind, "IN");
  EXPECT_EQ(root.Name, "Root");
  ASSERT_EQ(root.Children.size(), 6u);
  EXPECT_EQ(root.Children[1], nullptr);

  const TMesh& shape = *root.Children[0];
  EXPECT_TRUE(shape.Faces.empty());
  EXPECT_EQ(shape.Vertices, tree.shape->Vertices);
  EXPECT_EQ(shape.Normals, tree.shape->Normals);
  EXPECT_EQ(shape.Colors, (AUColor{{1, 2, 3, 255}, {5, 6, 7, 255}, {9, 10, 11, 255}}));
  EXPECT_EQ(shape.TexCoords1, tree.shape->TexCoords1);
  const TMaterial& m = shape.Attr.Material;
  EXPECT_TRUE(m.HasMaterial);
  EXPECT_EQ(m.Name, "Crate shader");
  EXPECT_EQ(m.Ambient, (TFColor{1, 128 / 255.0f, 0, 1}));
  EXPECT_EQ(m.Diffuse, (TFColor{51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1}));
  EXPECT_EQ(m.Specular, (TFColor{1, 0, 254 / 255.0f, 1}));
  EXPECT_EQ(shape.Attr.TextureFile, "XTexture#12.tga");
  EXPECT_EQ(model.TextureNames, std::vector<std::string>{"XTexture#12.tga"});
  EXPECT_EQ(shape.Attr.ImageIndex, 0);

  const TMesh& skin = *root.Children[2];
  const TMesh& bone = *skin.Children[0];
  EXPECT_EQ(bone.Kind, "BO");
  EXPECT_TRUE(bone.Children.empty());
  EXPECT_EQ(bone.TransformKind, 1);
  for (int group = 0; group < 4; ++group)
    for (int k = 0; k < 4; ++k) {
      const auto i = static_cast<std::size_t>(group * 4 + k);
      EXPECT_EQ(bone.LocalMatrix[i], k < 3 ? static_cast<float>(i) : IdentityMatrix()[i]) << i;
    }
  const TMesh& skinned = *skin.Children[1];
  EXPECT_EQ(skinned.Faces, tree.skinned->Faces);
  EXPECT_EQ(skinned.Weights, tree.skinned->Weights);

  const TMesh& arm = *root.Children[3];
  EXPECT_EQ(arm.LocalMatrix,
            MakeTransformMatrix(tree.arm->Position, tree.arm->Rotation, tree.arm->Scale));
  const TMesh& leg = *root.Children[4];
  EXPECT_EQ(leg.LocalMatrix,
            MakeJointMatrix(tree.leg->Position, tree.leg->Rotation, tree.leg->JointOrient,
                            tree.leg->RotOrient, tree.leg->Scale));
  EXPECT_EQ(root.Children[5]->LocalMatrix[12], 7);

  // Kinds map to labels: IN becomes Node, SH becomes Shape, SK becomes Skin, GR becomes Dummy and
  // GO becomes Group. CG gets only a Matrix label and no node label of its own. The null slot gets
  // no label. A shape with no faces still lists Face, and a skin lists Bone, its shape and then
  // each bone name.
  EXPECT_EQ(Dump(model.Labels),
            "Node\n"
            "  Shape\n"
            "    Texture\n"
            "    Material\n"
            "    Obj\n"
            "      Face\n"
            "      Vert\n"
            "      Norm\n"
            "      Color\n"
            "      TextCoord\n"
            "  Skin\n"
            "    Bone\n"
            "    Obj\n"
            "      Face\n"
            "      Vert\n"
            "      Weight\n"
            "    Hip01_bone\n"
            "    Knee_bone\n"
            "  Dummy\n"
            "    Matrix\n"
            "  Group\n"
            "    Matrix\n"
            "  Matrix\n");
}

// The last five characters are cut whatever they are, so any name of five characters or fewer
// becomes empty.
TEST(Zyp3D, BoneNamesLoseTheirLastFiveCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"Spine_bone", "Spine"}, {"Hip01", ""}, {"Arm", ""}, {"", ""}, {"abcdef", "a"}};
  for (const auto& [name, cut] : cases) EXPECT_EQ(Zyp3DBoneName(name), cut) << name;
}

// Nodes nested `levels` deep.
std::unique_ptr<TMesh> Chain(std::size_t levels) {
  auto root = Node("IN", "0");
  TMesh* at = root.get();
  for (std::size_t i = 1; i < levels; ++i) {
    at->Children.push_back(Node("IN", "x"));
    at = at->Children[0].get();
  }
  return root;
}

// Every case throws ERefused. 65536 does not fit the u16 vertex count, whose largest value is
// 65535.
TEST(Zyp3D, TreesTheFormatCannotHoldAreRefused) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<TMesh>()> make;
  };
  const Case cases[] = {
      {"65536 vertices",
       [] {
         auto n = Node("SH", "big");
         n->Vertices.resize(65536);
         return n;
       }},
      {"a face past the vertices",
       [] {
         auto n = Node("SH", "bad");
         n->Vertices.resize(2);
         n->Faces = {{0, 1, 2, 0}};
         return n;
       }},
      {"nesting deeper than the reader takes", [] { return Chain(kZyp3DMaxDepth + 1); }},
      {"a node without a kind", [] { return Node("", "none"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(EncodeZyp3D(*c.make()), ERefused);
  }
  // As deep as the reader takes is written and read back.
  EXPECT_TRUE(LoadZyp3D(EncodeZyp3D(*Chain(kZyp3DMaxDepth)).Bytes, nullptr).Ok());
}

// A file: the magic, then records written by hand.
Bytes File(const Bytes& records) {
  Bytes b{'Z', '3', 'D', 0};
  b.insert(b.end(), records.begin(), records.end());
  return b;
}
// The same layout as the hand-written records below: the kind and a zero, the name and a zero, and
// the transform kind. Then come the u16 face count with corners 0, 1 and index, the u16 vertex
// count with three floats of 1 each, and five zero flag bytes. index lets a case name a corner at
// or past the vertex count.
Bytes ShapeRecord(std::uint16_t faces, std::uint16_t vertices, std::uint16_t index) {
  Bytes b{'S', 'H', 0};
  PutText(b, "s");
  b.push_back(0);
  b.push_back(0);  // no transform
  PutU16(b, faces);
  for (int f = 0; f < faces; ++f) PutU16(b, 0), PutU16(b, 1), PutU16(b, index);
  PutU16(b, vertices);
  for (int i = 0; i < 3 * vertices; ++i) PutF32(b, 1);
  for (int flag = 0; flag < 5; ++flag) b.push_back(0);
  return b;
}

// A shape of three vertices with every list, spoilt by `spoil`, written as a file.
Bytes SpoiltShape(const char* kind, const std::function<void(TMesh&)>& spoil) {
  auto n = Node(kind, "s");
  n->Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  n->Faces = {{0, 1, 2, 0}};
  n->Normals = n->Vertices;
  n->TexCoords1 = {{0, 0}, {1, 0}, {0, 1}};
  // Declared here so that it outlives EncodeZyp3D, since n->Bones holds its raw pointer.
  auto bone = Node("BO", "hip_bone");
  if (std::string(kind) == "SS") {
    n->Bones = {bone.get()};
    n->Weights = {{1}, {1}, {1}};
  }
  // The encoder writes NaN and infinity as they are, so the spoilt values reach the file for the
  // reader to refuse.
  spoil(*n);
  return EncodeZyp3D(*n).Bytes;
}

TEST(Zyp3D, MalformedFilesAreRefusedWithTheirReasonAndChangeNothing) {
  const Bytes good = File(ShapeRecord(1, 3, 2));
  Bytes deep;
  // Ten thousand IN records, each claiming one child, nest far past the reader's 256 levels.
  for (int i = 0; i < 10000; ++i) {
    deep.insert(deep.end(), {'I', 'N', 0, 'n', 0, 0});
    PutU16(deep, 1);
  }
  // Claims 65535 children and then ends.
  Bytes manyChildren{'I', 'N', 0, 'n', 0, 0};
  PutU16(manyChildren, 65535);
  // An SS record with no faces, one vertex of three floats and five flag bytes, then a bone count
  // of 65535 with no bones after it.
  Bytes manyBones{'S', 'S', 0, 's', 0, 0};
  PutU16(manyBones, 0);
  PutU16(manyBones, 1);
  for (int i = 0; i < 3; ++i) PutF32(manyBones, 0);
  for (int flag = 0; flag < 5; ++flag) manyBones.push_back(0);
  PutU16(manyBones, 65535);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    Bytes file;
    const char* reason;
  };
  const Case cases[] = {
      {"truncated in a vertex", Truncate(good, good.size() - 8),
       "the file ends inside the vertices of the node \"s\""},
      {"truncated in the magic", Truncate(good, 2),
       "it does not begin with \"Z3D\" and a zero byte"},
      {"bad magic", Concat({{'Z', '3', 'E', 0}, ShapeRecord(1, 3, 2)}),
       "it does not begin with \"Z3D\" and a zero byte"},
      {"10,000 levels deep", File(deep), "its records nest deeper than 256 levels"},
      {"faces past the data", File(Truncate(ShapeRecord(1, 3, 2), 10)),
       "the file ends inside the faces of the node \"s\""},
      {"children past the data", File(manyChildren),
       "the file ends inside the children of the node \"n\""},
      {"bones past the data", File(manyBones), "the file ends inside the bones of the node \"s\""},
      {"a face index at the vertex count", File(ShapeRecord(1, 3, 3)),
       "face 0 of the node \"s\" names vertex 3, but the node has 3 vertices"},
      {"a transform kind of 4", File({'I', 'N', 0, 'n', 0, 4, 0, 0}),
       "the node \"n\" has the transform kind 4 (0 to 3 are known)"},
      {"a kind without its zero", File({'I', 'N', 'X', 'n', 0, 0, 0, 0}),
       "the record at byte 4 has no kind of two letters and a zero byte"},
      {"a vertex that is not a number", SpoiltShape("SH", [&](TMesh& n) { n.Vertices[1].y = nan; }),
       "a value in the vertices of the node \"s\" is not a number"},
      {"an infinite normal", SpoiltShape("SH", [&](TMesh& n) { n.Normals[2].z = -inf; }),
       "a value in the normals of the node \"s\" is infinite"},
      {"a texture coordinate that is not a number",
       SpoiltShape("SH", [&](TMesh& n) { n.TexCoords1[0].v = nan; }),
       "a value in the texture coordinates of the node \"s\" is not a number"},
      {"an infinite weight", SpoiltShape("SS", [&](TMesh& n) { n.Weights[2][0] = inf; }),
       "a value in the weights of the node \"s\" is infinite"},
      {"a position that is not a number",
       SpoiltShape("SH",
                   [&](TMesh& n) {
                     n.TransformKind = 2;
                     n.Position.x = nan;
                   }),
       "a value in the transform of the node \"s\" is not a number"},
  };
  // One scene serves every case: whatever a bad file does, the snapshot must not change.
  ModelScene scene;
  const ModelScene::Shape s = scene.AddShape(false);
  scene.Build(s.shape);
  const auto before = scene.Snapshot();
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TZyp3DModel model = LoadZyp3D(c.file, nullptr);
    // Error is the same fixed text in every case. Only Reason names the cause, and the UI message
    // joins the two with the file's path.
    EXPECT_EQ(model.Error, "Bad format Zyp3D!!!");
    EXPECT_EQ(model.Reason, c.reason);
    EXPECT_FALSE(model.Root);
    WriteFileBytes(dir.File("bad.zyp3d"), c.file);
    FakeUiLinks ui;
    EXPECT_FALSE(PrepareZyp3DImport(*s.shape, &scene.d.doc.Containers, dir.File("bad.zyp3d"), ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Bad format Zyp3D!!!\n" + dir.File("bad.zyp3d") + ": " + c.reason);
    EXPECT_EQ(ui.messages[0].caption, "Error");
    EXPECT_EQ(scene.Snapshot(), before);
  }
  // The unspoilt file loads, so each refusal comes from its spoiling.
  EXPECT_TRUE(LoadZyp3D(good, nullptr).Ok());
}

TTreeLabel L(const char* text, std::vector<TTreeLabel> children = {}) {
  TTreeLabel l;
  l.Text = text;
  l.Children = std::move(children);
  return l;
}

// Only the first top-level label of each forest is compared, and an empty forest never compares
// equal. FirstDifference gives child indices from that first label down: to the label whose text
// differs, or to the label whose children differ in number. For example, Norm in place of Vert is
// at {0, 0, 1}. It stays empty when the top labels themselves differ.
TEST(Zyp3D, TreesCompareByTextAndShape) {
  const TLabelForest model = {L("Node", {L("Shape", {L("Obj", {L("Face"), L("Vert")})})})};
  struct Case {
    const char* what;
    TLabelForest imported, containers;
    bool equal;
    std::vector<std::size_t> where;
  };
  const Case cases[] = {
      {"the same", model, model, true, {}},
      {"extra top-level nodes are not looked at", {model[0], L("Other")}, model, true, {}},
      {"a difference deep down",
       {L("Node", {L("Shape", {L("Obj", {L("Face"), L("Norm")})})})},
       model,
       false,
       {0, 0, 1}},
      {"case counts", {L("node", model[0].Children)}, model, false, {}},
      {"a child more",
       {L("Node", {L("Shape", {L("Obj", {L("Face"), L("Vert")}), L("X")})})},
       model,
       false,
       {0}},
      {"an empty tree", {}, model, false, {}},
      {"nothing to compare with", model, {}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TTreeComparison r = CompareTrees(c.imported, c.containers);
    EXPECT_EQ(r.Equal, c.equal);
    EXPECT_EQ(r.FirstDifference, c.where);
  }
}

// The scene of an interior node holding a group (without a transform) of a textured shape over
// the quad, as the model file and the container tree both label it.
struct ShapeModel {
  // Members are initialised in declaration order: the shape, the group holding it, then the model
  // node, and then the mesh built from the model. Reordering them would use containers that do not
  // yet exist.
  ModelScene scene;
  ModelScene::Shape s = scene.AddShape(false);
  // The group's first child slot is empty: the group has no transform.
  TContainer* group = scene.Add(XTypes::XGroup, Header(), "group", {nullptr, s.shape});
  TContainer* model = scene.Add(XTypes::XInteriorNode, Header(), "model", {group});
  TMesh* mesh = scene.Build(model);
  TempDir dir;
};

TEST(Zyp3D, ExportedAndImportedModelsWriteTheirDataBack) {
  ShapeModel m;
  ASSERT_TRUE(m.mesh);
  TMesh& shape = *m.mesh->Children[0]->Children[0];
  ASSERT_EQ(shape.Kind, "SH");
  const std::vector<TVec3> moved = {{0, 0, 5}, {2, 0, 5}, {0, 2, 5}, {2, 2, 5}};
  shape.Vertices = moved;
  shape.Normals = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  shape.Colors[0] = {1, 2, 3, 4};
  shape.TexCoords1[3] = {0.5f, 0.5f};
  // One face in place of the quad's two, so the geometry's count becomes 1 and the index set
  // becomes 3, 1, 2.
  shape.Faces = {{3, 1, 2, 0}};

  FakeUiLinks ui;
  const std::string file = m.dir.File("(model).zyp3d");
  const TZyp3DSave saved = SaveZyp3D(*m.mesh, m.scene.d.doc, file, ui);
  ASSERT_TRUE(saved.Saved);
  // The exported texture is named after the image container's Id, and it is the only file besides
  // the model.
  const std::string texture = Format("XTexture#%d.tga", {m.s.image->Id});
  EXPECT_EQ(saved.Textures, std::vector<std::string>{m.dir.File(texture)});
  EXPECT_EQ(m.dir.Listing(), (std::set<std::string>{"(model).zyp3d", texture}));

  auto import = PrepareZyp3DImport(*m.model, &m.scene.d.doc.Containers, file, ui);
  ASSERT_TRUE(import);
  // The container tree, labelled as the file is, matches the model's labels, which is what allows
  // the write-back.
  EXPECT_EQ(Dump(import->OutTree), Dump(import->Model.Labels));
  EXPECT_EQ(Dump(import->OutTree),
            "Node\n  GroupShape\n    Shape\n      Texture\n      Material\n      Obj\n"
            "        Face\n        Vert\n        Norm\n        Color\n        TextCoord\n");
  ASSERT_TRUE(import->Comparison.Equal);
  const Bytes imageBefore = BodyOf(m.s.image);
  ASSERT_TRUE(
      WriteBackZyp3D(m.scene.d.doc, import->Model.Labels, import->OutTree, import->Folder, {}, ui)
          .Done());
  EXPECT_TRUE(ui.messages.empty());

  EXPECT_EQ(BodyOf(m.s.coords), PointSet(moved));
  EXPECT_EQ(BodyOf(m.s.normals), PointSet(shape.Normals));
  // Only colour 0 was changed, and its alpha 4 comes back as 255.
  EXPECT_EQ(BodyOf(m.s.third),
            ColorSet({{1, 2, 3, 255}, kQuadColors[1], kQuadColors[2], kQuadColors[3]}));
  EXPECT_EQ(BodyOf(m.s.texCoords),
            TexCoordSet({kQuadCoords[0], kQuadCoords[1], kQuadCoords[2], {0.5f, 0.5f}}));
  EXPECT_EQ(BodyOf(m.s.indices), IndexSet({3, 1, 2}));
  TriangleSetRefs refs;
  refs.faces = m.s.indices->Id, refs.coords = m.s.coords->Id, refs.normals = m.s.normals->Id;
  refs.colours = m.s.third->Id, refs.texCoords = m.s.texCoords->Id;
  Bytes geometry = TriangleSet(refs);
  geometry[3 + 1 + 4] = 1;  // PrimitiveCount: one face
  geometry[3 + 1 + 5] = 0;
  EXPECT_EQ(BodyOf(m.s.geometry), geometry);
  // The texture went out and came back with the same picture.
  EXPECT_EQ(BodyOf(m.s.image), imageBefore);
}

TEST(Zyp3D, AModelLargerThanTheContainerTreeIsReadNoFurther) {
  ShapeModel m;
  const TLabelForest out = BuildMeshStructTree(*m.model);
  const std::size_t limit = CountLabels(out);
  // The eleven labels listed in the test above.
  ASSERT_EQ(limit, 11u);
  // The shown model with a great many empty groups beside its own: a few bytes each.
  for (int i = 0; i < 60000; ++i) m.mesh->Children.push_back(Node("GO", ""));
  const std::string file = m.dir.File("large.zyp3d");
  WriteFileBytes(file, EncodeZyp3D(*m.mesh).Bytes);
  FakeUiLinks ui;
  const auto import = PrepareZyp3DImport(*m.model, &m.scene.d.doc.Containers, file, ui);
  ASSERT_TRUE(import);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(import->Model.Cut);
  EXPECT_FALSE(import->Comparison.Equal);
  // As many nodes as the container tree, and the node that says where the reading stopped.
  EXPECT_EQ(CountLabels(import->Model.Labels), limit + 1);
  ASSERT_EQ(import->Model.Labels.size(), 1u);
  EXPECT_EQ(import->Model.Labels[0].Children.back().Text, "... (the rest of the file is not read)");
  const auto before = m.scene.Snapshot();
  EXPECT_FALSE(
      WriteBackZyp3D(m.scene.d.doc, import->Model.Labels, import->OutTree, import->Folder, {}, ui)
          .Done());
  EXPECT_EQ(m.scene.Snapshot(), before);
}

// Each file cannot be created: its path is an existing folder or its name is 300 characters long.
// The export must then fail with one error. It must write no texture, leave the earlier texture's
// bytes as they were and keep the folder empty.
TEST(Zyp3D, ExportsThatCannotWriteTheirFileWriteNoTexture) {
  struct Case {
    const char* what;
    bool zyp3d;
    std::string name;  // in the test's folder
  };
  const std::string tooLong(300, 'm');
  const Case cases[] = {
      {"a model file named as a folder", true, "out"},
      {"a 3DS file named as a folder", false, "out"},
      {"a model file name too long", true, tooLong + ".zyp3d"},
      {"a 3DS file name too long", false, tooLong + ".3ds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShapeModel m;
    std::filesystem::create_directory(m.dir.File("out"));
    // The textures of an earlier export.
    const std::string texture =
        c.zyp3d ? Zyp3DTextureName(m.s.image->Id) : TextureName3ds(m.s.image->Id);
    WriteFileBytes(m.dir.File(texture), {'o', 'l', 'd'});
    const auto listing = m.dir.Listing();
    FakeUiLinks ui;
    const TMesh& shape = *m.mesh->Children[0]->Children[0];
    const bool written = c.zyp3d ? SaveZyp3D(*m.mesh, m.scene.d.doc, m.dir.File(c.name), ui).Saved
                                 : Export3ds(shape, m.scene.d.doc, m.dir.File(c.name), ui);
    EXPECT_FALSE(written);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Error");
    EXPECT_EQ(m.dir.Listing(), listing);
    EXPECT_EQ(dravik::ReadFileBytes(m.dir.File(texture)), (Bytes{'o', 'l', 'd'}));
    EXPECT_TRUE(std::filesystem::is_empty(m.dir.File("out")));
  }
}

TEST(Zyp3D, TransformsAreWrittenBack) {
  struct Case {
    std::uint8_t kind;
    TVec3 translate, rotate, scale;
  };
  // Kind 2 writes back the mesh's translation, rotation and scale. Kind 1 writes zero translation
  // and rotation with a unit scale. Both replace the transform's old 9s.
  const Case cases[] = {{2, {1, 2, 3}, {0, 0, 0.5f}, {2, 2, 2}},
                        {1, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ModelScene scene;
    TContainer* transform =
        scene.Add(XTypes::XTransform, TransformBody({9, 9, 9}, {9, 9, 9}, {9, 9, 9}, 4));
    TContainer* group = scene.Add(XTypes::XGroup, Header(), "g", {transform});
    TMesh* mesh = scene.Build(group);
    ASSERT_TRUE(mesh);
    mesh->TransformKind = c.kind;
    mesh->Position = {1, 2, 3};
    mesh->Rotation = {0, 0, 0.5f};
    mesh->Scale = {2, 2, 2};
    for (int i = 0; i < 16; ++i)
      mesh->LocalMatrix[static_cast<std::size_t>(i)] = 100.0f + static_cast<float>(i);
    const TZyp3DModel model = LoadZyp3D(EncodeZyp3D(*mesh).Bytes, nullptr);
    ASSERT_TRUE(model.Ok());
    const TLabelForest out = BuildMeshStructTree(*group);
    FakeUiLinks ui;
    ASSERT_TRUE(WriteBackZyp3D(scene.d.doc, model.Labels, out, ".", {}, ui).Done());
    Bytes expected = Header();
    PutPoint(expected, c.translate);
    PutPoint(expected, c.rotate);
    PutPoint(expected, c.scale);
    // The 4 that was already in the transform is kept.
    PutU32(expected, 4);
    const TMatrix& local = model.Root->LocalMatrix;
    // Then the loaded root's local matrix, three values from each group of four.
    for (int group4 = 0; group4 < 4; ++group4)
      for (int k = 0; k < 3; ++k) PutF32(expected, local[static_cast<std::size_t>(group4 * 4 + k)]);
    EXPECT_EQ(BodyOf(transform), expected);
  }
}

TEST(Zyp3D, AWriteBackThatCannotBeDoneChangesNothing) {
  struct Case {
    const char* what;
    std::function<void(ShapeModel&)> spoil;
    const char* message;
  };
  // Each spoiling comes after the save: a cleared child slot of the geometry, a triangle set too
  // short for its count, or a second geometry reading the normals. Each is refused with one
  // message and nothing written.
  const Case cases[] = {
      {"unequal trees", [](ShapeModel& m) { m.s.geometry->Childs[2] = nullptr; },
       "The model's structure differs from the container's: nothing was imported"},
      {"a triangle set too short for its PrimitiveCount",
       [](ShapeModel& m) {
         m.s.geometry->LoadFromStream(Bytes{0, 0, 0, 1, 0, 0});
       },
       nullptr},
      {"normals another geometry reads",
       [](ShapeModel& m) {
         m.scene.Add(XTypes::XIndexedTriangleSet, Bytes{0, 0, 0}, "other",
                     {nullptr, nullptr, m.s.normals, nullptr, nullptr, nullptr});
       },
       "Can not import the model: XIndexedTriangleSet [10] shares its normals XNormal3fSet [7] "
       "with XIndexedTriangleSet [14], which the import does not change"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShapeModel m;
    // Moved so that an accepted write-back would change the coordinates.
    m.mesh->Children[0]->Children[0]->Vertices[0] = {5, 5, 5};
    const std::string file = m.dir.File("m.zyp3d");
    FakeUiLinks ui;
    ASSERT_TRUE(SaveZyp3D(*m.mesh, m.scene.d.doc, file, ui).Saved);
    c.spoil(m);
    auto import = PrepareZyp3DImport(*m.model, &m.scene.d.doc.Containers, file, ui);
    ASSERT_TRUE(import);
    const auto before = m.scene.Snapshot();
    EXPECT_FALSE(
        WriteBackZyp3D(m.scene.d.doc, import->Model.Labels, import->OutTree, import->Folder, {}, ui)
            .Done());
    ASSERT_EQ(ui.messages.size(), 1u);
    if (c.message) {
      EXPECT_EQ(ui.messages[0].text, c.message);
    }
    EXPECT_EQ(m.scene.Snapshot(), before);
  }
}

TEST(Zyp3D, TexturesAreLookedUpByTheirBaseNameInTheModelsFolder) {
  struct Case {
    const char* stored;   // the texture name the model file holds
    const char* message;  // "" for none
    bool replaced;
  };
  const Case cases[] = {
      {"sub/../tex.tga", "", true},
      {"C:\\textures\\tex.tga", "", true},
      {"missing.tga", "Can not open %s/missing.tga!!!", false},
      {"", "", false},
      {"..", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ShapeModel m;
    // A 4 by 4, 24-bit picture whose encoding differs from the shape's image, so a replacement
    // shows in the body.
    TPixelBuffer picture(4, 4, 24);
    WriteFileBytes(m.dir.File("tex.tga"), EncodeTGA(picture));
    const TZyp3DEncoding file = EncodeZyp3D(*m.mesh);
    TZyp3DModel model = LoadZyp3D(file.Bytes, nullptr);
    ASSERT_TRUE(model.Ok());
    model.Root->Children[0]->Children[0]->Attr.TextureFile = c.stored;
    const Bytes before = BodyOf(m.s.image);
    FakeUiLinks ui;
    const TLabelForest out = BuildMeshStructTree(*m.model);
    // The callback answers true for every pair of strings.
    ASSERT_TRUE(WriteBackZyp3D(
                    m.scene.d.doc, model.Labels, out, m.dir.Path().string(),
                    [](const std::string&, const std::string&) { return true; }, ui)
                    .Done());
    if (*c.message) {
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_EQ(ui.messages[0].text, Format(c.message, {m.dir.Path().string()}));
    } else {
      EXPECT_TRUE(ui.messages.empty());
    }
    EXPECT_EQ(BodyOf(m.s.image) != before, c.replaced);
    // The geometry is written whatever became of the texture: the face count of two.
    EXPECT_EQ(BodyOf(m.s.geometry)[3 + 1 + 4], 2);
  }
}

}  // namespace
}  // namespace dravik
