/*
 * Keeps one GL texture per texture id and sends each upload's mip levels to it. Levels go as DXT
 * blocks when the context supports S3TC, and otherwise are decoded to RGBA or sent plain. Each
 * entry keeps its upload after sending, so Restore can send everything again once ContextLost has
 * cleared the GL names. A level whose bytes are too short or fail to decode is skipped rather than
 * failing the whole upload.
 */
#include "app/gl/GLTextures.h"

#include <utility>
#include <vector>

#include "document/Errors.h"
#include "exchange/ImagePreview.h"

namespace dravik {

namespace {

TDxtFormat DxtOf(TTexelFormat format) {
  switch (format) {
    case TTexelFormat::Dxt3: return TDxtFormat::Dxt3;
    case TTexelFormat::Dxt5: return TDxtFormat::Dxt5;
    // Any other format is treated as DXT1; this is only called from the compressed branches of
    // Send.
    default: return TDxtFormat::Dxt1;
  }
}

std::uint64_t PlainBytes(TTexelFormat format, const TTextureLevel& level) {
  // The product is 64-bit so large sizes cannot overflow: 256 x 128 Rgb8 needs 32768 x 3 = 98304
  // bytes.
  const std::uint64_t pixels = std::uint64_t(level.Width) * std::uint64_t(level.Height);
  return pixels * (format == TTexelFormat::Rgb8 ? 3 : 4);
}

// DXT blocks decoded to red, green, blue, alpha rows in the order the blocks store them, the
// order GL takes compressed rows in; padding pixels past the edges are dropped. Empty when the
// bytes do not hold the blocks.
std::vector<std::uint8_t> DecodeDxt(TDxtFormat format, const TTextureLevel& level) {
  const int w = level.Width, h = level.Height;
  std::vector<std::uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4);
  try {
    DxtDecodeImage(level.Bytes, format, w, h, [&](const TDxtBlockPixels& block, int x, int y) {
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
          // Edge blocks are partly padding: in a 6 x 6 level, the block at x = 4 writes only
          // columns 4 and 5.
          if (x + j >= w || y + i >= h) continue;
          const std::uint8_t* s = &block[std::size_t(i * 4 + j) * 4];
          std::uint8_t* d = &rgba[(std::size_t(y + i) * w + (x + j)) * 4];
          // The block holds blue, green, red, alpha, so red and blue are swapped into RGBA order.
          d[0] = s[2];
          d[1] = s[1];
          d[2] = s[0];
          d[3] = s[3];
        }
    });
  } catch (const EZypError&) {
    // A decode error gives an empty result, which Send treats as a reason to skip the level.
    return {};
  }
  return rgba;
}

}  // namespace

void TGLTextureCache::Send(TGL& gl, const TGLExtensionSupport& extensions, TEntry& entry) {
  const TTextureUpload& upload = entry.Upload;
  // A new or cleared entry gets a fresh name, while an existing name is reused, so a re-upload
  // replaces the texture in place.
  if (entry.Name == 0) gl.glGenTextures(1, &entry.Name);
  gl.glBindTexture(GL_TEXTURE_2D, entry.Name);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  // Clamped uploads stop at the edge; all others tile.
  const GLint wrap = upload.Clamp ? GL_CLAMP : GL_REPEAT;
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // Only for levels the upload does not bring: the driver's first mipmap generation costs far
  // more than the upload itself.
  gl.glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP,
                     upload.CompleteChain() ? GL_FALSE : GL_TRUE);

  GLint alignment = 4;
  gl.glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  // Rows are byte-tight: a 5-pixel Rgb8 row is 15 bytes, not padded to 16.
  gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const bool compressed = IsCompressed(upload.Format);
  // Both extension flags are needed; otherwise the DXT data is decoded to RGBA on the CPU here.
  const bool sendCompressed =
      compressed && extensions.TextureCompression && extensions.TextureCompressionS3TC;
  for (std::size_t k = 0; k < upload.Levels.size(); ++k) {
    const TTextureLevel& level = upload.Levels[k];
    // Index k is mip level k, so a skipped level leaves the later levels at their own index.
    const auto lod = static_cast<GLint>(k);
    if (level.Width <= 0 || level.Height <= 0) continue;
    if (sendCompressed) {
      const std::uint64_t size = DxtImageBytes(DxtOf(upload.Format), level.Width, level.Height);
      // A level with fewer bytes than its blocks need is skipped.
      if (level.Bytes.size() < size) continue;
      gl.glCompressedTexImage2D(GL_TEXTURE_2D, lod, GlInternalFormat(upload.Format), level.Width,
                                level.Height, 0, static_cast<GLsizei>(size), level.Bytes.data());
    } else if (compressed) {
      const std::vector<std::uint8_t> rgba = DecodeDxt(DxtOf(upload.Format), level);
      if (rgba.empty()) continue;
      gl.glTexImage2D(GL_TEXTURE_2D, lod, GL_RGBA, level.Width, level.Height, 0, GL_RGBA,
                      GL_UNSIGNED_BYTE, rgba.data());
    } else {
      if (level.Bytes.size() < PlainBytes(upload.Format, level)) continue;
      gl.glTexImage2D(GL_TEXTURE_2D, lod, static_cast<GLint>(GlInternalFormat(upload.Format)),
                      level.Width, level.Height, 0, GlPixelFormat(upload.Format), GL_UNSIGNED_BYTE,
                      level.Bytes.data());
    }
  }
  gl.glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

void TGLTextureCache::Upload(TGL& gl, const TGLExtensionSupport& extensions,
                             TTextureUpload upload) {
  // Entries are keyed by the upload's Name id; operator[] creates an entry with GL name 0 for an
  // id not seen before.
  TEntry& entry = entries_[upload.Name];
  entry.Upload = std::move(upload);
  Send(gl, extensions, entry);
}

void TGLTextureCache::UploadAll(TGL& gl, const TGLExtensionSupport& extensions,
                                TTextureUploads& queue) {
  // Each upload taken from the queue is moved into its entry and sent.
  for (TTextureUpload& upload : queue.Take()) Upload(gl, extensions, std::move(upload));
}

GLuint TGLTextureCache::Name(std::int32_t id) const {
  const auto it = entries_.find(id);
  // Returns 0, GL's no-texture name, for an id that was never uploaded or after ContextLost.
  return it == entries_.end() ? 0 : it->second.Name;
}

bool TGLTextureCache::Bind(TGL& gl, std::int32_t id) const {
  const GLuint name = Name(id);
  // When there is no texture, the previous binding is left in place.
  if (name == 0) return false;
  gl.glBindTexture(GL_TEXTURE_2D, name);
  return true;
}

void TGLTextureCache::Clear(TGL& gl) {
  for (auto& [id, entry] : entries_)
    if (entry.Name != 0) gl.glDeleteTextures(1, &entry.Name);
  // The deletes above need the context that owns these names to be current.
  entries_.clear();
}

void TGLTextureCache::ContextLost() {
  // The names are dropped without glDeleteTextures, and the uploads are kept for Restore.
  for (auto& [id, entry] : entries_) entry.Name = 0;
}

void TGLTextureCache::Restore(TGL& gl, const TGLExtensionSupport& extensions) {
  // Because ContextLost zeroed the names, each Send here generates a new one.
  for (auto& [id, entry] : entries_) Send(gl, extensions, entry);
}

}  // namespace dravik
