// Evaluating a clip: which keys bracket a time, the Bezier and step values between them, the base
// clip's offset, and a scene node's animated transform. All arithmetic is single precision, as
// the curves were authored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "animation/AnimKeys.h"
#include "scene/SceneMath.h"

namespace dravik {

class TMesh;

// The two keys a time falls between; equal indices when it lies before the first key or at or
// after the last bracketing pair.
struct TKeyPair {
  std::size_t First = 0;
  std::size_t Second = 0;
  friend bool operator==(const TKeyPair&, const TKeyPair&) = default;
};

// For keys K[0..n-1] (n at least 1): (0, 0) before K[0]; else the first k with
// K[k].Time <= t < K[k+1].Time; else (n-1, n-1). Keys out of time order are searched as they are.
TKeyPair FindKeyPair(std::span<const TAnimKey> keys, float t);

// The deepest the bisection of the Bezier time curve goes; where it stops, the parameter it has
// reached is taken. Single precision stops moving the parameter long before.
inline constexpr int kBezierMaxSteps = 64;
inline constexpr float kBezierTimeTolerance = 0.001f;

// The value of the Bezier segment from key0 to key1 at time t (key0's value when the two times
// are equal). The handles' vertical reach follows the value step, so equal values give a flat
// segment whatever the angles.
float BezierKeyValue(const TAnimKey& key0, const TAnimKey& key1, float t);
// The stepped value: key1's once t is past the middle of the segment, else key0's.
float StepKeyValue(const TAnimKey& key0, const TAnimKey& key1, float t);
// The angle in degrees from the direction (a, b) to (c, d) in the plane. A zero vector points
// along the x axis.
float AngleDelta(float a, float b, float c, float d);

// The track of the base clip whose first key is added to `clip`'s channel: the first track of
// `base` with the same node name and key type, when `base` is set and is not `clip` itself.
const TKeyData* FindBaseTrack(const TAnimClip* base, const TAnimClip* clip,
                              std::string_view nodeName, std::uint32_t keyType);
// A channel value with the base clip's offset added (rescale channels take the mean instead).
float AddBaseValue(float value, const TKeyData* baseTrack, std::uint32_t keyType);

// What the evaluation gives the drawing of one node; the caller fills it first (Animated false,
// LocalMatrix the node's own, TexOffset x and y zero, ChildIndex 0).
struct TNodeAnimation {
  bool Animated = false;
  TMatrix LocalMatrix = IdentityMatrix();
  float TexOffset[3] = {0, 0, 0};
  std::int32_t ChildIndex = 0;
};

// A copy of a node's transform fields, changed by the evaluation in place of the node.
struct TNodeTransform {
  std::uint8_t TransformKind = 0;
  TVec3 Position;
  TVec3 Rotation;
  TVec3 RotOrient;
  TVec3 JointOrient;
  TVec3 Scale{1, 1, 1};
  TMatrix LocalMatrix = IdentityMatrix();

  static TNodeTransform Of(const TMesh& node);
};

// Every track of `clip` for the node, in order, at time t: sets Out.Animated, stores each
// channel's value (with the base clip's offset) into the transform copy, Out.TexOffset or
// Out.ChildIndex. Later tracks of a channel overwrite earlier ones; tracks without keys, and
// tracks whose axis byte is above 2, store nothing. A child index that is not a number stays as
// it was; one beyond the integers is held at their ends.
void EvaluateTracks(const TAnimClip& clip, const TAnimClip* base, std::string_view nodeName,
                    float t, TNodeTransform& transform, TNodeAnimation& out, bool isJoint);
// Out.LocalMatrix from the transform copy, when Out.Animated is set.
void BuildLocalMatrix(const TNodeTransform& transform, TNodeAnimation& out, bool isJoint);

// The node's animation from a clip at a time, the base clip added: EvaluateTracks, then
// BuildLocalMatrix. Nothing happens for an empty name or no clip. The selected node under a
// manipulator drag takes the drag between the two steps (EvaluateSelectedNode, LiveDrag.h).
void EvaluateNode(const TAnimClip* clip, const TAnimClip* base, float time,
                  std::string_view nodeName, TNodeTransform& transform, TNodeAnimation& out,
                  bool isJoint);

}  // namespace dravik
