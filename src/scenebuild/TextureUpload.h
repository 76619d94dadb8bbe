// Textures as scene building asks for them: an image container turned into an upload descriptor
// (texel format, size, levels and the bytes, owned) that the 3D view hands to GL the next time it
// has its context. Every size is checked against the body here, so the view never gives GL a
// pointer past the bytes it holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/Edition.h"

namespace dravik {

class TContainer;

enum class TTexelFormat {
  Rgb8,   // 3 bytes a pixel: red, green, blue
  Rgba8,  // 4 bytes a pixel: red, green, blue, alpha
  Dxt1,   // compressed blocks of 4 x 4 pixels
  Dxt3,
  Dxt5,
};

// The GL numbers the upload uses for a texel format: the internal format (the component count 3
// or 4 for the plain formats, the S3TC format for the compressed ones) and, for the plain
// formats, the pixel format (GL_RGB, GL_RGBA) with unsigned bytes.
std::uint32_t GlInternalFormat(TTexelFormat format);
std::uint32_t GlPixelFormat(TTexelFormat format);
bool IsCompressed(TTexelFormat format);

struct TTextureLevel {
  int Width = 0;
  int Height = 0;
  // Rows bottom first (as images store them and as GL takes them), packed without padding: the
  // view uploads plain levels with an unpack alignment of 1.
  std::vector<std::uint8_t> Bytes;
};

// One texture to upload into the GL texture of a given name. The view binds the name, sets the
// filters (linear magnification, linear-mipmap-linear minification), both wrap modes (clamp or
// repeat) and uploads the levels; level k is max(1, width >> k) x max(1, height >> k). A plain
// texture comes with every level down to 1 x 1, the smaller ones the image does not store made
// here; a compressed one with the levels the image stores whole, and when they do not reach
// 1 x 1 the view lets GL make the smaller levels from level 0 (automatic mipmap generation, which
// the driver sets itself up for the first time at a cost).
struct TTextureUpload {
  std::int32_t Name = 0;  // GL texture name: the texture map's container Id
  TTexelFormat Format = TTexelFormat::Rgba8;
  bool Clamp = false;                 // both wrap modes clamp; else both repeat
  std::vector<TTextureLevel> Levels;  // never empty

  int Width() const { return Levels.front().Width; }
  int Height() const { return Levels.front().Height; }
  // The levels reach 1 x 1: GL need not make any.
  bool CompleteChain() const { return Levels.back().Width == 1 && Levels.back().Height == 1; }
};

// The level below a plain level (3 or 4 bytes a pixel): each pixel the rounded mean of the two by
// two pixels it covers, the last row and column repeated where the level has an odd size.
TTextureLevel HalfLevel(const TTextureLevel& level, int bytesPerPixel);

// What reading an image for upload gives.
struct TTextureLoad {
  // None when the image is not uploaded: a format GL is not given (12 to 18, above 19), a body
  // that does not hold its first level, a palette that is missing, not a palette or too short.
  std::optional<TTextureUpload> Upload;
  // True when the image has no alpha (format 0 and the paletted formats 7 and 19): scene building
  // makes such textured nodes opaque. None when the body's fields could not be read at all.
  std::optional<bool> NoAlpha;
  std::string Error;  // why there is no upload; "" when there is one or the format is not uploaded
};

// Reads an XImage container for upload (the layout of the edition: QS bodies carry a 4-byte
// edition block). The descriptor's Name and Clamp are left for the caller. Paletted images
// are expanded to RGBA through the image preview's decoder; DXT data is passed on compressed.
TTextureLoad LoadTexture(const TContainer& image, const TEdition& edition);

// The textures waiting for the view's context, one per GL name: a later upload under the same
// name replaces the waiting one, as it would replace the texture.
class TTextureUploads {
 public:
  void Queue(TTextureUpload upload);
  // The waiting uploads in the order first queued; the queue is empty afterwards.
  std::vector<TTextureUpload> Take();
  const std::vector<TTextureUpload>& Pending() const { return pending_; }

 private:
  std::vector<TTextureUpload> pending_;
};

}  // namespace dravik
