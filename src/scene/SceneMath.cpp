/*
 * Vector and 4x4 matrix arithmetic in OpenGL's column-major layout, with the translation in
 * elements 12 to 14. Float matrices are built by composing double matrices through GLProductD,
 * which post-multiplies the way the fixed-function matrix stack does, and then rounding once with
 * ToMatrix. Translate, Scale and RotateZYX wrap that product for the transform builders. Inversion
 * and vector transforms work in double on the same layout, and GrowBox widens a bounding box point
 * by point.
 */
#include "scene/SceneMath.h"

#include <cmath>
#include <utility>

namespace dravik {

namespace {

// The builders compose in double and round once at the end; the GL matrix stack they stand in for
// fixes only the resulting matrices.
void Translate(TMatrixD& current, const TVec3& t) {
  // Post-multiplies like glTranslate, so each later builder step acts on the vertex before this
  // one does.
  current = GLProductD(current, TranslationMatrixD(t.x, t.y, t.z));
}

void Scale(TMatrixD& current, const TVec3& s) {
  current = GLProductD(current, ScalingMatrixD(s.x, s.y, s.z));
}

// Z, then Y, then X are post-multiplied, so a vertex turns about x first, then y, then z.
void RotateZYX(TMatrixD& current, const TVec3& a) {
  current = GLProductD(current, RotationMatrixD(a.z, 0, 0, 1));
  current = GLProductD(current, RotationMatrixD(a.y, 0, 1, 0));
  current = GLProductD(current, RotationMatrixD(a.x, 1, 0, 0));
}

}  // namespace

TVec3 AddVec(const TVec3& a, const TVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

TVec3 ScaleVec(const TVec3& v, float s) { return {s * v.x, s * v.y, s * v.z}; }

// Read as column-major GL matrices, element i*4+j is column i, row j, so the result is b times a:
// a point goes through a first, then through b.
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
  // Uses only the top three rows and ignores w, so the result is correct only for affine matrices.
  return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
          m[2] * x + m[6] * y + m[10] * z + m[14]};
}

// T * R * S: a vertex is scaled, then rotated, then moved.
TMatrix MakeTransformMatrix(const TVec3& position, const TVec3& rotation, const TVec3& scale) {
  TMatrixD m = IdentityMatrixD();
  Translate(m, position);
  RotateZYX(m, rotation);
  Scale(m, scale);
  return ToMatrix(m);
}

// rotation3 acts on a vertex first, then rotation2, then rotation1.
TMatrix MakeJointMatrix(const TVec3& position, const TVec3& rotation1, const TVec3& rotation2,
                        const TVec3& rotation3, const TVec3& scale) {
  TMatrixD m = IdentityMatrixD();
  Translate(m, position);
  RotateZYX(m, rotation1);
  RotateZYX(m, rotation2);
  RotateZYX(m, rotation3);
  Scale(m, scale);
  return ToMatrix(m);
}

TMatrix WidenMatrix43(std::span<const float, 12> m43) {
  TMatrix out{};
  for (int row = 0; row < 4; ++row)
    for (int k = 0; k < 3; ++k) out[row * 4 + k] = m43[row * 3 + k];
  out[15] = 1;
  return out;
}

void GrowBox(TVec3& boxMin, TVec3& boxMax, const TVec3& p) {
  // Each axis is checked on its own; a NaN coordinate fails both comparisons and never changes the
  // box.
  if (p.x > boxMax.x) boxMax.x = p.x;
  if (p.x < boxMin.x) boxMin.x = p.x;
  if (p.y > boxMax.y) boxMax.y = p.y;
  if (p.y < boxMin.y) boxMin.y = p.y;
  if (p.z > boxMax.z) boxMax.z = p.z;
  if (p.z < boxMin.z) boxMin.z = p.z;
}

void GrowBox(TVec3& boxMin, TVec3& boxMax, std::span<const TVec3> points) {
  // The box in locals: the compiler need not assume a point aliases it.
  TVec3 lo = boxMin, hi = boxMax;
  // An empty span leaves the box unchanged.
  for (const TVec3& p : points) GrowBox(lo, hi, p);
  boxMin = lo;
  boxMax = hi;
}

double Length(const TVec3D& v) { return std::sqrt(Dot(v, v)); }

bool IsFinite(const TVec3D& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// In column-major storage, out(row, col) is the sum over k of a(row, k) * b(k, col), the same
// product glMultMatrix forms with the current matrix a.
TMatrixD GLProductD(const TMatrixD& a, const TMatrixD& b) {
  TMatrixD out{};
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[col * 4 + k];
      out[col * 4 + row] = sum;
    }
  return out;
}

TMatrixD TranslationMatrixD(double x, double y, double z) {
  TMatrixD m = IdentityMatrixD();
  m[12] = x;
  m[13] = y;
  m[14] = z;
  return m;
}

TMatrixD ScalingMatrixD(double x, double y, double z) {
  TMatrixD m = IdentityMatrixD();
  m[0] = x;
  m[5] = y;
  m[10] = z;
  return m;
}

TMatrixD RotationMatrixD(double radians, double x, double y, double z) {
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  TMatrixD m = IdentityMatrixD();
  // A coordinate axis: only the two axes that turn change, in cyclic order.
  const int axis = (y == 0 && z == 0 && x > 0)   ? 0
                   : (x == 0 && z == 0 && y > 0) ? 1
                   : (x == 0 && y == 0 && z > 0) ? 2
                                                 : -1;
  // For a positive coordinate axis, e.g. z, i = 0 and j = 1 give m[0] = c, m[1] = s, m[4] = -s,
  // m[5] = c, and every other entry stays exactly 0 or 1; any positive length along the axis
  // qualifies.
  if (axis >= 0) {
    const int i = (axis + 1) % 3;
    const int j = (axis + 2) % 3;
    m[i * 4 + i] = c;
    m[i * 4 + j] = s;
    m[j * 4 + i] = -s;
    m[j * 4 + j] = c;
    return m;
  }
  const double len = std::sqrt(x * x + y * y + z * z);
  // A zero-length or NaN axis gives the identity.
  if (!(len > 0)) return m;
  x /= len, y /= len, z /= len;
  const double t = 1 - c;
  m[0] = x * x * t + c;
  m[1] = y * x * t + z * s;
  m[2] = x * z * t - y * s;
  m[4] = x * y * t - z * s;
  m[5] = y * y * t + c;
  m[6] = y * z * t + x * s;
  m[8] = x * z * t + y * s;
  m[9] = y * z * t - x * s;
  m[10] = z * z * t + c;
  return m;
}

TVec4D TransformD(const TMatrixD& m, const TVec4D& v) {
  TVec4D out{};
  for (int row = 0; row < 4; ++row)
    out[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
  return out;
}

std::optional<TMatrixD> InvertMatrixD(const TMatrixD& m) {
  // Gauss-Jordan with partial pivoting on [m | identity], rows and columns as in maths.
  double a[4][8] = {};
  for (int row = 0; row < 4; ++row) {
    // Transposes m into working rows, with the identity on the right.
    for (int col = 0; col < 4; ++col) a[row][col] = m[col * 4 + row];
    a[row][4 + row] = 1;
  }
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int row = col + 1; row < 4; ++row)
      if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
    // A zero or non-finite pivot, even after choosing the largest entry left in the column, means
    // no inverse can be formed, so none is returned.
    if (a[pivot][col] == 0 || !std::isfinite(a[pivot][col])) return std::nullopt;
    std::swap(a[pivot], a[col]);
    const double scale = 1 / a[col][col];
    for (double& v : a[col]) v *= scale;
    for (int row = 0; row < 4; ++row) {
      if (row == col || a[row][col] == 0) continue;
      const double factor = a[row][col];
      for (int k = 0; k < 8; ++k) a[row][k] -= factor * a[col][k];
    }
  }
  TMatrixD inverse{};
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      inverse[col * 4 + row] = a[row][4 + col];
      // A non-finite entry from overflow during elimination also gives none instead of an inverse
      // with infinities.
      if (!std::isfinite(inverse[col * 4 + row])) return std::nullopt;
    }
  return inverse;
}

TMatrixD ToMatrixD(const TMatrix& m) {
  TMatrixD out{};
  for (int i = 0; i < 16; ++i) out[i] = m[i];
  return out;
}

TMatrix ToMatrix(const TMatrixD& m) {
  TMatrix out{};
  // Each element is rounded to float on its own.
  for (int i = 0; i < 16; ++i) out[i] = static_cast<float>(m[i]);
  return out;
}

}  // namespace dravik
