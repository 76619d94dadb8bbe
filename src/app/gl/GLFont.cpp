/*
 * Renders each of the 256 Latin-1 glyphs of a font into a packed one-bit bitmap, then compiles
 * each one into a display list that draws it with glBitmap and moves the raster position on.
 * RenderGlyphBitmaps makes no GL call, so its result can be built ahead of time and passed to
 * CompileGlyphLists once a context is current. The list base and advances in the returned TGLFont
 * are what DrawLatin1 and TextWidth use afterwards.
 */
#include "app/gl/GLFont.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>

namespace dravik {

int TGLFont::TextWidth(std::string_view latin1) const {
  int width = 0;
  // The unsigned cast makes bytes 0x80 to 0xFF index entries 128 to 255 rather than going
  // negative.
  for (char c : latin1) width += Advance[static_cast<unsigned char>(c)];
  return width;
}

namespace {

// A C0 or C1 control character: no glyph, only its advance (none).
bool IsControl(int c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

}  // namespace

TGlyphBitmaps RenderGlyphBitmaps(const QFont& font, double devicePixelRatio) {
  // A zero or negative ratio falls back to 1.
  const double dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
  QFont crisp = font;
  crisp.setStyleStrategy(QFont::NoAntialias);
  const QFontMetricsF metrics(crisp);
  TGlyphBitmaps out;
  // The height is rounded up to whole device pixels: a 13.2-pixel line at ratio 1.5 gives
  // ceil(19.8) = 20 rows.
  out.Height = std::max(1, static_cast<int>(std::ceil(metrics.height() * dpr)));
  out.Descent = static_cast<int>(std::ceil(metrics.descent() * dpr));
  const int height = out.Height;
  for (int c = 0; c < kGlyphCount; ++c) {
    const QString glyph(QChar(static_cast<char16_t>(c)));
    const int advance =
        IsControl(c) ? 0 : static_cast<int>(std::lround(metrics.horizontalAdvance(glyph) * dpr));
    out.Advance[static_cast<std::size_t>(c)] = advance;
    const int width = std::max(1, advance);
    // Each row is padded to whole bytes, so a 9-pixel advance takes 2 bytes per row.
    const int rowBytes = (width + 7) / 8;
    std::vector<GLubyte>& bits = out.Bits[static_cast<std::size_t>(c)];
    // The bits are zero-filled first, so a control or zero-advance glyph stays a blank bitmap of
    // the right size.
    bits.assign(static_cast<std::size_t>(rowBytes) * height, 0);
    if (IsControl(c) || advance <= 0) continue;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
      QPainter painter(&image);
      painter.setFont(crisp);
      painter.setPen(Qt::white);
      // The metrics are in logical units, so painting in logical units scaled by the ratio matches
      // the measured advance.
      painter.scale(dpr, dpr);
      // The baseline sits at the ascent, counted from the image's top.
      painter.drawText(QPointF(0, metrics.ascent()), glyph);
    }
    // Bottom row first, leftmost pixel in the highest bit.
    for (int row = 0; row < height; ++row) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(height - 1 - row));
      // Pixel x = 10 sets bit 0x80 >> 2 = 0x20 of byte 1 in its row when its grey value is at
      // least 128.
      for (int x = 0; x < width; ++x)
        if (qGray(line[x]) >= 128)
          bits[static_cast<std::size_t>(row) * rowBytes + x / 8] |=
              static_cast<GLubyte>(0x80 >> (x % 8));
    }
  }
  return out;
}

TGLFont CompileGlyphLists(TGL& gl, const TGlyphBitmaps& glyphs, int base) {
  TGLFont out;
  out.ListBase = base;
  out.Advance = glyphs.Advance;
  // glBitmap reads its rows at the unpack alignment in force while the list is compiled.
  GLint alignment = 4;
  gl.glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  // The rows were packed byte-tight rather than to 4 bytes; the old alignment is restored after
  // the loop.
  gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int c = 0; c < kGlyphCount; ++c) {
    const int advance = glyphs.Advance[static_cast<std::size_t>(c)];
    gl.glNewList(static_cast<GLuint>(base + c), GL_COMPILE);
    // A y origin of Descent puts the baseline on the raster position, and an x move of advance
    // places the next glyph.
    gl.glBitmap(std::max(1, advance), glyphs.Height, 0, static_cast<GLfloat>(glyphs.Descent),
                static_cast<GLfloat>(advance), 0, glyphs.Bits[static_cast<std::size_t>(c)].data());
    gl.glEndList();
  }
  gl.glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  return out;
}

void DrawLatin1(TGL& gl, const TGLFont& font, std::string_view latin1) {
  if (latin1.empty()) return;
  gl.glListBase(static_cast<GLuint>(font.ListBase));
  // Each byte b calls list ListBase + b.
  gl.glCallLists(static_cast<GLsizei>(latin1.size()), GL_UNSIGNED_BYTE, latin1.data());
}

std::string ToLatin1(std::string_view utf8) {
  const QByteArray latin1 =
      QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toLatin1();
  return std::string(latin1.constData(), static_cast<std::size_t>(latin1.size()));
}

}  // namespace dravik
