/*
 * Checks the primitive builders behind overlays, markers and the manipulator. Simple shapes are
 * checked for vertex counts, closure and winding. The closed marker meshes are checked for face
 * counts, counter-clockwise winding, unit outward normals and extents. The manipulator is checked
 * for what its pick frames carry, which circles are clipped, its highlight colours, its arrowhead
 * winding and how its view disc faces the clip plane. D widens float vectors to double for the
 * vector maths, and Faces splits triangle and quad lists into per-face corners.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "scene/Primitives.h"

namespace dravik {
namespace {

// Widens to double so Length, Dot and Cross run at double precision.
TVec3D D(const TVec3& v) { return {v.x, v.y, v.z}; }

constexpr TRGBA kYellow{1, 1, 0, 1};

// ---- Simple shapes ------------------------------------------------------------------------------
TEST(DrawCircle, ClosesTheLoopOnItsFirstPoint) {
  const TPrimitive circle = DrawCircle(100);
  EXPECT_EQ(circle.Mode, TPrimitiveMode::LineLoop);
  // 100 segments give 101 points: the loop's first point repeated at the end.
  ASSERT_EQ(circle.Vertices.size(), 101u);
  EXPECT_EQ(circle.Vertices.back(), circle.Vertices.front());
  EXPECT_EQ(circle.Vertices.front(), (TVec3{1, 0, 0}));
  for (const TVec3& v : circle.Vertices) {
    EXPECT_NEAR(Length(D(v)), 1, 1e-6);
    EXPECT_EQ(v.z, 0);
  }
  // Zero segments yield no points at all rather than a lone repeated start.
  EXPECT_TRUE(DrawCircle(0).Vertices.empty());

  const TPrimitive disc = DrawDisc(100);
  EXPECT_EQ(disc.Mode, TPrimitiveMode::TriangleFan);
  // The fan is the centre followed by the same 101 circle points.
  ASSERT_EQ(disc.Vertices.size(), 102u);
  EXPECT_EQ(disc.Vertices.front(), TVec3{});
  EXPECT_TRUE(
      std::equal(circle.Vertices.begin(), circle.Vertices.end(), disc.Vertices.begin() + 1));
  // Its fan winds counter-clockwise seen from +z, so a turn toward the viewer shows its front.
  EXPECT_GT(Cross(D(disc.Vertices[1]), D(disc.Vertices[2])).z, 0);
}

TEST(DrawGrid, SixtySixLinesFiveApartWithinEighty) {
  const TPrimitive grid = DrawGrid(16);
  EXPECT_EQ(grid.Mode, TPrimitiveMode::Lines);
  EXPECT_FALSE(grid.Color.has_value()) << "drawn in the caller's grey";
  // DrawGrid(16) puts lines at every multiple of 5 from -80 to 80: 33 per direction, 66 lines, 132
  // endpoints.
  ASSERT_EQ(grid.Vertices.size(), 2u * 66);
  std::set<float> alongX, alongZ;  // the constant coordinate of each line
  for (std::size_t i = 0; i < grid.Vertices.size(); i += 2) {
    const TVec3 a = grid.Vertices[i], b = grid.Vertices[i + 1];
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(b.y, 0);
    // A segment with equal z runs along x; otherwise it must keep x fixed and run along z.
    if (a.z == b.z) {
      EXPECT_EQ(std::min(a.x, b.x), -80);
      EXPECT_EQ(std::max(a.x, b.x), 80);
      alongX.insert(a.z);
    } else {
      EXPECT_EQ(a.x, b.x);
      EXPECT_EQ(std::min(a.z, b.z), -80);
      EXPECT_EQ(std::max(a.z, b.z), 80);
      alongZ.insert(a.x);
    }
  }
  std::set<float> steps;
  // The 33 expected offsets: -80, -75, ..., 80.
  for (int i = -16; i <= 16; ++i) steps.insert(5.0f * static_cast<float>(i));
  EXPECT_EQ(alongX, steps);
  EXPECT_EQ(alongZ, steps);
}

TEST(DrawAxes, UnlitUnitLinesWithTheirLetters) {
  const TPrimitives axes = DrawAxes();
  const TRGBA colors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  const TVec3 ends[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const char* letters[] = {"x", "y", "z"};
  // Three axes, each a line followed by its letter.
  ASSERT_EQ(axes.size(), 6u);
  for (int a = 0; a < 3; ++a) {
    const TPrimitive& line = axes[2 * a];
    const TPrimitive& letter = axes[2 * a + 1];
    EXPECT_EQ(line.Mode, TPrimitiveMode::Lines);
    EXPECT_EQ(line.Vertices, (std::vector<TVec3>{{}, ends[a]}));
    EXPECT_EQ(line.Color, colors[a]);
    EXPECT_TRUE(line.Unlit);
    EXPECT_EQ(letter.Mode, TPrimitiveMode::Text);
    EXPECT_EQ(letter.Text, letters[a]);
    // The letter sits 1.2 times along the axis, just past the line's end.
    EXPECT_EQ(letter.Vertices, (std::vector<TVec3>{ScaleVec(ends[a], 1.2f)}));
    EXPECT_EQ(letter.Color, colors[a]);
  }
  // For "yes" only the first character is kept; an empty string stays empty.
  EXPECT_EQ(DrawText3D("yes", {}).Text, "y");
  EXPECT_EQ(DrawText3D("", {}).Text, "");
}

// ---- Marker meshes, cube and pyramid ------------------------------------------------------------
struct TCornerFace {
  std::vector<TVec3> corners, normals;
};

// Cuts triangle lists into groups of three and quad lists into groups of four, pairing corners
// with their normals; any other mode fails the check and adds no faces, and a trailing partial
// group is dropped.
std::vector<TCornerFace> Faces(const TPrimitives& primitives) {
  std::vector<TCornerFace> faces;
  for (const TPrimitive& p : primitives) {
    const std::size_t n = p.Mode == TPrimitiveMode::Triangles ? 3
                          : p.Mode == TPrimitiveMode::Quads   ? 4
                                                              : 0;
    EXPECT_NE(n, 0u);
    EXPECT_EQ(p.Normals.size(), p.Vertices.size());
    for (std::size_t i = 0; n != 0 && i + n <= p.Vertices.size(); i += n)
      faces.push_back({{p.Vertices.begin() + i, p.Vertices.begin() + i + n},
                       {p.Normals.begin() + i, p.Normals.begin() + i + n}});
  }
  return faces;
}

TEST(Markers, FacesWindCounterClockwiseWithUnitOutwardNormals) {
  struct Case {
    const char* name;
    TPrimitives primitives;
    std::size_t faces;
    TVec3D inside;  // a point inside the shape, which every face turns away from
    TVec3D min, max;
  };
  // Each shape lists its expected face count, a point inside it, and its bounding box, checked
  // within 1e-3.
  const Case cases[] = {
      {"star", {DrawStar()}, 36, {0, 150, 0}, {-47.5528, 109.5492, -10}, {47.5528, 200, 10}},
      {"lamp head", {DrawLampHead()}, 32, {0, 70, 0}, {-40, 30, -40}, {40, 110, 40}},
      {"lamp post", {DrawLampPost()}, 32, {0, -30, 0}, {-30, -100, -30}, {30, 40, 30}},
      {"cube", DrawCube(TPrimitiveMode::Quads, 100), 6, {}, {-100, -100, -100}, {100, 100, 100}},
      {"pyramid",
       DrawPyramid(TPrimitiveMode::Quads, 100),
       5,
       {0, -50, 0},
       {-100, -100, -100},
       {100, 100, 100}},
  };
  for (const Case& c : cases) {
    const std::vector<TCornerFace> faces = Faces(c.primitives);
    EXPECT_EQ(faces.size(), c.faces) << c.name;
    TVec3D lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    for (std::size_t f = 0; f < faces.size(); ++f) {
      const std::string what = std::string(c.name) + " face " + std::to_string(f);
      const TCornerFace& face = faces[f];
      TVec3D centroid;
      // Averages the corners to get the face's centre.
      for (const TVec3& v : face.corners)
        centroid = centroid + (1.0 / static_cast<double>(face.corners.size())) * D(v);
      // Each triangle of the face (a quad has two) turns its front the way its normals point.
      for (std::size_t k = 2; k < face.corners.size(); ++k) {
        const TVec3D a = D(face.corners[0]);
        // Fans out from corner 0, so a quad gives triangles (0,1,2) and (0,2,3); each winding
        // vector must point away from the inside and agree with every corner normal.
        const TVec3D winding = Cross(D(face.corners[k - 1]) - a, D(face.corners[k]) - a);
        EXPECT_GT(Dot(winding, centroid - c.inside), 0) << what << " faces inward";
        for (const TVec3& n : face.normals) EXPECT_GT(Dot(winding, D(n)), 0) << what;
      }
      for (std::size_t k = 0; k < face.corners.size(); ++k) {
        EXPECT_NEAR(Length(D(face.normals[k])), 1, 1e-6) << what;
        // Each normal must point outward from the inside point through its own corner.
        EXPECT_GT(Dot(D(face.normals[k]), D(face.corners[k]) - c.inside), 0) << what;
        const TVec3D v = D(face.corners[k]);
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
      }
    }
    for (const auto& [got, want] : {std::pair{lo, c.min}, std::pair{hi, c.max}}) {
      EXPECT_NEAR(got.x, want.x, 1e-3) << c.name;
      EXPECT_NEAR(got.y, want.y, 1e-3) << c.name;
      EXPECT_NEAR(got.z, want.z, 1e-3) << c.name;
    }
  }
}

TEST(Markers, ShapeDetails) {
  // The star's one point straight up.
  const TMarkerMesh& star = StarMesh();
  // The star's top points at y 200 appear exactly once each, front and back at z ±10.
  EXPECT_EQ(std::ranges::count(star.Vertices, TVec3{0, 200, 10}), 1);
  EXPECT_EQ(std::ranges::count(star.Vertices, TVec3{0, 200, -10}), 1);
  // The lamp head is a sphere: every corner at radius 40, normals along the radius.
  const TMarkerMesh& head = LampHeadMesh();
  for (const TMarkerTriangle& t : head.Triangles)
    for (int k = 0; k < 3; ++k) {
      // Triangles index positions and normals separately, through V and N.
      const TVec3D radius = D(head.Vertices[t.V[k]]) - TVec3D{0, 70, 0};
      EXPECT_NEAR(Length(radius), 40, 1e-4);
      // A dot of 1 between the unit radius and the normal means the normal equals the radius
      // direction.
      EXPECT_NEAR(Dot((1 / 40.0) * radius, D(head.Normals[t.N[k]])), 1, 1e-6);
    }
  // The lamp post has a corner on +x.
  const TMarkerMesh& post = LampPostMesh();
  EXPECT_EQ(std::ranges::count(post.Vertices, TVec3{30, 40, 0}), 1);
  // The cube and pyramid keep the primitive mode they are given for their quads.
  for (const TPrimitive& p : DrawCube(TPrimitiveMode::LineLoop, 1))
    EXPECT_EQ(p.Mode, TPrimitiveMode::LineLoop);
  // The pyramid's last primitive, like every cube primitive above, keeps the outline mode it is
  // given.
  EXPECT_EQ(DrawPyramid(TPrimitiveMode::LineLoop, 1).back().Mode, TPrimitiveMode::LineLoop);
}

// ---- The manipulator ----------------------------------------------------------------------------
const std::array<double, 4> kPlane = kInitialManipClipPlane;

// Builds a failure label such as move axis k pick.
std::string Name(TManipMode mode, int axisCode, bool pick) {
  return std::string(mode == ManipMove     ? "move"
                     : mode == ManipRotate ? "rotate"
                                           : "scale") +
         " axis " + std::to_string(axisCode) + (pick ? " pick" : "");
}

TEST(DrawManipulator, PickFramesDrawOnlyTheHandlesInTheirIds) {
  struct Case {
    TManipMode mode;
    std::set<std::uint32_t> ids;
  };
  const Case cases[] = {
      {ManipRotate, {HandlePickId(AxisX), HandlePickId(AxisY), HandlePickId(AxisZ)}},
      {ManipMove,
       {HandlePickId(AxisX), HandlePickId(AxisY), HandlePickId(AxisZ), HandlePickId(AxisXY),
        HandlePickId(AxisYZ), HandlePickId(AxisXZ)}},
      {ManipScale,
       {HandlePickId(AxisX), HandlePickId(AxisY), HandlePickId(AxisZ), HandlePickId(AxisXY),
        HandlePickId(AxisYZ), HandlePickId(AxisXZ), HandlePickId(AxisAll)}},
  };
  // Every selected axis code is tried; the id set depends only on the mode: rotate has three
  // handles, move adds the three planes, scale adds AxisAll too.
  for (const Case& c : cases)
    for (int k = AxisX; k <= AxisAll; ++k) {
      const std::string what = Name(c.mode, k, true);
      std::set<std::uint32_t> ids;
      for (const TPrimitive& p : DrawManipulator(k, c.mode, true, kPlane)) {
        EXPECT_TRUE(IsHandlePickId(p.PickId)) << what;
        // Pick frames draw each handle in the colour of its id, so any text or colour change in
        // the frame would break the lookup.
        EXPECT_EQ(p.Color, PickColor(p.PickId)) << what;
        EXPECT_NE(p.Mode, TPrimitiveMode::Text) << what;
        EXPECT_FALSE(p.Blend) << what << ": blending would change the id";
        if (p.Mode != TPrimitiveMode::TriangleFan) {
          EXPECT_EQ(p.LineWidth, 8) << what;
        }
        ids.insert(p.PickId);
      }
      EXPECT_EQ(ids, c.ids) << what;
    }
}

TEST(DrawManipulator, ClipPlaneOnlyForTheRotateCircles) {
  for (TManipMode mode : {ManipMove, ManipRotate, ManipScale})
    for (bool pick : {false, true})
      for (int k = AxisX; k <= AxisAll; ++k) {
        const std::string what = Name(mode, k, pick);
        int clipped = 0;
        for (const TPrimitive& p : DrawManipulator(k, mode, pick, kPlane)) {
          if (!p.ClipToManipPlane) continue;
          ++clipped;
          // The clipped primitives are the rotate circles, 100-segment line loops like
          // DrawCircle's.
          EXPECT_EQ(p.Mode, TPrimitiveMode::LineLoop) << what;
          EXPECT_EQ(p.Vertices.size(), 101u) << what;
          if (!pick) {
            EXPECT_EQ(p.PickId, kPickNothing) << what;
          }
        }
        // Rotate mode clips exactly three circles, in pick frames too; the other modes clip none.
        EXPECT_EQ(clipped, mode == ManipRotate ? 3 : 0) << what;
      }
}

TEST(DrawManipulator, RotateCirclesGoRoundTheirAxes) {
  const TPrimitives prims = DrawManipulator(AxisY, ManipRotate, false, kPlane);
  std::vector<const TPrimitive*> circles;
  for (const TPrimitive& p : prims)
    if (p.ClipToManipPlane) circles.push_back(&p);
  ASSERT_EQ(circles.size(), 3u);
  // Circle order is x, y, z; the selected AxisY circle is yellow, the others keep their axis
  // colours.
  const TRGBA expected[] = {{1, 0, 0, 1}, kYellow, {0, 0, 1, 1}};
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(circles[axis]->Color, expected[axis]) << axis;
    for (const TVec3& v : circles[axis]->Vertices) {
      const TVec3 turned = TransformPoint(circles[axis]->Transform, v);
      const float along[] = {turned.x, turned.y, turned.z};
      // After its own Transform, circle i has zero in coordinate i, so it lies in the plane across
      // axis i.
      EXPECT_NEAR(along[axis], 0, 1e-6) << "circle " << axis << " lies across its axis";
    }
  }
}

TEST(DrawManipulator, HighlightColoursOfTheMoveHandles) {
  struct Case {
    int axisCode;
    std::set<int> yellowAxes;
    int yellowPlaneSegments;
    std::size_t fanCorners;  // of the half-transparent plane fan; 0 = none
  };
  // A single axis lights only its line, with no plane fan; a plane code lights both its axes, its
  // two plane segments and a four-corner blended fan; AxisAll lights all three axes and all six
  // plane segments.
  const Case cases[] = {
      {AxisX, {AxisX}, 0, 0},
      {AxisXY, {AxisX, AxisY}, 2, 4},
      {AxisYZ, {AxisY, AxisZ}, 2, 4},
      {AxisAll, {AxisX, AxisY, AxisZ}, 6, 0},  // all yellow, but the fan has only its centre
  };
  for (const Case& c : cases) {
    const std::string what = Name(ManipMove, c.axisCode, false);
    std::set<int> yellowAxes;
    int yellowPlaneSegments = 0;
    std::size_t fanCorners = 0;
    for (const TPrimitive& p : DrawManipulator(c.axisCode, ManipMove, false, kPlane)) {
      EXPECT_EQ(p.PickId, kPickNothing) << what;
      if (p.Mode == TPrimitiveMode::TriangleFan && p.Blend) fanCorners = p.Vertices.size();
      if (p.Mode != TPrimitiveMode::Lines) continue;
      const TVec3 from = p.Vertices[0];
      // An axis segment starts at 0.2 on exactly one coordinate; the comparison is exact, so it
      // relies on the builder storing that exact float.
      const bool axisSegment = (from.x == 0.2f) + (from.y == 0.2f) + (from.z == 0.2f) == 1;
      // The nonzero coordinate of the start names the axis: 0 for x, 1 for y, 2 for z.
      if (axisSegment && p.Color == kYellow)
        yellowAxes.insert(from.x != 0 ? 0 : from.y != 0 ? 1 : 2);
      if (!axisSegment && p.Color == kYellow) ++yellowPlaneSegments;
    }
    EXPECT_EQ(yellowAxes, c.yellowAxes) << what;
    EXPECT_EQ(yellowPlaneSegments, c.yellowPlaneSegments) << what;
    EXPECT_EQ(fanCorners, c.fanCorners) << what;
  }
}

TEST(DrawManipulator, ArrowheadsTurnTheirFacesOutward) {
  const TPrimitives prims = DrawManipulator(AxisX, ManipMove, false, kPlane);
  int cones = 0;
  for (const TPrimitive& p : prims) {
    if (p.Mode != TPrimitiveMode::TriangleFan || p.Blend) continue;
    ++cones;
    // The cone's inside: a point on its axis between base (0.7) and tip (1), the fans' centres.
    const TVec3D centre = D(p.Vertices[0]);
    // Rescaling the fan's centre to length 0.8 puts the reference point on the axis between base
    // and tip, whichever end the fan starts from.
    const TVec3D inside = (0.8 / Length(centre)) * centre;
    for (std::size_t i = 2; i < p.Vertices.size(); ++i) {
      const TVec3D a = D(p.Vertices[0]), b = D(p.Vertices[i - 1]), c = D(p.Vertices[i]);
      const TVec3D centroid = (1.0 / 3) * (a + b + c);
      // Each triangle's winding normal must point away from that inside point, so cone and cap
      // both face outward.
      EXPECT_GT(Dot(Cross(b - a, c - a), centroid - inside), 0)
          << "fan " << cones << " triangle " << i;
    }
  }
  EXPECT_EQ(cones, 6) << "a cone and its base cap per axis";
}

TEST(DrawManipulator, ViewDiscFacesAlongTheClipPlane) {
  // Includes normals almost along -y and straight along -z, not just easy directions; they need
  // not be unit length, since the expected direction is normalised.
  const std::array<double, 4> planes[] = {
      {0, 0, 1, 0}, {1, 0, 0, 0}, {0.3, -0.5, 0.8, 0}, {0, -4, -0.001, 0}, {0, 0, -2, 0},
  };
  for (const auto& plane : planes) {
    const std::string what = std::to_string(plane[0]) + ", " + std::to_string(plane[1]) + ", " +
                             std::to_string(plane[2]);
    const TPrimitives prims = DrawManipulator(AxisX, ManipRotate, false, plane);
    const auto disc = std::ranges::find_if(prims, [](const TPrimitive& p) { return p.Blend; });
    ASSERT_NE(disc, prims.end()) << what;
    EXPECT_EQ(disc->Mode, TPrimitiveMode::TriangleFan);
    // The disc's local +z, moved by its transform, must equal the plane's normalised (a, b, c);
    // e.g. (0,0,-2) wants (0,0,-1).
    const TVec3 front = TransformPoint(disc->Transform, 0, 0, 1);
    const TVec3D want =
        (1 / std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2])) *
        TVec3D{plane[0], plane[1], plane[2]};
    EXPECT_NEAR(front.x, want.x, 1e-6) << what;
    EXPECT_NEAR(front.y, want.y, 1e-6) << what;
    EXPECT_NEAR(front.z, want.z, 1e-6) << what;
  }
  // A plane without a direction leaves the disc unturned rather than turned by NaN.
  const TPrimitives prims = DrawManipulator(AxisX, ManipRotate, false, {0, 0, 0, 0});
  const auto disc = std::ranges::find_if(prims, [](const TPrimitive& p) { return p.Blend; });
  ASSERT_NE(disc, prims.end());
  EXPECT_EQ(disc->Transform, IdentityMatrix());
}

}  // namespace
}  // namespace dravik
