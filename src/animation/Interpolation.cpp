/*
 * Evaluates one node under a clip at a time t. EvaluateTracks walks the clip's tracks for that
 * node and finds the keys around t. It interpolates them with a Bezier curve, or with a half-way
 * step for childs channels. It then adds the base clip's first key and writes the result into one
 * axis of the caller's TNodeTransform or into TexOffset. BuildLocalMatrix rebuilds the local
 * matrix only when some track animated the node.
 */
#include "animation/Interpolation.h"

#include <cmath>
#include <limits>

#include "scene/ZypMeshLib.h"

namespace dravik {

namespace {

// The single-precision pi of the angle arithmetic.
constexpr float kPi = 3.1415927f;

// (1-u)^3 p0 + 3u(1-u)^2 p1 + 3u^2(1-u) p2 + u^3 p3, every step in single precision.
float Bezier(float p0, float p1, float p2, float p3, float u) {
  const float v = 1 - u;
  return v * v * v * p0 + 3 * u * v * v * p1 + 3 * u * u * v * p2 + u * u * u * p3;
}

// The direction angle of (u, v): arctan(v / u), plus pi when u is negative.
float Phi(float u, float v) {
  if (u == 0) {
    // Straight up or down; the zero vector has no direction and counts as pointing along x.
    if (v == 0) return 0;
    return v > 0 ? kPi / 2 : -kPi / 2;
  }
  // The result lies in -pi/2..3pi/2; Phi(-1, 0) is pi.
  float r = std::atan(v / u);
  if (u < 0) r += kPi;
  return r;
}

float* Axis(TVec3& v, std::uint32_t axis) {
  switch (axis) {
    case 0: return &v.x;
    case 1: return &v.y;
    case 2: return &v.z;
    default: return nullptr;
  }
}

// Truncation toward zero that stays defined for every float.
std::int32_t TruncateToInt(float v, std::int32_t unchanged) {
  if (std::isnan(v)) return unchanged;
  // 2^31 is exact as a float; values at or beyond either end saturate rather than overflow in the
  // cast.
  if (v >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

}  // namespace

TKeyPair FindKeyPair(std::span<const TAnimKey> keys, float t) {
  // Before the first key, and on an empty list, the pair is {0, 0}. For keys at 0, 1 and 2: t 1.5
  // gives {1, 2}, while t 2 and later give {2, 2}. Keys sharing a time form no span of their own.
  if (keys.empty() || t < keys[0].Time) return {0, 0};
  for (std::size_t k = 0; k + 1 < keys.size(); ++k)
    if (keys[k].Time <= t && t < keys[k + 1].Time) return {k, k + 1};
  return {keys.size() - 1, keys.size() - 1};
}

float BezierKeyValue(const TAnimKey& key0, const TAnimKey& key1, float t) {
  const float t0 = key0.Time, t1 = key1.Time, v0 = key0.Value, v1 = key1.Value;
  // A pair of one key, before the first or after the last, holds that key's value.
  if (t1 == t0) return v0;
  const float x1 = t0 + std::cos(key0.OutAngle) * (t1 - t0) * key0.OutWeight / 3;
  const float y1 = v0 + std::sin(key0.OutAngle) * (v1 - v0) * key0.OutWeight / 3;
  const float x2 = t1 - std::cos(key1.InAngle) * (t1 - t0) * key1.InWeight / 3;
  const float y2 = v1 - std::sin(key1.InAngle) * (v1 - v0) * key1.InWeight / 3;

  // Each step keeps X(lo) <= t < X(hi), so this closes in on a crossing of t even where the
  // handles make the time curve run backwards for a while.
  float hi = 1, mid = 0.5f, lo = 0;
  // This bisects the curve parameter on 0..1 until the time curve comes within tolerance of t, or
  // the steps run out.
  for (int step = 0; step < kBezierMaxSteps; ++step) {
    const float x = Bezier(t0, x1, x2, t1, mid);
    if (std::fabs(x - t) < kBezierTimeTolerance) break;
    if (x > t) hi = mid;
    else lo = mid;
    mid = (lo + hi) / 2;
  }
  // The value curve is read at the same parameter the time search settled on.
  return Bezier(v0, y1, y2, v1, mid);
}

float StepKeyValue(const TAnimKey& key0, const TAnimKey& key1, float t) {
  if (key1.Time == key0.Time) return key0.Value;
  // Exactly half way still gives key0: with keys at 0 and 2, t 1 gives key0 and t 1.01 gives key1.
  return (t - key0.Time) / (key1.Time - key0.Time) > 0.5f ? key1.Value : key0.Value;
}

// This is the turn between the two directions in degrees; (1, 0) to (0, 1) gives 90.
float AngleDelta(float a, float b, float c, float d) { return (Phi(c, d) - Phi(a, b)) * 180 / kPi; }

const TKeyData* FindBaseTrack(const TAnimClip* base, const TAnimClip* clip,
                              std::string_view nodeName, std::uint32_t keyType) {
  // A clip that is its own base gets nothing added to itself.
  if (!base || base == clip) return nullptr;
  for (const TKeyData& track : base->Tracks)
    if (track.TypeKey.NodeName == nodeName && track.TypeKey.KeyType == keyType) return &track;
  return nullptr;
}

float AddBaseValue(float value, const TKeyData* baseTrack, std::uint32_t keyType) {
  if (!baseTrack || baseTrack->Keys.empty()) return value;
  const float b = baseTrack->Keys.front().Value;
  // Rescale channels average with the base, so 2 with base 4 gives 3. Every other kind adds the
  // base value.
  return KeyKind(keyType) == kkRescale ? (value + b) / 2 : value + b;
}

TNodeTransform TNodeTransform::Of(const TMesh& node) {
  return {node.TransformKind, node.Position, node.Rotation,   node.RotOrient,
          node.JointOrient,   node.Scale,    node.LocalMatrix};
}

void EvaluateTracks(const TAnimClip& clip, const TAnimClip* base, std::string_view nodeName,
                    float t, TNodeTransform& transform, TNodeAnimation& out, bool isJoint) {
  for (const TKeyData& track : clip.Tracks) {
    if (track.TypeKey.NodeName != nodeName || track.Keys.empty()) continue;
    // This is set before the axis check, so even a track with an axis above 2 marks the node as
    // animated.
    out.Animated = true;
    const std::uint32_t keyType = track.TypeKey.KeyType;
    const std::uint16_t kind = KeyKind(keyType);
    const std::uint32_t axis = KeyAxis(keyType);
    if (axis > 2) continue;
    const TKeyPair pair = FindKeyPair(track.Keys, t);
    const TAnimKey& k0 = track.Keys[pair.First];
    const TAnimKey& k1 = track.Keys[pair.Second];
    if (IsChildsKind(kind)) {
      // A NaN value keeps the previous child index.
      out.ChildIndex = TruncateToInt(StepKeyValue(k0, k1, t), out.ChildIndex);
      continue;
    }
    float* target = nullptr;
    switch (kind) {
      case kkPos: target = Axis(transform.Position, axis); break;
      case kkRotation:
        // On a joint, rotation keys drive JointOrient rather than Rotation.
        target = Axis(isJoint ? transform.JointOrient : transform.Rotation, axis);
        break;
      case kkScale:
      case kkRescale: target = Axis(transform.Scale, axis); break;
      case kkTexPos: target = &out.TexOffset[axis]; break;
      default: break;
    }
    if (!target) continue;
    const float v = BezierKeyValue(k0, k1, t);
    *target = AddBaseValue(v, FindBaseTrack(base, &clip, nodeName, keyType), keyType);
  }
}

void BuildLocalMatrix(const TNodeTransform& transform, TNodeAnimation& out, bool isJoint) {
  // A node no track touched keeps out.LocalMatrix as it was.
  if (!out.Animated) return;
  out.LocalMatrix =
      isJoint ? MakeJointMatrix(transform.Position, transform.Rotation, transform.JointOrient,
                                transform.RotOrient, transform.Scale)
              : MakeTransformMatrix(transform.Position, transform.Rotation, transform.Scale);
}

void EvaluateNode(const TAnimClip* clip, const TAnimClip* base, float time,
                  std::string_view nodeName, TNodeTransform& transform, TNodeAnimation& out,
                  bool isJoint) {
  if (nodeName.empty() || !clip) return;
  EvaluateTracks(*clip, base, nodeName, time, transform, out, isJoint);
  BuildLocalMatrix(transform, out, isJoint);
}

}  // namespace dravik
