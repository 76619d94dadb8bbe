// What the drawing helpers of the 3D view draw, as plain data: each helper returns the primitives
// it would submit in immediate mode, in drawing order, and the view's GL layer submits them one by
// one (and compiles the grid and the axes into their display lists the same way). Nothing here
// touches GL, so the shapes, colours and pick ids are tested without a context.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scene/SceneMath.h"
#include "scene/ViewMaths.h"

namespace dravik {

enum class TPrimitiveMode : std::uint8_t {
  Points,
  Lines,
  LineLoop,
  Triangles,
  TriangleFan,
  Quads,
  // Not a GL primitive: Text is drawn at the raster position Vertices[0] through the font display
  // lists (list base FontListBase); the raster colour is the current colour.
  Text,
};

// One begin/end batch and the state it is drawn in. To submit one: set the state below (restoring
// it afterwards), multiply the modelview by Transform, then per vertex the normal (when Normals is
// not empty) and the vertex.
struct TPrimitive {
  TPrimitiveMode Mode = TPrimitiveMode::Lines;
  std::vector<TVec3> Vertices;
  std::vector<TVec3> Normals;  // empty, or one per vertex
  // The colour to make current first; none keeps the caller's colour (the grid's grey, a marker's
  // white, yellow or pick colour).
  std::optional<TRGBA> Color;
  // In a pick frame, the id this was drawn for; Color is then that id's pick colour.
  std::uint32_t PickId = kPickNothing;
  std::string Text;                      // Mode Text only
  TMatrix Transform = IdentityMatrix();  // relative to the modelview the list is drawn at
  float LineWidth = 1;
  float PointSize = 1;
  bool PointSmooth = false;
  // The flags below change the caller's state for this batch only; unset, they leave it alone.
  bool Blend = false;   // blending on with (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)
  bool NoCull = false;  // face culling off
  bool Unlit = false;   // lighting off
  // Clip plane 0 on, set to ManipClipPlane in the coordinates of the modelview the list is drawn
  // at (that is, before Transform). Only the rotate manipulator's circles use it.
  bool ClipToManipPlane = false;
};
using TPrimitives = std::vector<TPrimitive>;

// ---- Simple shapes ------------------------------------------------------------------------------
// The unit circle in the XY plane: a line loop of n + 1 points, the first repeated at the end.
// Nothing for n below 1.
TPrimitive DrawCircle(int n);
// The unit disc: a fan from the origin over the circle's n + 1 points.
TPrimitive DrawDisc(int n);
// The first character of the text at a point (an empty text draws nothing).
TPrimitive DrawText3D(const std::string& text, const TVec3& at);
// The ground grid: lines 5 apart from -5n to 5n both ways in the plane y = 0, one line batch
// (display list 3, drawn in the caller's grey).
TPrimitive DrawGrid(int n);
// The labelled axes (display list 1): unlit unit lines x red, y green, z blue, each with its letter
// at 1.2. The list leaves lighting on.
TPrimitives DrawAxes();

// ---- Markers of the building sites --------------------------------------------------------------
// A marker mesh: corners of each triangle counter-clockwise seen from outside, normals of unit
// length pointing out.
struct TMarkerTriangle {
  std::array<std::uint8_t, 3> V;  // vertex numbers
  std::array<std::uint8_t, 3> N;  // normal numbers, one per corner
};
struct TMarkerMesh {
  std::vector<TVec3> Vertices;
  std::vector<TVec3> Normals;
  std::vector<TMarkerTriangle> Triangles;
};
// Five-pointed star in the XY plane around (0, 150), one point up at (0, 200), 20 thick: 36
// triangles with flat normals.
const TMarkerMesh& StarMesh();
// Sphere of radius 40 around (0, 70, 0) from a split octahedron: 32 triangles, smooth normals.
const TMarkerMesh& LampHeadMesh();
// Octagonal prism of radius 30 from y = -100 to 40, a corner on +x: 32 triangles, flat normals.
const TMarkerMesh& LampPostMesh();

// A marker mesh as one lit triangle batch in the caller's colour.
TPrimitive DrawMarkerMesh(const TMarkerMesh& mesh);
inline TPrimitive DrawStar() { return DrawMarkerMesh(StarMesh()); }
inline TPrimitive DrawLampHead() { return DrawMarkerMesh(LampHeadMesh()); }
inline TPrimitive DrawLampPost() { return DrawMarkerMesh(LampPostMesh()); }

// The cube -s .. s: six faces, each its own batch of four corners in the given mode with the normal
// of its first three corners.
TPrimitives DrawCube(TPrimitiveMode mode, float halfSize);
// The pyramid with apex (0, s, 0) over the cube's bottom face: four triangles, then the base in the
// given mode, each with the normal of its first three corners.
TPrimitives DrawPyramid(TPrimitiveMode mode, float halfSize);

// ---- The manipulator ----------------------------------------------------------------------------
// The move, rotate or scale manipulator at the modelview it is drawn at (the frame's gizmo matrix
// scaled by ManipulatorScale; for the rotate manipulator the frame stores that modelview as
// ManipMatrix and sets ManipClipPlane just before). `axisCode` is the highlighted axis code. A pick
// frame draws only the handles, each in its pick colour (HandlePickId) with 8-pixel lines: the
// rotate manipulator's three circles, the move manipulator's axis and plane segments, and the scale
// manipulator's segments and its all-axes fan. Otherwise it draws the coloured axes, letters,
// arrowheads, the rotate manipulator's view disc (turned to face the viewer along
// `manipClipPlane`), the scale manipulator's end points and the half-transparent plane fans. The
// frame draws it with lighting and texturing off.
TPrimitives DrawManipulator(int axisCode, TManipMode mode, bool pick,
                            const std::array<double, 4>& manipClipPlane);

}  // namespace dravik
