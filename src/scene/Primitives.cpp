/*
 * Builds the 3D view's shapes as lists of primitives without touching GL: unit circles and discs,
 * the ground grid, the labelled axes, cubes and pyramids with flat face normals, three marker
 * meshes and the move, rotate and scale manipulator. The marker meshes go through a mesh builder
 * that keeps unrounded double copies of each vertex and normal and turns every triangle to wind
 * counter-clockwise about its normals. Each mesh is built once on first use, then DrawMarkerMesh
 * flattens it into one triangle batch. DrawManipulator composes the simple shapes with colour,
 * highlight, pick id and state flags, and draws only handles in a pick frame.
 */
#include "scene/Primitives.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace dravik {

namespace {

// Full-alpha colours; the half-alpha pair is drawn blended, for the rotate manipulator's view disc
// and the plane fans.
constexpr TRGBA kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};
constexpr TRGBA kYellow{1, 1, 0, 1}, kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr TRGBA kHalfYellow{1, 1, 0, 0.5f}, kHalfGrey{0.5f, 0.5f, 0.5f, 0.5f};
// Indexed by axis 0, 1, 2, so x is red, y green and z blue in both the axes and the manipulator.
constexpr std::array<TRGBA, 3> kAxisColors = {kRed, kGreen, kBlue};
constexpr std::array<const char*, 3> kAxisLetters = {"x", "y", "z"};

// The unit vector along axis 0, 1 or 2; any other number gives the zero vector.
TVec3 Unit(int axis) {
  return {axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f};
}

TVec3 ToVec3(const TVec3D& v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
TVec3D ToVec3D(const TVec3& v) { return {v.x, v.y, v.z}; }

// Scales by the reciprocal of the length, so any non-zero finite vector comes out with length 1.
TVec3D UnitNormal(const TVec3D& v) { return (1 / Length(v)) * v; }

// normalise((b - a) x (c - a))
TVec3 FaceNormal(const TVec3& a, const TVec3& b, const TVec3& c) {
  // Computed in double and rounded once, so the face normal carries a single float rounding.
  const TVec3D da = ToVec3D(a);
  return ToVec3(UnitNormal(Cross(ToVec3D(b) - da, ToVec3D(c) - da)));
}

TPrimitive Batch(TPrimitiveMode mode, std::vector<TVec3> vertices,
                 std::optional<TRGBA> color = {}) {
  TPrimitive p;
  p.Mode = mode;
  p.Vertices = std::move(vertices);
  p.Color = color;
  return p;
}

// A batch of corners sharing the normal of its first three.
TPrimitive FlatFace(TPrimitiveMode mode, std::vector<TVec3> corners) {
  // Needs at least three corners; every corner gets the same normal, so the face is lit flat.
  TPrimitive p = Batch(mode, std::move(corners));
  p.Normals.assign(p.Vertices.size(), FaceNormal(p.Vertices[0], p.Vertices[1], p.Vertices[2]));
  return p;
}

// Builds a marker mesh, turning each triangle counter-clockwise about the outward normal it is
// given, so faces never depend on the order corners are listed in.
class TMeshBuilder {
 public:
  // Keeps the double for orienting triangles and the float for the mesh; numbers are uint8_t, so a
  // mesh stays within 256 vertices and 256 normals.
  std::uint8_t Vertex(const TVec3D& v) {
    vertices_.push_back(v);
    mesh_.Vertices.push_back(ToVec3(v));
    return static_cast<std::uint8_t>(vertices_.size() - 1);
  }
  // Normalised before storing, so mesh normals have unit length whatever length is passed in.
  std::uint8_t Normal(const TVec3D& n) {
    normals_.push_back(UnitNormal(n));
    mesh_.Normals.push_back(ToVec3(normals_.back()));
    return static_cast<std::uint8_t>(normals_.size() - 1);
  }
  const TVec3D& At(std::uint8_t v) const { return vertices_[v]; }

  // A triangle whose corners all take one normal.
  void Triangle(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t n) {
    Triangle(a, b, c, n, n, n);
  }
  void Triangle(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t na, std::uint8_t nb,
                std::uint8_t nc) {
    // The summed corner normals mark the outward side; for a smooth triangle the three differ, but
    // their sum still points out.
    const TVec3D normal = normals_[na] + normals_[nb] + normals_[nc];
    // When the winding's cross product points against that side, swapping b and c together with
    // their normals makes the corners counter-clockwise seen from outside.
    if (Dot(Cross(At(b) - At(a), At(c) - At(a)), normal) < 0) {
      std::swap(b, c);
      std::swap(nb, nc);
    }
    mesh_.Triangles.push_back({{a, b, c}, {na, nb, nc}});
  }
  TMarkerMesh Take() { return std::move(mesh_); }

 private:
  TMarkerMesh mesh_;
  // Orientation is tested on these unrounded values rather than the float copies in mesh_.
  std::vector<TVec3D> vertices_, normals_;  // the exact values, for orienting the triangles
};

// Corner j sits at 90 + 36j degrees, radius 50 when j is even and 30 when odd, so corner 0 is the
// top tip and corner 1 the inner corner to its left.
TMarkerMesh BuildStar() {
  TMeshBuilder b;
  constexpr int kCorners = 10;  // outer and inner points in turn, counter-clockwise from the top
  constexpr double kCentreY = 150, kOuter = 50, kInner = 30, kHalfDepth = 10;
  std::array<TVec3D, kCorners> outline;
  for (int j = 0; j < kCorners; ++j) {
    const double r = j % 2 == 0 ? kOuter : kInner;
    const double a = Radians(90 + 36.0 * j);
    outline[j] = {r * std::cos(a), kCentreY + r * std::sin(a), 0};
  }
  // The top point exactly straight up.
  outline[0] = {0, kCentreY + kOuter, 0};
  // Vertex numbers of the outline's copies at z = +10 (front) and z = -10 (back).
  std::array<std::uint8_t, kCorners> front{}, back{};
  for (int j = 0; j < kCorners; ++j) front[j] = b.Vertex(outline[j] + TVec3D{0, 0, kHalfDepth});
  for (int j = 0; j < kCorners; ++j) back[j] = b.Vertex(outline[j] - TVec3D{0, 0, kHalfDepth});
  const std::uint8_t nFront = b.Normal({0, 0, 1});
  const std::uint8_t nBack = b.Normal({0, 0, -1});
  // Each face: the five tips, then the inner pentagon as a fan from its first corner.
  for (const auto& [cap, n] : {std::pair{front, nFront}, std::pair{back, nBack}}) {
    // Tip k is inner, outer, inner corner, e.g. corners 9, 0, 1 for k = 0; the builder flips the
    // back cap's triangles so they face -z.
    for (int k = 0; k < 5; ++k)
      b.Triangle(cap[(2 * k + kCorners - 1) % kCorners], cap[2 * k], cap[2 * k + 1], n);
    // The inner pentagon (odd corners 1, 3, 5, 7, 9) as triangles (1,3,5), (1,5,7), (1,7,9): five
    // tips plus three fan triangles per cap, 16 for both caps.
    for (int k = 1; k <= 3; ++k) b.Triangle(cap[1], cap[2 * k + 1], cap[2 * k + 3], n);
  }
  // Each outline edge becomes a side quad of two triangles, 20 more, 36 in all.
  for (int j = 0; j < kCorners; ++j) {
    const int next = (j + 1) % kCorners;
    const TVec3D edge = outline[next] - outline[j];
    // (y, -x) turns a counter-clockwise edge a quarter turn clockwise, so it points out of the
    // star; Normal scales it to unit length.
    const std::uint8_t n = b.Normal({edge.y, -edge.x, 0});  // the outline runs counter-clockwise
    b.Triangle(front[j], back[j], back[next], n);
    b.Triangle(front[j], back[next], front[next], n);
  }
  return b.Take();
}

TMarkerMesh BuildLampHead() {
  TMeshBuilder b;
  const TVec3D centre{0, 70, 0};
  constexpr double kRadius = 40;
  // A point of the sphere by latitude and azimuth (from +x toward +z), with its smooth normal.
  auto point = [&](double latitude, double azimuth) {
    const TVec3D dir{std::cos(Radians(latitude)) * std::cos(Radians(azimuth)),
                     std::sin(Radians(latitude)),
                     std::cos(Radians(latitude)) * std::sin(Radians(azimuth))};
    const std::uint8_t v = b.Vertex(centre + kRadius * dir);
    const std::uint8_t n = b.Normal(dir);
    return std::pair{v, n};
  };
  const auto top = point(90, 0), bottom = point(-90, 0);
  std::array<std::pair<std::uint8_t, std::uint8_t>, 8> equator;
  for (int k = 0; k < 8; ++k) equator[k] = point(0, 45.0 * k);
  // The latitude ±45 points sit above and below the even equator points, where the octahedron's
  // pole edges are split; since they lie on the sphere, the split faces bulge outward.
  std::array<std::pair<std::uint8_t, std::uint8_t>, 4> upper, lower;
  for (int k = 0; k < 4; ++k) upper[k] = point(45, 90.0 * k);
  for (int k = 0; k < 4; ++k) lower[k] = point(-45, 90.0 * k);
  auto tri = [&](auto p, auto q, auto r) {
    b.Triangle(p.first, q.first, r.first, p.second, q.second, r.second);
  };
  // Each octahedron face (a pole and a quarter of the equator) split at its edges' midpoints.
  for (int q = 0; q < 4; ++q) {
    // Quarter q runs from azimuth 90q to 90(q+1): ea and eb are octahedron corners, and em splits
    // the equator edge between them.
    const auto ea = equator[2 * q], em = equator[2 * q + 1], eb = equator[(2 * q + 2) % 8];
    for (const auto& [pole, ring] : {std::pair{top, upper}, std::pair{bottom, lower}}) {
      const auto ra = ring[q], rb = ring[(q + 1) % 4];
      // Four triangles per face, cut at the pole side, the two equator corners and the middle: 4
      // quarters times 2 poles times 4 gives 32.
      tri(pole, ra, rb);
      tri(ra, ea, em);
      tri(rb, em, eb);
      tri(ra, em, rb);
    }
  }
  return b.Take();
}

TMarkerMesh BuildLampPost() {
  TMeshBuilder b;
  constexpr double kRadius = 30, kTop = 40, kBottom = -100;
  std::array<std::uint8_t, 8> top{}, bottom{};
  // Corner k lies at 45k degrees, so corner 0 is on +x; the bottom ring copies each top corner's x
  // and z, which keeps the sides exactly vertical.
  for (int k = 0; k < 8; ++k)
    top[k] = b.Vertex(
        {kRadius * std::cos(Radians(45.0 * k)), kTop, kRadius * std::sin(Radians(45.0 * k))});
  for (int k = 0; k < 8; ++k) bottom[k] = b.Vertex({b.At(top[k]).x, kBottom, b.At(top[k]).z});
  const std::uint8_t topCentre = b.Vertex({0, kTop, 0});
  const std::uint8_t bottomCentre = b.Vertex({0, kBottom, 0});
  const std::uint8_t up = b.Normal({0, 1, 0});
  const std::uint8_t down = b.Normal({0, -1, 0});
  // Per side, one top and one bottom cap triangle from the centres and a side quad of two
  // triangles: 4 per side, 32 in all.
  for (int k = 0; k < 8; ++k) {
    const int next = (k + 1) % 8;
    b.Triangle(topCentre, top[k], top[next], up);
    b.Triangle(bottomCentre, bottom[k], bottom[next], down);
    // The normal at 45k + 22.5 degrees lies halfway between corners k and k+1, so it is square to
    // that flat side.
    const std::uint8_t side =
        b.Normal({std::cos(Radians(45.0 * k + 22.5)), 0, std::sin(Radians(45.0 * k + 22.5))});
    b.Triangle(top[k], bottom[k], bottom[next], side);
    b.Triangle(top[k], bottom[next], top[next], side);
  }
  return b.Take();
}

}  // namespace

// ---- Simple shapes ------------------------------------------------------------------------------
TPrimitive DrawCircle(int n) {
  TPrimitive p = Batch(TPrimitiveMode::LineLoop, {});
  // The n >= 1 test keeps i % n from dividing by zero; for n below 1 the loop never runs and the
  // batch stays empty.
  for (int i = 0; n >= 1 && i <= n; ++i) {
    // i % n makes the last point exactly equal to the first instead of the rounded cos and sin of
    // 2 pi: n = 4 gives 0, 90, 180, 270, 0 degrees.
    const double a = 2 * std::numbers::pi * (i % n) / n;  // the last point is the first again
    p.Vertices.push_back({static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0});
  }
  return p;
}

TPrimitive DrawDisc(int n) {
  TPrimitive p = DrawCircle(n);
  p.Mode = TPrimitiveMode::TriangleFan;
  // The centre goes first as the fan's hub; an empty circle stays empty, so no lone hub is
  // emitted.
  if (!p.Vertices.empty()) p.Vertices.insert(p.Vertices.begin(), TVec3{});
  return p;
}

TPrimitive DrawText3D(const std::string& text, const TVec3& at) {
  TPrimitive p = Batch(TPrimitiveMode::Text, {at});
  // substr keeps at most one character, so an empty text gives an empty string.
  p.Text = text.substr(0, 1);
  return p;
}

TPrimitive DrawGrid(int n) {
  TPrimitive p = Batch(TPrimitiveMode::Lines, {});
  // For n = 2, extent 10 and i from -2 to 2 give five lines each way, 20 vertices; a negative n
  // skips the loop and leaves the batch empty.
  const float extent = 5.0f * static_cast<float>(n);
  for (int i = -n; i <= n; ++i) {
    const float at = 5.0f * static_cast<float>(i);
    // Adds one line along x at z = at, then one along z at x = at.
    p.Vertices.insert(p.Vertices.end(), {{-extent, 0, at}, {extent, 0, at}});
    p.Vertices.insert(p.Vertices.end(), {{at, 0, -extent}, {at, 0, extent}});
  }
  return p;
}

TPrimitives DrawAxes() {
  TPrimitives out;
  // Each axis adds its line and then its letter, so the six batches alternate line, letter.
  for (int a = 0; a < 3; ++a) {
    TPrimitive line = Batch(TPrimitiveMode::Lines, {{}, Unit(a)}, kAxisColors[a]);
    line.Unlit = true;
    out.push_back(std::move(line));
    TPrimitive letter = DrawText3D(kAxisLetters[a], ScaleVec(Unit(a), 1.2f));
    letter.Color = kAxisColors[a];
    letter.Unlit = true;
    out.push_back(std::move(letter));
  }
  return out;
}

// ---- Markers ------------------------------------------------------------------------------------
const TMarkerMesh& StarMesh() {
  // Built on the first call and kept for the program's life; C++ runs this initialisation once,
  // even with concurrent first callers.
  static const TMarkerMesh mesh = BuildStar();
  return mesh;
}

const TMarkerMesh& LampHeadMesh() {
  static const TMarkerMesh mesh = BuildLampHead();
  return mesh;
}

const TMarkerMesh& LampPostMesh() {
  static const TMarkerMesh mesh = BuildLampPost();
  return mesh;
}

// Expands the indexed mesh into three vertices and three normals per triangle, in triangle order
// (108 of each for the star's 36 triangles); no colour is set.
TPrimitive DrawMarkerMesh(const TMarkerMesh& mesh) {
  TPrimitive p = Batch(TPrimitiveMode::Triangles, {});
  for (const TMarkerTriangle& t : mesh.Triangles)
    for (int corner = 0; corner < 3; ++corner) {
      p.Normals.push_back(mesh.Normals[t.N[corner]]);
      p.Vertices.push_back(mesh.Vertices[t.V[corner]]);
    }
  return p;
}

TPrimitives DrawCube(TPrimitiveMode mode, float s) {
  // Faces name corners by their place in v, counting from 1; each face's first three corners run
  // counter-clockwise from outside when s is positive, so FlatFace's normal points out.
  const std::array<TVec3, 9> v = {TVec3{},     {-s, -s, -s}, {-s, -s, s}, {-s, s, s}, {-s, s, -s},
                                  {s, -s, -s}, {s, s, s},    {s, s, -s},  {s, -s, s}};
  static constexpr std::array<std::array<int, 4>, 6> kFaces = {
      {{1, 2, 3, 4}, {4, 3, 6, 7}, {5, 8, 2, 1}, {8, 6, 3, 2}, {7, 5, 1, 4}, {7, 6, 8, 5}}};
  TPrimitives out;
  for (const auto& f : kFaces) out.push_back(FlatFace(mode, {v[f[0]], v[f[1]], v[f[2]], v[f[3]]}));
  return out;
}

TPrimitives DrawPyramid(TPrimitiveMode mode, float s) {
  const TVec3 apex{0, s, 0}, v1{-s, -s, -s}, v2{-s, -s, s}, v5{s, -s, -s}, v8{s, -s, s};
  // The four sides are triangles whatever the mode; only the base takes the mode, and its corners
  // are listed so its normal points down (-y) when s is positive.
  return {FlatFace(TPrimitiveMode::Triangles, {v1, v2, apex}),
          FlatFace(TPrimitiveMode::Triangles, {apex, v5, v1}),
          FlatFace(TPrimitiveMode::Triangles, {apex, v8, v5}),
          FlatFace(TPrimitiveMode::Triangles, {v8, apex, v2}), FlatFace(mode, {v5, v8, v2, v1})};
}

// ---- The manipulator ----------------------------------------------------------------------------
namespace {

// The two plane handles of each axis: X has XY and XZ, Y has XY and YZ, Z has YZ and XZ.
constexpr std::array<std::array<int, 2>, 3> kAxisPlanes = {
    {{AxisXY, AxisXZ}, {AxisXY, AxisYZ}, {AxisYZ, AxisXZ}}};

// Whether the highlighted axis code takes in the axis.
bool HighlightTakesIn(int axisCode, int axis) {
  // A plane code takes in both axes it lies on, e.g. AxisXY highlights X and Y; AxisAll highlights
  // every axis.
  if (axisCode == axis || axisCode == AxisAll) return true;
  return std::ranges::find(kAxisPlanes[axis], axisCode) != kAxisPlanes[axis].end();
}

// The corner of a plane handle: 0.4 on both of the plane's axes.
TVec3 PlaneCorner(int plane) {
  switch (plane) {
    case AxisXY: return {0.4f, 0.4f, 0};
    case AxisYZ: return {0, 0.4f, 0.4f};
    // Any code other than AxisXY and AxisYZ, AxisXZ included, gives the XZ corner.
    default: return {0.4f, 0, 0.4f};
  }
}

// The turn that makes the unit disc (facing +z) face along the clip plane's normal.
TMatrix DiscTurn(const std::array<double, 4>& plane) {
  const double a = plane[0], b = plane[1], c = plane[2];
  // The disc's +z normal is turned onto (a, b, c) / length about the axis (b, -a, 0), which is
  // square to both; a negative angle about that axis carries +z toward (a, b).
  const double length = std::sqrt(a * a + b * b + c * c);
  // A zero, NaN or infinite normal leaves the disc unturned.
  if (!(length > 0) || !std::isfinite(length)) return IdentityMatrix();
  // Clamping stops rounding just outside [-1, 1] from making acos return NaN.
  const double angle = -std::acos(std::clamp(c / length, -1.0, 1.0));
  // Along z the axis (b, -a, 0) vanishes: facing +z needs no turn, and any axis in the XY plane
  // turns the disc over to face -z.
  if (a == 0 && b == 0)
    return c > 0 ? IdentityMatrix() : ToMatrix(RotationMatrixD(std::numbers::pi, 1, 0, 0));
  return ToMatrix(RotationMatrixD(angle, b, -a, 0));
}

TPrimitive Fan(std::vector<TVec3> vertices, const TRGBA& color) {
  TPrimitive p = Batch(TPrimitiveMode::TriangleFan, std::move(vertices), color);
  // Culling is off so the fan stays visible from either side as the view turns.
  p.NoCull = true;
  return p;
}

}  // namespace

TPrimitives DrawManipulator(int axisCode, TManipMode mode, bool pick,
                            const std::array<double, 4>& manipClipPlane) {
  TPrimitives out;
  const bool rotate = mode == ManipRotate;
  // Rotate handles run from the centre to 0.4 with letters at 0.5; move and scale handles run from
  // 0.2 to 1.0 with letters at 1.2.
  const float segmentFrom = rotate ? 0.0f : 0.2f;
  const float segmentTo = rotate ? 0.4f : 1.0f;
  const float letterAt = rotate ? 0.5f : 1.2f;
  // Plane handles start at 0.4 on the move manipulator and 0.8 on the scale one; the rotate
  // manipulator draws none.
  const float planeHandleFrom = mode == ManipMove ? 0.4f : 0.8f;
  const float lineWidth = pick ? static_cast<float>(kPickLineWidth) : 1.0f;
  // A handle's batch: in a pick frame the colour of its id, else the given colour.
  auto handle = [&](TPrimitiveMode m, std::vector<TVec3> vertices, int handleAxis,
                    const TRGBA& color) {
    // In a pick frame the given colour is replaced by the handle's pick colour, so a read-back
    // pixel names the handle.
    TPrimitive p =
        Batch(m, std::move(vertices), pick ? PickColor(HandlePickId(handleAxis)) : color);
    if (pick) p.PickId = HandlePickId(handleAxis);
    p.LineWidth = lineWidth;
    return p;
  };

  for (int axis = 0; axis < 3; ++axis) {
    const TVec3 u = Unit(axis);
    const TRGBA axisColor = kAxisColors[axis];
    // Yellow when the highlight takes in this axis, whether directly, through one of its planes or
    // through AxisAll.
    TRGBA color = HighlightTakesIn(axisCode, axis) ? kYellow : axisColor;
    if (rotate) {
      // A rotate circle turns yellow only for its own axis code, never for a plane code or
      // AxisAll.
      TPrimitive circle = handle(TPrimitiveMode::LineLoop, DrawCircle(100).Vertices, axis,
                                 axisCode == axis ? kYellow : axisColor);
      // The circle lies in XY, facing z; a quarter turn about y makes X's circle face x, and a
      // quarter turn about x puts Y's circle in XZ.
      if (axis == AxisX) circle.Transform = ToMatrix(RotationMatrixD(Radians(90), 0, 1, 0));
      if (axis == AxisY) circle.Transform = ToMatrix(RotationMatrixD(Radians(90), 1, 0, 0));
      circle.ClipToManipPlane = true;
      out.push_back(std::move(circle));
      // In a pick frame the rotate manipulator draws its three circles and nothing else.
      if (pick) continue;
      // After the circle, the rotate manipulator keeps the highlighted axis in its own colour and
      // draws the other axes grey.
      color = axisCode == axis ? axisColor : kGrey;
    }
    if (!pick) {
      TPrimitive letter = DrawText3D(kAxisLetters[axis], ScaleVec(u, letterAt));
      letter.Color = color;
      out.push_back(std::move(letter));
    }
    out.push_back(handle(TPrimitiveMode::Lines, {ScaleVec(u, segmentFrom), ScaleVec(u, segmentTo)},
                         axis, color));
    if (!rotate)
      for (int plane : kAxisPlanes[axis]) {
        const TRGBA planeColor = axisCode == plane || axisCode == AxisAll ? kYellow : axisColor;
        out.push_back(handle(TPrimitiveMode::Lines,
                             {ScaleVec(u, planeHandleFrom), PlaneCorner(plane)}, plane,
                             planeColor));
      }
    if (mode == ManipMove && !pick) {
      // The arrowhead: a cone from 0.7 to the tip over six rim points, and its base cap.
      const TVec3 p = Unit((axis + 1) % 3), q = Unit((axis + 2) % 3);
      const TVec3 base = ScaleVec(u, 0.7f);
      std::vector<TVec3> rim;
      for (int j = 0; j <= 6; ++j) {
        // j % 6 makes the seventh rim point exactly the first, which closes both fans.
        const double a = Radians(60.0 * (j % 6));
        rim.push_back(AddVec(base, AddVec(ScaleVec(p, static_cast<float>(0.05 * std::cos(a))),
                                          ScaleVec(q, static_cast<float>(0.05 * std::sin(a))))));
      }
      // Fans from the tip at 1.0 over a rim of radius 0.05 at 0.7.
      std::vector<TVec3> cone{u};
      cone.insert(cone.end(), rim.begin(), rim.end());
      out.push_back(Batch(TPrimitiveMode::TriangleFan, std::move(cone), axisColor));
      std::vector<TVec3> cap{base};
      // The rim is reversed so the cap winds the other way and faces back toward the centre.
      cap.insert(cap.end(), rim.rbegin(), rim.rend());
      // Half the axis colour; arrowheads keep their axis colour whatever is highlighted.
      const TRGBA dark{axisColor.R * 0.5f, axisColor.G * 0.5f, axisColor.B * 0.5f, 1};
      out.push_back(Batch(TPrimitiveMode::TriangleFan, std::move(cap), dark));
    }
  }

  if (pick) {
    if (mode == ManipScale) {
      // Three triangles join the axes' 0.4 points, with the first rim point repeated to close;
      // this handle is picked as AxisAll.
      TPrimitive all =
          handle(TPrimitiveMode::TriangleFan,
                 {{}, {0, 0.4f, 0}, {0.4f, 0, 0}, {0, 0, 0.4f}, {0, 0.4f, 0}}, AxisAll, kYellow);
      all.NoCull = true;
      out.push_back(std::move(all));
    }
    // A pick frame ends here, with no disc, points or fans.
    return out;
  }

  if (rotate) {
    TPrimitive disc = DrawDisc(100);
    disc.Color = kHalfGrey;
    disc.Blend = true;
    disc.Transform = DiscTurn(manipClipPlane);
    out.push_back(std::move(disc));
  }
  if (mode == ManipScale) {
    for (const TRGBA& c : {kRed, kBlue, kGreen}) {
      // Each point is placed at its colour's RGB values, so red sits at the x end, green at the y
      // end and blue at the z end.
      TPrimitive point = Batch(TPrimitiveMode::Points, {{c.R, c.G, c.B}}, c);
      point.Blend = true;
      point.PointSmooth = true;
      point.PointSize = 8;
      out.push_back(std::move(point));
    }
  }
  if (mode == ManipMove) {
    std::vector<TVec3> fan;
    // A 0.4 square in the highlighted plane, fanned from the centre over its other three corners.
    if (axisCode == AxisXY) fan = {{}, {0, 0.4f, 0}, {0.4f, 0.4f, 0}, {0.4f, 0, 0}};
    if (axisCode == AxisYZ) fan = {{}, {0, 0.4f, 0}, {0, 0.4f, 0.4f}, {0, 0, 0.4f}};
    if (axisCode == AxisXZ) fan = {{}, {0.4f, 0, 0}, {0.4f, 0, 0.4f}, {0, 0, 0.4f}};
    // Other codes leave the fan its centre alone, which shows nothing: it is not emitted.
    if (!fan.empty()) {
      out.push_back(Fan(std::move(fan), kHalfYellow));
      out.back().Blend = true;
    }
  }
  if (mode == ManipScale) {
    std::vector<TVec3> fan;
    if (axisCode == AxisXY) fan = {{}, {0, 0.8f, 0}, {0.8f, 0, 0}};
    if (axisCode == AxisYZ) fan = {{}, {0, 0.8f, 0}, {0, 0, 0.8f}};
    if (axisCode == AxisXZ) fan = {{}, {0.8f, 0, 0}, {0, 0, 0.8f}};
    // AxisAll gives the three triangles between axis pairs at 0.8, with the first point repeated
    // to close.
    if (axisCode == AxisAll) fan = {{}, {0, 0.8f, 0}, {0.8f, 0, 0}, {0, 0, 0.8f}, {0, 0.8f, 0}};
    if (!fan.empty()) {
      out.push_back(Fan(std::move(fan), kHalfYellow));
      out.back().Blend = true;
    }
  }
  return out;
}

}  // namespace dravik
