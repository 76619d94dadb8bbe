// Submits what the drawing helpers of the 3D view produce (scene/Primitives.h) to GL, compiles
// the view's two display lists, and draws the text and icon labels at projected points.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/gl/GLFont.h"
#include "app/gl/GLFunctions.h"
#include "scene/Primitives.h"

namespace dravik {

// The display lists of the view (the glyph lists start at the font's base, far above them).
inline constexpr GLuint kAxesList = 1;
inline constexpr GLuint kGridList = 3;
inline constexpr int kGridLines = 16;  // DrawGrid(16): 33 lines each way, 5 apart, +-80

// The colour of a pick id: bytes 0 to 3 of the id over 255 as R, G, B, A.
void SetPickColor(TGL& gl, std::uint32_t id);

// One batch: its colour, its state flags (restored afterwards), clip plane 0 set to `clipPlane`
// (ManipClipPlane) at the modelview it is drawn at when it asks for it, then its Transform, and
// per vertex its normal and position; a Text batch sets the raster position and draws its text
// through the glyph lists.
void SubmitPrimitive(TGL& gl, const TPrimitive& primitive, const TGLFont& font,
                     const std::array<double, 4>& clipPlane = kInitialManipClipPlane);
void SubmitPrimitives(TGL& gl, const TPrimitives& primitives, const TGLFont& font,
                      const std::array<double, 4>& clipPlane = kInitialManipClipPlane);

// Compiles list 1 (the labelled axes) and list 3 (the grid).
void BuildDisplayLists(TGL& gl, const TGLFont& font);

// A text 10 pixels right of the projected point, unlit; lighting is on afterwards.
void DrawTextLabel(TGL& gl, const TGLFont& font, const std::string& text, const TVec3D& at);

// A node's label at a point: with `pickQuad`, only its pick quad in the current colour (an 8 x 8
// pixel square widened by half the name's width); else the 16 x 16 icon (blue, green, red, alpha,
// bottom row first) centred on the projected point, alpha-tested, and the name to its right.
// A null icon draws the name alone.
void DrawNodeLabel(TGL& gl, const TGLFont& font, const std::uint8_t* icon, const std::string& name,
                   const TVec3D& at, bool pickQuad);

}  // namespace dravik
