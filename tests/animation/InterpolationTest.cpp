#include "animation/Interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "animation/AnimTestSupport.h"
#include "animation/AnimationState.h"

namespace dravik {
namespace {

using test::Clip;
using test::K;
using test::Track;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Interpolation, KeyPairSearch) {
  const std::vector<TAnimKey> sorted = {K(0, 0), K(1, 1), K(2, 2)};
  const std::vector<TAnimKey> unsorted = {K(0, 0), K(2, 2), K(1, 1), K(3, 3)};
  const struct {
    const std::vector<TAnimKey>* keys;
    float t;
    TKeyPair pair;
  } cases[] = {
      {&sorted, -1, {0, 0}},
      {&sorted, 0, {0, 1}},
      {&sorted, 0.5f, {0, 1}},
      {&sorted, 1, {1, 2}},
      {&sorted, 2, {2, 2}},
      {&sorted, 7, {2, 2}},
      {&sorted, kNaN, {2, 2}},
      // The search stops at the first pair that brackets the time.
      {&unsorted, 1.5f, {0, 1}},
      {&unsorted, 2.5f, {2, 3}},
      {&unsorted, 3, {3, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(FindKeyPair(*c.keys, c.t), c.pair) << c.t;
  const std::vector<TAnimKey> single = {K(5, 1)};
  EXPECT_EQ(FindKeyPair(single, 0), (TKeyPair{0, 0}));
  EXPECT_EQ(FindKeyPair(single, 9), (TKeyPair{0, 0}));
}

TEST(Interpolation, BezierSegmentValues) {
  // Flat standard handles make the time curve linear and the value an ease in and out:
  // v(u) = 30 u^2 (1 - u) + 10 u^3 for the values 0 and 10.
  const TAnimKey a = K(0, 0), b = K(1, 10);
  auto eased = [](float u) { return 30 * u * u * (1 - u) + 10 * u * u * u; };
  const struct {
    float t;
    float expected;
    float tolerance;
  } cases[] = {
      {0.5f, 5, 1e-5f},
      {0.25f, 1.5625f, 1e-5f},
      {0.75f, 8.4375f, 1e-5f},
      // At a key's own time the bisection stops within its tolerance of u = 0.
      {0, 0, 1e-4f},
      // Inside the time tolerance of the bisection; the slope of v is at most 7.5.
      {0.1f, eased(0.1f), 7.5f * kBezierTimeTolerance},
      {0.9f, eased(0.9f), 7.5f * kBezierTimeTolerance},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(BezierKeyValue(a, b, c.t), c.expected, c.tolerance) << c.t;
  EXPECT_LT(BezierKeyValue(a, b, 0.25f), 2.5f);  // ease in

  // Equal times give the first value; equal values give a flat segment whatever the angles.
  EXPECT_EQ(BezierKeyValue(K(1, 4), K(1, 9), 1), 4);
  const TAnimKey tilted0{1, 1.2f, 2, 0.7f, 0, 3}, tilted1{2, -0.4f, 1, 1.1f, 1, 3};
  for (float t : {0.1f, 0.5f, 0.9f}) EXPECT_FLOAT_EQ(BezierKeyValue(tilted0, tilted1, t), 3);

  // The handle's reach follows the value step: a steep out-handle pulls the curve up early.
  const TAnimKey steep{1, 0, 1, 1.0f, 0, 0};
  EXPECT_GT(BezierKeyValue(steep, b, 0.25f), BezierKeyValue(a, b, 0.25f));
}

TEST(Interpolation, BisectionEndsWhereTheToleranceCannotBeMet) {
  // At these times one float step is far coarser than the tolerance: the bisection lands on t
  // exactly or runs to its step limit, and either way settles where the linear time curve
  // crosses t.
  const float v = BezierKeyValue(K(1e30f, 0), K(2e30f, 10), 1.3e30f);
  EXPECT_NEAR(v, 30 * 0.09f * 0.7f + 10 * 0.027f, 1e-3f);
  // Handles that make the time curve run backwards still close in on a crossing.
  const TAnimKey wild0{1, 0, 6, 0, 0, 0}, wild1{6, 0, 1, 0, 1, 10};
  const float w = BezierKeyValue(wild0, wild1, 0.5f);
  EXPECT_TRUE(std::isfinite(w));
  // A NaN handle cannot meet the tolerance either; the call still returns.
  const TAnimKey broken{1, 0, kNaN, 0, 0, 0};
  EXPECT_TRUE(std::isnan(BezierKeyValue(broken, K(1, 10), 0.5f)));
}

TEST(Interpolation, StepKeys) {
  const TAnimKey a = K(0, 0), b = K(1, 3);
  EXPECT_EQ(StepKeyValue(a, b, 0.5f), 0);  // exactly half way keeps the first value
  EXPECT_EQ(StepKeyValue(a, b, 0.5001f), 3);
  EXPECT_EQ(StepKeyValue(a, b, 0.2f), 0);
  EXPECT_EQ(StepKeyValue(K(2, 7), K(2, 9), 2), 7);
}

TEST(Interpolation, AngleDelta) {
  const struct {
    float a, b, c, d, degrees;
  } cases[] = {
      {-1, -1, 1, 0, -225},
      {1, 0, 0, 1, 90},
      {1, 0, 0, -1, -90},
      {0, 1, 0, -1, -180},
      {1, 0, -1, 0, 180},
      {1, 1, 1, 1, 0},
      {2, 0, 3, 3, 45},
      // A zero vector counts as pointing along x.
      {0, 0, 1, 1, 45},
      {1, 1, 0, 0, -45},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(AngleDelta(c.a, c.b, c.c, c.d), c.degrees, 1e-3f)
        << c.a << " " << c.b << " " << c.c << " " << c.d;
}

// A node named "n" with every transform field distinct.
TNodeTransform SampleTransform() {
  TNodeTransform t;
  t.TransformKind = 2;
  t.Position = {1, 2, 3};
  t.Rotation = {0.1f, 0.2f, 0.3f};
  t.RotOrient = {0.4f, 0.5f, 0.6f};
  t.JointOrient = {0.7f, 0.8f, 0.9f};
  t.Scale = {2, 2, 2};
  return t;
}

TEST(Interpolation, TracksStoreIntoTheirChannels) {
  const TAnimClip clip = Clip("walk", 1,
                              {
                                  Track("n", MakeKeyType(kkPos, 0), {K(0, 0), K(1, 10)}),
                                  Track("n", MakeKeyType(kkRotation, 2), {K(0, 1.5f)}),
                                  Track("n", MakeKeyType(kkScale, 1), {K(0, 4)}),
                                  Track("n", MakeKeyType(kkRescale, 2), {K(0, 6)}),
                                  Track("n", MakeKeyType(kkTexPos, 1), {K(0, 0.25f)}),
                                  Track("n", MakeKeyType(kkPos, 1), {}),  // no keys: skipped
                                  Track("n", MakeKeyType(kkPos, 3), {K(0, 99)}),  // no such axis
                                  Track("n", 0x777, {K(0, 99)}),                  // unknown kind
                                  Track("other", MakeKeyType(kkPos, 2), {K(0, 99)}),
                              });
  TNodeTransform t = SampleTransform();
  TNodeAnimation out;
  EvaluateTracks(clip, nullptr, "n", 0.5f, t, out, false);
  EXPECT_TRUE(out.Animated);
  EXPECT_NEAR(t.Position.x, 5, 1e-5f);
  EXPECT_EQ(t.Position.y, 2);
  EXPECT_EQ(t.Position.z, 3);
  EXPECT_EQ(t.Rotation.z, 1.5f);
  EXPECT_EQ(t.JointOrient.z, 0.9f);
  EXPECT_EQ(t.Scale.y, 4);
  EXPECT_EQ(t.Scale.z, 6);
  EXPECT_EQ(out.TexOffset[1], 0.25f);
  EXPECT_EQ(out.ChildIndex, 0);
  BuildLocalMatrix(t, out, false);
  EXPECT_EQ(out.LocalMatrix, MakeTransformMatrix(t.Position, t.Rotation, t.Scale));

  // A joint turns by its JointOrient, and its matrix takes all three rotations.
  TNodeTransform j = SampleTransform();
  TNodeAnimation jointOut;
  EvaluateTracks(clip, nullptr, "n", 0.5f, j, jointOut, true);
  EXPECT_EQ(j.Rotation.z, 0.3f);
  EXPECT_EQ(j.JointOrient.z, 1.5f);
  BuildLocalMatrix(j, jointOut, true);
  EXPECT_EQ(jointOut.LocalMatrix,
            MakeJointMatrix(j.Position, j.Rotation, j.JointOrient, j.RotOrient, j.Scale));

  // Tracks without keys, and names that match no track, leave the node as the caller set it.
  TNodeTransform still = SampleTransform();
  TNodeAnimation none;
  none.LocalMatrix = MakeTransformMatrix({7, 7, 7}, {}, {1, 1, 1});
  const TMatrix before = none.LocalMatrix;
  EvaluateTracks(Clip("c", 1, {Track("n", MakeKeyType(kkPos, 0), {})}), nullptr, "n", 0, still,
                 none, false);
  EvaluateTracks(clip, nullptr, "N", 0, still, none, false);
  BuildLocalMatrix(still, none, false);
  EXPECT_FALSE(none.Animated);
  EXPECT_EQ(none.LocalMatrix, before);
}

TEST(Interpolation, ChildTracksStepAndStayDefined) {
  auto childAt = [](const TAnimClip& clip, float t, const TAnimClip* base = nullptr) {
    TNodeTransform tr;
    TNodeAnimation out;
    out.ChildIndex = -7;
    EvaluateTracks(clip, base, "cs", t, tr, out, false);
    return out.ChildIndex;
  };
  const TAnimClip clip = Clip("c", 1, {Track("cs", kkChildsEdited, {K(0, 0), K(1, 3)})});
  const TAnimClip base = Clip("Base", 1, {Track("cs", kkChildsEdited, {K(0, 5)})});
  EXPECT_EQ(childAt(clip, 0.25f), 0);
  EXPECT_EQ(childAt(clip, 0.5f), 0);
  EXPECT_EQ(childAt(clip, 0.51f), 3);
  EXPECT_EQ(childAt(clip, 0.51f, &base), 3);  // the base clip is not added to a child choice
  EXPECT_EQ(childAt(Clip("c", 1, {Track("cs", kkChilds, {K(0, 2.9f)})}), 0), 2);
  EXPECT_EQ(childAt(Clip("c", 1, {Track("cs", kkChilds, {K(0, -2.9f)})}), 0), -2);
  EXPECT_EQ(childAt(Clip("c", 1, {Track("cs", kkChilds, {K(0, kNaN)})}), 0), -7);
  EXPECT_EQ(childAt(Clip("c", 1, {Track("cs", kkChilds, {K(0, 1e20f)})}), 0),
            std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(childAt(Clip("c", 1, {Track("cs", kkChilds, {K(0, -1e20f)})}), 0),
            std::numeric_limits<std::int32_t>::min());
}

TEST(Interpolation, BaseClipIsAddedToEveryOtherClip) {
  const TAnimClip base = Clip(
      "Base", 1,
      {
          Track("n", MakeKeyType(kkPos, 0), {}),  // the first matching track counts, even empty
          Track("n", MakeKeyType(kkPos, 0), {K(0, 100)}),
          Track("n", MakeKeyType(kkPos, 1), {K(0, 5), K(1, 50)}),
          Track("n", MakeKeyType(kkRescale, 0), {K(0, 3)}),
      });
  const TAnimClip clip = Clip("walk", 1,
                              {
                                  Track("n", MakeKeyType(kkPos, 0), {K(0, 2)}),
                                  Track("n", MakeKeyType(kkPos, 1), {K(0, 2)}),
                                  Track("n", MakeKeyType(kkRescale, 0), {K(0, 1)}),
                              });
  TNodeTransform t = SampleTransform();
  TNodeAnimation out;
  EvaluateTracks(clip, &base, "n", 0.75f, t, out, false);
  EXPECT_EQ(t.Position.x, 2);  // the empty base track ends the search
  EXPECT_EQ(t.Position.y, 7);  // the base's first key, whatever the time
  EXPECT_EQ(t.Scale.x, 2);     // rescale: the mean
  // The base clip is not added to itself.
  TNodeTransform b = SampleTransform();
  EvaluateTracks(base, &base, "n", 0, b, out, false);
  EXPECT_NEAR(b.Position.y, 5, 1e-3f);
}

TEST(Interpolation, EvaluateNodeTakesTheFrameTimeAndTheBaseClip) {
  TAnimationState animation;
  TAnimClip base = Clip("Base", 1, {Track("n", MakeKeyType(kkPos, 0), {K(0, 100)})});
  const TAnimClip clip = Clip("walk", 1, {Track("n", MakeKeyType(kkPos, 0), {K(0, 0), K(1, 10)})});
  animation.SetBaseClip(&base);
  animation.Clock.Elapsed = 0;
  std::optional<float> slider = 0.5f;
  animation.Slider = [&slider] { return slider; };

  // The editor's slider is the frame's time, and the clock holds it.
  TNodeTransform t = SampleTransform();
  TNodeAnimation out;
  EvaluateNode(&clip, animation.BaseClip(), animation.FrameTime(), "n", t, out, false);
  EXPECT_EQ(animation.Clock.Elapsed, 0.5f);
  EXPECT_NEAR(t.Position.x, 105, 1e-4f);
  EXPECT_EQ(out.LocalMatrix[12], t.Position.x);

  // Without the slider the clock's time counts; an empty name does nothing.
  slider.reset();
  TNodeTransform u = SampleTransform();
  TNodeAnimation still;
  animation.Clock.Elapsed = 2;
  EvaluateNode(&clip, animation.BaseClip(), animation.FrameTime(), "", u, still, false);
  EXPECT_EQ(animation.Clock.Elapsed, 2);
  EXPECT_FALSE(still.Animated);
  EvaluateNode(&clip, animation.BaseClip(), animation.FrameTime(), "n", u, still, false);
  EXPECT_EQ(u.Position.x, 110);
}

}  // namespace
}  // namespace dravik
