/*
 * Exercises the mesh node and the scene math it uses. A fresh node's defaults are pinned first. A
 * small tree with null child slots checks depth-first search by name and index. Bounds tests cover
 * reset, growth and world bounds gathered through nested local matrices. The matrix helpers are
 * checked for rotation, scale and multiplication order, and slot replacement in the scene root is
 * checked against bone pointers. A 100000-deep chain is searched, bounded and freed last.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <numbers>

#include "document/ZypCntrLib.h"
#include "scene/SceneRoot.h"
#include "scene/ZypMeshLib.h"

namespace dravik {
namespace {

// Compares component by component within 1e-5 and tags each failure with what, so one call reports
// which point drifted.
void ExpectNear(const TVec3& got, const TVec3& want, const char* what = "") {
  EXPECT_NEAR(got.x, want.x, 1e-5) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5) << what;
}

TEST(Mesh, NewNodeHasTheDefaults) {
  TContainers list;
  TMesh m(&list);
  EXPECT_EQ(m.Name, "dummy");
  EXPECT_EQ(m.Index, 0);
  EXPECT_EQ(m.TransformKind, 0);
  EXPECT_EQ(m.LocalMatrix, IdentityMatrix());
  EXPECT_EQ(m.Scale, (TVec3{1, 1, 1}));
  EXPECT_EQ(m.Attr.DepthFunc, 1);
  EXPECT_TRUE(m.Attr.DepthWrite);
  EXPECT_TRUE(m.Attr.CullFace);
  EXPECT_FALSE(m.Attr.Material.HasMaterial);
  EXPECT_EQ(m.BoundsMin, TVec3{});
  EXPECT_EQ(m.BoundsMax, TVec3{});
  EXPECT_EQ(m.BoneMatrix, TMatrix{});
  EXPECT_EQ(m.BindMatrix, TMatrix{});
  EXPECT_EQ(m.Attr.TextureMatrix, TMatrix{});
  EXPECT_EQ(m.Containers, &list);
}

// root(0, "a") -> [ b(1, "x") -> [ null, d(3, "y") ], null, c(2, "x") -> [ e(0, "y") ] ]
struct Tree {
  // The nodes are built with no container list; b, c, d and e point into root's Children and live
  // as long as root.
  std::unique_ptr<TMesh> root = std::make_unique<TMesh>(nullptr);
  TMesh *b, *c, *d, *e;

  // Appends a new child with the given index and name; the returned pointer stays owned by
  // parent's Children.
  static TMesh* Add(TMesh& parent, std::int32_t index, const char* name) {
    auto node = std::make_unique<TMesh>(nullptr);
    node->Index = index;
    node->Name = name;
    parent.Children.push_back(std::move(node));
    return parent.Children.back().get();
  }
  Tree() {
    root->Name = "a";
    b = Add(*root, 1, "x");
    // A null slot ahead of d makes the search step over an empty child.
    b->Children.push_back(nullptr);
    d = Add(*b, 3, "y");
    root->Children.push_back(nullptr);
    c = Add(*root, 2, "x");
    e = Add(*c, 0, "y");
  }
};

TEST(Mesh, FindSearchesDepthFirstSelfBeforeChildren) {
  Tree t;
  EXPECT_EQ(t.root->FindByName("a"), t.root.get());
  EXPECT_EQ(t.root->FindByName("x"), t.b) << "the earlier child wins";
  EXPECT_EQ(t.root->FindByName("y"), t.d) << "an earlier child's whole subtree comes first";
  EXPECT_EQ(t.c->FindByName("y"), t.e);
  EXPECT_EQ(t.root->FindByName("X"), nullptr) << "names match case-sensitively";
  // Self is checked first, so the root's own index 0 hides e's.
  EXPECT_EQ(t.root->FindByIndex(0), t.root.get()) << "the root stands for no container";
  EXPECT_EQ(t.c->FindByIndex(0), t.e);
  EXPECT_EQ(t.root->FindByIndex(3), t.d);
  EXPECT_EQ(t.root->FindByIndex(9), nullptr);
}

TEST(Mesh, ResetBoundsThenOnePointGivesThatPoint) {
  TMesh m(nullptr);
  m.ResetBounds();
  // After reset the minimum is pinned by its exact bit pattern and the maximum holds a large
  // negative value, so the first point added replaces both.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(m.BoundsMin.x), 0x7F7FC99Eu);
  EXPECT_EQ(m.BoundsMax.y, -3.4e38f);
  m.AddBoundsPoint({1, 2, 3});
  EXPECT_EQ(m.BoundsMin, (TVec3{1, 2, 3}));
  EXPECT_EQ(m.BoundsMax, (TVec3{1, 2, 3}));
  // Growth is per axis: x min drops to -1, y max rises to 5, z stays at 3.
  m.AddBoundsPoint({-1, 5, 3});
  EXPECT_EQ(m.BoundsMin, (TVec3{-1, 2, 3}));
  EXPECT_EQ(m.BoundsMax, (TVec3{1, 5, 3}));
}

TEST(Mesh, WorldBoundsTransformTwoCornersAndSkipZeroBoxes) {
  // The root has a zero box and a translation; its child a box and a scale; a grandchild a box.
  TMesh root(nullptr);
  root.LocalMatrix = MakeTransformMatrix({10, 0, 0}, {}, {1, 1, 1});
  auto child = std::make_unique<TMesh>(nullptr);
  child->LocalMatrix = MakeTransformMatrix({}, {}, {2, 2, 2});
  child->BoundsMin = {-1, -1, -1};
  child->BoundsMax = {1, 1, 1};
  auto grandchild = std::make_unique<TMesh>(nullptr);
  grandchild->BoundsMin = {0, 0, 0};
  grandchild->BoundsMax = {0, 3, 0};
  child->Children.push_back(nullptr);
  child->Children.push_back(std::move(grandchild));
  root.Children.push_back(std::move(child));

  TVec3 lo{1e34f, 1e34f, 1e34f}, hi{-1e34f, -1e34f, -1e34f};
  root.GetWorldBounds(lo, hi);
  // Trace: the child's box, scaled by 2 and moved by 10, spans (8,-2,-2) to (12,2,2); the
  // grandchild's top (0,3,0) goes through the same scale and move to (10,6,0), raising hi.y to 6.
  ExpectNear(lo, {8, -2, -2});
  ExpectNear(hi, {12, 6, 2});

  // Only the two stored corners move: a turned box is not re-boxed from its eight corners.
  TMesh turned(nullptr);
  turned.LocalMatrix = MakeTransformMatrix({}, {0, 0, std::numbers::pi_v<float> / 4}, {1, 1, 1});
  turned.BoundsMin = {0, 0, 0};
  turned.BoundsMax = {1, 1, 0};
  lo = {1e34f, 1e34f, 1e34f};
  hi = {-1e34f, -1e34f, -1e34f};
  turned.GetWorldBounds(lo, hi);
  ExpectNear(lo, {0, 0, 0});
  // A 45-degree z turn sends (1,1,0) to (0,√2,0) and leaves (0,0,0) in place; boxing all eight
  // turned corners would have spread x to about ±0.707.
  ExpectNear(hi, {0, std::numbers::sqrt2_v<float>, 0});
}

TEST(SceneMath, TransformMatrixRotatesZThenYThenX) {
  const TVec3 pos{5, 6, 7};
  const float half = std::numbers::pi_v<float> / 2;
  const TMatrix m = MakeTransformMatrix(pos, {0, 0, half}, {1, 1, 1});
  // A quarter turn about z takes (1,0,0) to (0,1,0), then pos adds (5,6,7).
  ExpectNear(TransformPoint(m, 1, 0, 0), {5, 7, 7}, "z quarter turn: x goes to y");
  // x is turned first, z last: (0, 1, 0) -> x turn -> (0, 0, 1) -> z turn -> (0, 0, 1).
  const TMatrix xz = MakeTransformMatrix({}, {half, 0, half}, {1, 1, 1});
  ExpectNear(TransformPoint(xz, 0, 1, 0), {0, 0, 1}, "order");
  // Scale applies before the rotation, translation last.
  const TMatrix s = MakeTransformMatrix({1, 0, 0}, {0, half, 0}, {2, 3, 4});
  // (1,1,1) scaled is (2,3,4); a y quarter turn gives (4,3,-2); moving by (1,0,0) gives (5,3,-2).
  ExpectNear(TransformPoint(s, 1, 1, 1), {1 + 4, 3, -2}, "scale, then y turn, then move");
  // A joint with its two further rotations at zero is a plain transform.
  const TMatrix j = MakeJointMatrix(pos, {0.3f, 0.2f, 0.1f}, {}, {}, {1, 2, 3});
  const TMatrix t = MakeTransformMatrix(pos, {0.3f, 0.2f, 0.1f}, {1, 2, 3});
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(j[i], t[i], 1e-6) << i;
}

TEST(SceneMath, MulMatrixIsTheGlProductTheOtherWayRound) {
  const TMatrix move = MakeTransformMatrix({1, 2, 3}, {}, {1, 1, 1});
  const TMatrix grow = MakeTransformMatrix({}, {}, {2, 2, 2});
  // GL move . grow scales first: (1, 1, 1) -> (2, 2, 2) -> (3, 4, 5).
  ExpectNear(TransformPoint(MulMatrix(grow, move), 1, 1, 1), {3, 4, 5});
  // MulMatrix(a, b) applies a first and b second; here the move comes first, giving (2,3,4), then
  // the doubling, giving (4,6,8).
  ExpectNear(TransformPoint(MulMatrix(move, grow), 1, 1, 1), {4, 6, 8});
  const float rows[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // The twelve floats are read as four rows of three; each row gains a fourth entry, 0 for the
  // first three and 1 for the last.
  EXPECT_EQ(WidenMatrix43(rows), (TMatrix{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1}));
}

TEST(SceneRoot, ReplacedNodesOutliveTheBonesThatPointAtThem) {
  TContainers list;
  TSceneRoot scene(&list);
  TMesh* first = scene.Put(scene.Slot(), scene.NewNode());
  // emplace_back makes an empty child slot in first, which Put fills with the bone.
  TMesh* bone = scene.Put(first->Children.emplace_back(), scene.NewNode());
  bone->Name = "bone";
  auto skinned = scene.NewNode();
  skinned->Bones.push_back(bone);
  // The slot that held the bone's parent gets another node; the skinned node still reads the
  // bone through its list until the whole scene is freed.
  TMesh* second = scene.Put(scene.Slot(), std::move(skinned));
  EXPECT_EQ(scene.Mesh(), second);
  EXPECT_EQ(second->Bones[0]->Name, "bone");
  EXPECT_EQ(second->Containers, &list);
  scene.Clear();
  EXPECT_EQ(scene.Mesh(), nullptr);
}

TEST(Mesh, DeepTreesAreSearchedAndFreedWithoutRecursion) {
  auto root = std::make_unique<TMesh>(nullptr);
  TMesh* tip = root.get();
  // A chain this deep would exhaust the stack for a walk that recursed once per level.
  for (int i = 1; i <= 100000; ++i) {
    tip->Children.push_back(std::make_unique<TMesh>(nullptr));
    tip = tip->Children.back().get();
    tip->Index = i;
  }
  EXPECT_EQ(root->FindByIndex(100000), tip);
  TVec3 lo{}, hi{};
  root->GetWorldBounds(lo, hi);
  root.reset();
}

}  // namespace
}  // namespace dravik
