// The bitmap font of the 3D view: one display list per Latin-1 character, each drawing its glyph
// with glBitmap at the raster position and moving the position on by the glyph's advance, so a
// label is glListBase(base) and glCallLists over its bytes.
#pragma once

#include <array>
#include <string>
#include <string_view>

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

// Compiles the 256 glyph lists base .. base + 255 of the current context from a font, drawn
// without antialiasing at the device pixel ratio into one-bit bitmaps (rows bottom first, the
// baseline at the raster position). Lists of those names are replaced.
TGLFont BuildGlyphLists(TGL& gl, const QFont& font, int base, double devicePixelRatio);

// Draws a Latin-1 text through the glyph lists at the current raster position.
void DrawLatin1(TGL& gl, const TGLFont& font, std::string_view latin1);

// A label for the glyph lists: the UTF-8 text of the document in Latin-1, a character outside it
// as '?'.
std::string ToLatin1(std::string_view utf8);

}  // namespace dravik
