// The bitmap font of the 3D view: one display list per Latin-1 character, each drawing its glyph
// with glBitmap at the raster position and moving the position on by the glyph's advance, so a
// label is glListBase(base) and glCallLists over its bytes.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/gl/GLFunctions.h"

class QFont;

namespace dravik {

inline constexpr int kGlyphCount = 256;

struct TGLFont {
  int ListBase = 0;                        // lists ListBase .. ListBase + 255; 0 until built
  std::array<int, kGlyphCount> Advance{};  // device pixels each glyph moves the raster position

  // The width in device pixels of a Latin-1 text.
  int TextWidth(std::string_view latin1) const;
};

// The 256 glyphs of a font as glBitmap takes them: each as wide as its advance (at least one
// pixel; a control character blank, with no advance), all of one height, rows bottom first,
// leftmost pixel in the highest bit, the baseline Descent rows up.
struct TGlyphBitmaps {
  int Height = 1;
  int Descent = 0;
  std::array<int, kGlyphCount> Advance{};
  std::array<std::vector<GLubyte>, kGlyphCount> Bits;
};

// Draws the glyphs of a font without antialiasing at the device pixel ratio. Needs no context:
// it may run on any thread.
TGlyphBitmaps RenderGlyphBitmaps(const QFont& font, double devicePixelRatio);

// Compiles the 256 glyph lists base .. base + 255 of the current context from the glyphs. Lists
// of those names are replaced.
TGLFont CompileGlyphLists(TGL& gl, const TGlyphBitmaps& glyphs, int base);

// Draws a Latin-1 text through the glyph lists at the current raster position.
void DrawLatin1(TGL& gl, const TGLFont& font, std::string_view latin1);

// A label for the glyph lists: the UTF-8 text of the document in Latin-1, a character outside it
// as '?'.
std::string ToLatin1(std::string_view utf8);

}  // namespace dravik
