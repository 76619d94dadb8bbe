#include "scene/SceneMath.h"

#include <cmath>

namespace dravik {

namespace {

// The builders compose in double and round once at the end; the GL matrix stack they stand in for
// fixes only the resulting matrices.
using DMatrix = std::array<double, 16>;

DMatrix DIdentity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// Current . m, as glMultMatrix leaves the current matrix.
void Multiply(DMatrix& current, const DMatrix& m) {
  DMatrix out{};
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += current[k * 4 + row] * m[col * 4 + k];
      out[col * 4 + row] = sum;
    }
  current = out;
}

void Translate(DMatrix& current, const TVec3& t) {
  DMatrix m = DIdentity();
  m[12] = t.x;
  m[13] = t.y;
  m[14] = t.z;
  Multiply(current, m);
}

void Scale(DMatrix& current, const TVec3& s) {
  DMatrix m = DIdentity();
  m[0] = s.x;
  m[5] = s.y;
  m[10] = s.z;
  Multiply(current, m);
}

// Right-handed rotation about one axis (0 = x, 1 = y, 2 = z), as glRotate about a unit axis.
void Rotate(DMatrix& current, double radians, int axis) {
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  DMatrix m = DIdentity();
  const int i = (axis + 1) % 3;  // the two axes that turn, in cyclic order
  const int j = (axis + 2) % 3;
  m[i * 4 + i] = c;
  m[i * 4 + j] = s;
  m[j * 4 + i] = -s;
  m[j * 4 + j] = c;
  Multiply(current, m);
}

void RotateZYX(DMatrix& current, const TVec3& a) {
  Rotate(current, a.z, 2);
  Rotate(current, a.y, 1);
  Rotate(current, a.x, 0);
}

TMatrix ToFloat(const DMatrix& m) {
  TMatrix out{};
  for (int i = 0; i < 16; ++i) out[i] = static_cast<float>(m[i]);
  return out;
}

}  // namespace

TVec3 AddVec(const TVec3& a, const TVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

TVec3 ScaleVec(const TVec3& v, float s) { return {s * v.x, s * v.y, s * v.z}; }

TMatrix MulMatrix(const TMatrix& a, const TMatrix& b) {
  TMatrix out{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[i * 4 + k] * b[k * 4 + j];
      out[i * 4 + j] = sum;
    }
  return out;
}

TVec3 TransformPoint(const TMatrix& m, float x, float y, float z) {
  return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
          m[2] * x + m[6] * y + m[10] * z + m[14]};
}

TMatrix MakeTransformMatrix(const TVec3& position, const TVec3& rotation, const TVec3& scale) {
  DMatrix m = DIdentity();
  Translate(m, position);
  RotateZYX(m, rotation);
  Scale(m, scale);
  return ToFloat(m);
}

TMatrix MakeJointMatrix(const TVec3& position, const TVec3& rotation1, const TVec3& rotation2,
                        const TVec3& rotation3, const TVec3& scale) {
  DMatrix m = DIdentity();
  Translate(m, position);
  RotateZYX(m, rotation1);
  RotateZYX(m, rotation2);
  RotateZYX(m, rotation3);
  Scale(m, scale);
  return ToFloat(m);
}

TMatrix WidenMatrix43(std::span<const float, 12> m43) {
  TMatrix out{};
  for (int row = 0; row < 4; ++row)
    for (int k = 0; k < 3; ++k) out[row * 4 + k] = m43[row * 3 + k];
  out[15] = 1;
  return out;
}

void GrowBox(TVec3& boxMin, TVec3& boxMax, const TVec3& p) {
  if (p.x > boxMax.x) boxMax.x = p.x;
  if (p.x < boxMin.x) boxMin.x = p.x;
  if (p.y > boxMax.y) boxMax.y = p.y;
  if (p.y < boxMin.y) boxMin.y = p.y;
  if (p.z > boxMax.z) boxMax.z = p.z;
  if (p.z < boxMin.z) boxMin.z = p.z;
}

}  // namespace dravik
