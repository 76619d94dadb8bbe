// The small vector and matrix operations of the scene nodes. Matrices are 16 floats in GL column
// order (element [column * 4 + row], translation in elements 12 to 14), exactly as the view loads
// them; everything here is computed directly, so no GL context is needed.
#pragma once

#include <array>
#include <numbers>
#include <optional>
#include <span>

namespace dravik {

struct TVec3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const TVec3&, const TVec3&) = default;
};

using TMatrix = std::array<float, 16>;

inline constexpr TMatrix IdentityMatrix() {
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

TVec3 AddVec(const TVec3& a, const TVec3& b);
TVec3 ScaleVec(const TVec3& v, float s);

// The product of two 16-float arrays taken as row-major 4x4 arrays: out[i][j] = the sum over k
// of A[i][k] B[k][j]. For GL column-order matrices this is the GL product B . A.
TMatrix MulMatrix(const TMatrix& a, const TMatrix& b);
// The GL product A . B (what multiplying the current GL matrix A by B leaves).
inline TMatrix GLProduct(const TMatrix& a, const TMatrix& b) { return MulMatrix(b, a); }

// M applied to (x, y, z, 1) in GL convention; w is ignored, nothing is divided.
TVec3 TransformPoint(const TMatrix& m, float x, float y, float z);
inline TVec3 TransformPoint(const TMatrix& m, const TVec3& p) {
  return TransformPoint(m, p.x, p.y, p.z);
}

// translate(position) . rotate z . rotate y . rotate x . scale(scale); angles in radians.
TMatrix MakeTransformMatrix(const TVec3& position, const TVec3& rotation, const TVec3& scale);
// translate(position) . R(rotation1) . R(rotation2) . R(rotation3) . scale(scale), where each
// R(a) = rotate z by a.z . rotate y by a.y . rotate x by a.x; angles in radians. Joints pass their
// Position, Rotation, JointOrient, RotOrient and Scale in this order.
TMatrix MakeJointMatrix(const TVec3& position, const TVec3& rotation1, const TVec3& rotation2,
                        const TVec3& rotation3, const TVec3& scale);

// A stored 4x3 matrix (four rows of three) widened to GL: each row becomes the first three elements
// of one column, whose fourth element is 0, 0, 0 and 1 for the four columns.
TMatrix WidenMatrix43(std::span<const float, 12> m43);

// ---- Double precision, for the camera, projection and picking of the 3D view --------------------
// The same GL column order as TMatrix. The view composes its camera and unprojects mouse points in
// double, as the GL utility functions it stands in for do.
struct TVec3D {
  double x = 0, y = 0, z = 0;
  friend bool operator==(const TVec3D&, const TVec3D&) = default;
};
inline TVec3D operator+(const TVec3D& a, const TVec3D& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline TVec3D operator-(const TVec3D& a, const TVec3D& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline TVec3D operator*(double s, const TVec3D& v) { return {s * v.x, s * v.y, s * v.z}; }
inline double Dot(const TVec3D& a, const TVec3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline TVec3D Cross(const TVec3D& a, const TVec3D& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const TVec3D& v);
bool IsFinite(const TVec3D& v);

using TMatrixD = std::array<double, 16>;
using TVec4D = std::array<double, 4>;

inline constexpr TMatrixD IdentityMatrixD() {
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}
// The GL product A . B (what multiplying the current GL matrix A by B leaves).
TMatrixD GLProductD(const TMatrixD& a, const TMatrixD& b);
TMatrixD TranslationMatrixD(double x, double y, double z);
TMatrixD ScalingMatrixD(double x, double y, double z);
// A right-handed turn about an axis through the origin, as glRotate but in radians: the axis is
// normalised, an axis of length 0 turns nothing, and an axis along x, y or z keeps its ones and
// zeros exact.
TMatrixD RotationMatrixD(double radians, double x, double y, double z);
// M applied to a column vector.
TVec4D TransformD(const TMatrixD& m, const TVec4D& v);
// The inverse; empty when the matrix is singular or the result is not finite.
std::optional<TMatrixD> InvertMatrixD(const TMatrixD& m);
TMatrixD ToMatrixD(const TMatrix& m);
TMatrix ToMatrix(const TMatrixD& m);

inline constexpr double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Grows a box by a point: per axis, a point above the maximum becomes the maximum and a point below
// the minimum becomes the minimum (independently, so an inverted box grows to the point itself).
void GrowBox(TVec3& boxMin, TVec3& boxMax, const TVec3& p);
// The same for every point in turn.
void GrowBox(TVec3& boxMin, TVec3& boxMax, std::span<const TVec3> points);

}  // namespace dravik
