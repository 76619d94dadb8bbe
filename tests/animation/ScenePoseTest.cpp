#include "animation/ScenePose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "animation/AnimTestSupport.h"
#include "scene/ViewMaths.h"
#include "scene/ViewNavigation.h"

namespace dravik {
namespace {

using test::K;

constexpr int kWidth = 640, kHeight = 480;

TMatrix Translation(double x, double y, double z) { return ToMatrix(TranslationMatrixD(x, y, z)); }

void ExpectNear(const TMatrix& got, const TMatrix& want) {
  for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "element " << i;
}

void ExpectNear(const TVec3& got, const TVec3& want, float tolerance = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

TMesh& AddChild(TMesh& parent, const char* name, const char* kind) {
  parent.Children.push_back(std::make_unique<TMesh>(nullptr));
  TMesh& child = *parent.Children.back();
  child.Name = name;
  child.Kind = kind;
  return child;
}

void Place(TMesh& node, TVec3 position, TVec3 rotation) {
  node.TransformKind = 2;
  node.Position = position;
  node.Rotation = rotation;
  node.LocalMatrix = MakeTransformMatrix(position, rotation, {1, 1, 1});
}

// A two-bone arm: "upper" turned a quarter round z, "lower" 3 up from it, and a shape skinned to
// the two. Its first vertex hangs on the upper bone, its second on the lower, where the lower
// bone's bind matrix takes it to the bone's origin.
struct Arm {
  TMesh root{nullptr};
  TMesh* upper;
  TMesh* lower;
  TMesh* skin;
  Arm() {
    upper = &AddChild(root, "upper", "BO");
    upper->Index = 5;
    Place(*upper, {0, 0, 0}, {0, 0, std::numbers::pi_v<float> / 2});
    upper->BindMatrix = IdentityMatrix();
    lower = &AddChild(*upper, "lower", "BO");
    Place(*lower, {0, 3, 0}, {});
    lower->BindMatrix = Translation(0, -3, 0);
    skin = &AddChild(root, "skin", "SS");
    skin->Bones = {upper, lower};
    skin->Vertices = {{1, 0, 0}, {0, 3, 0}};
    skin->Weights = {{1, 0}, {0, 1}};
  }
};

// The clip moves the upper bone along x from 0 to 2 over a second.
TAnimClip ArmClip() {
  return test::Clip("reach", 1, {test::Track("upper", MakeKeyType(kkPos, 0), {K(0, 0), K(1, 2)})});
}

const TNodePose& EntryOf(const TScenePose& pose, const TMesh* node) {
  for (const TNodePose& p : pose.Nodes)
    if (p.Node == node) return p;
  ADD_FAILURE() << "no entry";
  return pose.Nodes.front();
}

TEST(ScenePose, WorldAndSkinMatricesFollowTheClipDownTheChain) {
  Arm arm;
  const TAnimClip clip = ArmClip();
  struct Case {
    const char* what;
    const TAnimClip* clip;
    float upperX;  // where the upper bone stands
  };
  const Case cases[] = {
      {"half way through the clip", &clip, 1},
      {"no clip: the nodes' own transforms", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TScenePose pose = EvaluateScenePose(arm.root, {c.clip, nullptr, 0.5f}, {});
    ASSERT_EQ(pose.Nodes.size(), 4u);
    EXPECT_EQ(pose.Nodes[0].End, 4u);
    EXPECT_EQ(EntryOf(pose, arm.upper).End, 3u);  // the skinned shape follows the arm's subtree

    // The lower bone's origin: 3 up from the upper one, turned with it to point along -x.
    const TMatrix upperWorld = EntryOf(pose, arm.upper).World;
    const TMatrix lowerWorld = EntryOf(pose, arm.lower).World;
    ExpectNear(TransformPoint(upperWorld, 0, 0, 0), {c.upperX, 0, 0});
    ExpectNear(TransformPoint(lowerWorld, 0, 0, 0), {c.upperX - 3, 0, 0});
    ExpectNear(EntryOf(pose, arm.lower).ParentWorld, upperWorld);

    const TNodePose& skinned = EntryOf(pose, arm.skin);
    ASSERT_GE(skinned.Skin, 0);
    const TSkinPose& skin = pose.Skins[static_cast<std::size_t>(skinned.Skin)];
    ASSERT_EQ(skin.Matrices.size(), 2u);
    ExpectNear(*skin.Matrices[0], upperWorld);
    ExpectNear(*skin.Matrices[1], GLProduct(lowerWorld, Translation(0, -3, 0)));
    ASSERT_EQ(skin.Positions.size(), 2u);
    ExpectNear(skin.Positions[0], {c.upperX, 1, 0});
    ExpectNear(skin.Positions[1], {c.upperX - 3, 0, 0});
  }
}

// A child selector shows the child its track chooses; the base clip's first key is added to the
// channels it has.
TEST(ScenePose, ChildChoiceTextureOffsetAndBaseClip) {
  TMesh root(nullptr);
  TMesh& selector = AddChild(root, "switch", "CS");
  AddChild(selector, "a", "GR");
  AddChild(selector, "b", "GR");
  TMesh& label = AddChild(root, "label", "OB");
  const TAnimClip clip =
      test::Clip("c", 1,
                 {test::Track("switch", MakeKeyType(kkChilds, 0), {K(0, 1)}),
                  test::Track("label", MakeKeyType(kkTexPos, 1), {K(0, 0.25f)})});
  const TAnimClip base =
      test::Clip("Base", 1, {test::Track("label", MakeKeyType(kkTexPos, 1), {K(0, 0.5f)})});
  const TScenePose pose = EvaluateScenePose(root, {&clip, &base, 0}, {});
  EXPECT_EQ(EntryOf(pose, &selector).ChildIndex, 1);
  EXPECT_EQ(EntryOf(pose, &label).TexOffset, (std::array<float, 2>{0, 0.75f}));
  // Every child has its entry, the hidden one too.
  EXPECT_EQ(pose.Nodes.size(), 5u);
  EXPECT_EQ(pose.At(4, label), &EntryOf(pose, &label));
  EXPECT_EQ(pose.At(3, label), nullptr);
}

// The selected node under a move drag along X: the first pose takes the drag's start, a later one
// puts the node, the manipulator and the dragged value where the mouse has taken it.
TEST(ScenePose, TheDragMovesTheSelectedNode) {
  Arm arm;
  const TAnimClip clip = ArmClip();
  TNavigationState state;
  state.ViewWidth = kWidth;
  state.ViewHeight = kHeight;
  state.ViewCamera.Pitch = 0;
  state.ViewCamera.Yaw = 0;
  state.ViewCamera.Distance = 10;
  state.SelectedId = 5;
  state.RestrictAxis = AxisX;
  state.Moving = state.MoveStarted = true;
  const TPoseDrag drag{&state, true, false, false};
  const auto dragTo = [&](double x) {
    TViewCamera camera = state.ViewCamera;
    const auto frame = FrameProjection(camera, kWidth, kHeight);
    ASSERT_TRUE(frame);
    const TVec3D at = *Project({x, 0, 0}, {IdentityMatrixD(), frame->Projection, frame->Viewport});
    state.DragPoint = {static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y))};
  };

  dragTo(1);
  TScenePose pose = EvaluateScenePose(arm.root, {&clip, nullptr, 0.5f}, drag);
  EXPECT_FALSE(state.MoveStarted);
  ASSERT_TRUE(pose.DragValue);
  EXPECT_NEAR(pose.DragValue->x, 1, 0.05f);

  dragTo(2);
  pose = EvaluateScenePose(arm.root, {&clip, nullptr, 0.5f}, drag);
  ASSERT_TRUE(pose.DragValue);
  ExpectNear(*pose.DragValue, {2, 0, 0}, 0.05f);
  EXPECT_EQ(state.DragValue, *pose.DragValue);
  ASSERT_TRUE(pose.GizmoMatrix);
  EXPECT_NEAR((*pose.GizmoMatrix)[12], pose.DragValue->x, 1e-4f);
  // The node and what hangs on it are drawn where it is dragged to.
  EXPECT_NEAR(EntryOf(pose, arm.upper).World[12], pose.DragValue->x, 1e-4f);
  EXPECT_NEAR(EntryOf(pose, arm.lower).World[12], pose.DragValue->x - 3, 1e-4f);

  // Without a clip to follow nothing is dragged.
  state.MoveStarted = true;
  pose = EvaluateScenePose(arm.root, {}, drag);
  EXPECT_TRUE(state.MoveStarted);
  EXPECT_FALSE(pose.DragValue);
  EXPECT_FALSE(pose.GizmoMatrix);
}

}  // namespace
}  // namespace dravik
