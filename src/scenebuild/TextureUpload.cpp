/*
 * LoadTexture turns an image container into a TTextureUpload of levels ready for GL, and
 * TTextureUploads holds those uploads until the view takes them. The image body is read first;
 * non-images, read errors and zero sizes end the load with an error. Paletted images are decoded
 * through the image preview into one RGBA level. Plain and DXT images copy their stored levels out
 * of the pixel data. Uncompressed chains are then completed by repeated halving.
 */
#include "scenebuild/TextureUpload.h"

#include <algorithm>
#include <cstring>

#include "document/ByteReader.h"
#include "document/Errors.h"
#include "document/Format.h"
#include "document/ZypCntrLib.h"
#include "exchange/ImagePreview.h"
#include "schema/XImageBody.h"

namespace dravik {

// An enum value the switch does not list falls through to 0.
std::uint32_t GlInternalFormat(TTexelFormat format) {
  switch (format) {
    case TTexelFormat::Rgb8: return 3;
    case TTexelFormat::Rgba8: return 4;
    case TTexelFormat::Dxt1: return 0x83F1;  // GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
    case TTexelFormat::Dxt3: return 0x83F2;
    case TTexelFormat::Dxt5: return 0x83F3;
  }
  return 0;
}

// Only Rgb8 gives GL_RGB; every other format, compressed ones included, gives GL_RGBA.
std::uint32_t GlPixelFormat(TTexelFormat format) {
  return format == TTexelFormat::Rgb8 ? 0x1907 : 0x1908;  // GL_RGB, GL_RGBA
}

bool IsCompressed(TTexelFormat format) {
  return format == TTexelFormat::Dxt1 || format == TTexelFormat::Dxt3 ||
         format == TTexelFormat::Dxt5;
}

namespace {

constexpr std::uint32_t kFormatRgb = 0;
constexpr std::uint32_t kFormatPaletted = 7;
constexpr std::uint32_t kFormatPalettedAlt = 19;
constexpr std::uint32_t kLastPlainFormat = 8;

// Both numbers are decoded through the preview rather than copied from the pixel data.
bool IsPaletted(std::uint32_t format) {
  return format == kFormatPaletted || format == kFormatPalettedAlt;
}

// The palette a paletted image names must be a palette; its length against the pixels' indices
// is checked by the decoder.
std::string PaletteProblem(const TContainer& image, std::uint32_t id) {
  // The range check comes before the cast to the signed index of Get, so a large id cannot turn
  // negative.
  const TContainers* list = image.Owner;
  if (id == 0 || !list || id >= static_cast<std::uint32_t>(list->Count()))
    return Format("the palette %d is not in the document", {id});
  const TContainer* palette = list->Get(static_cast<std::int32_t>(id));
  if (!palette || palette->Type != XTypes::XPalette)
    return Format("container %d is not a palette", {id});
  return {};
}

// The picture of the preview (rows from the top, blue, green, red, alpha) as one level of rows
// from the bottom in red, green, blue, alpha.
TTextureLevel LevelFromPicture(const TPixelBuffer& picture) {
  // A 2 x 2 picture gives 16 bytes. Row 1 of the picture is written first, and bytes 0 and 2 of
  // each pixel change places.
  TTextureLevel level{picture.Width, picture.Height, {}};
  level.Bytes.resize(static_cast<std::size_t>(picture.Width) *
                     static_cast<std::size_t>(picture.Height) * 4);
  std::uint8_t* d = level.Bytes.data();
  for (int row = picture.Height - 1; row >= 0; --row)
    for (int x = 0; x < picture.Width; ++x, d += 4) {
      const std::uint8_t* s = picture.Pixel(x, row);
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      d[3] = s[3];
    }
  return level;
}

// Bytes of level k of a plain or compressed format.
std::uint64_t LevelBytes(TTexelFormat format, int width, int height) {
  switch (format) {
    case TTexelFormat::Rgb8: return std::uint64_t(width) * std::uint64_t(height) * 3;
    case TTexelFormat::Rgba8: return std::uint64_t(width) * std::uint64_t(height) * 4;
    case TTexelFormat::Dxt1: return DxtImageBytes(TDxtFormat::Dxt1, width, height);
    case TTexelFormat::Dxt3: return DxtImageBytes(TDxtFormat::Dxt3, width, height);
    case TTexelFormat::Dxt5: return DxtImageBytes(TDxtFormat::Dxt5, width, height);
  }
  return 0;
}

// Level 0 from the start of the pixel data, and each further level the offset table places
// whole inside it, up to the 1 x 1 level. A first level the data does not hold gives no levels.
std::vector<TTextureLevel> StoredLevels(const TContainer& image, const TXImageBody& body,
                                        TTexelFormat format, std::string& error) {
  const std::span<const std::uint8_t> bytes = image.Bytes();
  const std::span<const std::uint8_t> data = bytes.subspan(body.DataOffset, body.DataSize);
  // At least one level is read even when MipLevels or LevelOffsetCount is 0.
  const int stored = std::max(1, std::min<int>(body.MipLevels, body.LevelOffsetCount));
  std::vector<TTextureLevel> levels;
  for (int k = 0; k < stored; ++k) {
    // Each side halves per level down to 1. For example, 256 x 64 gives 2 x 1 at k = 7 and 1 x 1
    // at k = 8, where the loop stops.
    const int w = std::max(1, body.Width >> k);
    const int h = std::max(1, body.Height >> k);
    const std::uint64_t size = LevelBytes(format, w, h);
    std::uint64_t offset = 0;
    if (k > 0) {
      // Entry k of the offset table places level k relative to the start of the pixel data; level
      // 0 always starts there.
      ByteReader table(bytes, body.LevelOffsetsOffset + 4 * static_cast<std::size_t>(k));
      offset = table.U32();
    }
    // A level that does not fit ends the chain. Only a missing level 0 is an error; a short chain
    // of a plain format is filled by CompleteChain, while a compressed one stays short.
    if (offset + size > data.size()) {
      if (k == 0)
        error =
            Format("%d bytes of pixel data, %d needed for %dx%d pixels", {data.size(), size, w, h});
      break;
    }
    const auto first = data.begin() + static_cast<std::ptrdiff_t>(offset);
    const auto last = first + static_cast<std::ptrdiff_t>(size);
    levels.push_back({w, h, std::vector<std::uint8_t>(first, last)});
    if (w == 1 && h == 1) break;
  }
  return levels;
}

// Adds the smaller levels of a plain texture that the image does not store.
void CompleteChain(TTextureUpload& upload) {
  // Only plain formats reach this: Rgb8 takes 3 bytes a pixel, Rgba8 takes 4.
  const int bytesPerPixel = upload.Format == TTexelFormat::Rgb8 ? 3 : 4;
  // The last level is halved until the upload's own CompleteChain test holds.
  while (!upload.CompleteChain())
    upload.Levels.push_back(HalfLevel(upload.Levels.back(), bytesPerPixel));
}

}  // namespace

TTextureLevel HalfLevel(const TTextureLevel& level, int bytesPerPixel) {
  const int w = level.Width, h = level.Height;
  // Odd sides round down, so 5 x 3 becomes 2 x 1.
  TTextureLevel half{std::max(1, w / 2), std::max(1, h / 2), {}};
  const auto n = static_cast<std::size_t>(bytesPerPixel);
  half.Bytes.resize(static_cast<std::size_t>(half.Width) * static_cast<std::size_t>(half.Height) *
                    n);
  // Coordinates clamp to the last column and row, so a side of odd length or of 1 pixel reuses its
  // edge samples instead of reading past the level.
  const auto at = [&](int x, int y) {
    return level.Bytes.data() +
           (static_cast<std::size_t>(std::min(y, h - 1)) * static_cast<std::size_t>(w) +
            static_cast<std::size_t>(std::min(x, w - 1))) *
               n;
  };
  std::uint8_t* d = half.Bytes.data();
  for (int y = 0; y < half.Height; ++y)
    for (int x = 0; x < half.Width; ++x, d += n) {
      const std::uint8_t* p[4] = {at(2 * x, 2 * y), at(2 * x + 1, 2 * y), at(2 * x, 2 * y + 1),
                                  at(2 * x + 1, 2 * y + 1)};
      for (std::size_t c = 0; c < n; ++c)
        d[c] = static_cast<std::uint8_t>((p[0][c] + p[1][c] + p[2][c] + p[3][c] + 2) / 4);
    }
  return half;
}

TTextureLoad LoadTexture(const TContainer& image, const TEdition& edition) {
  TTextureLoad out;
  if (image.Type != XTypes::XImage) {
    out.Error = Format("container %d is not an image", {image.Id});
    return out;
  }
  TXImageBody body;
  try {
    body = ReadXImageBody(image.Bytes(), edition.IsQS());
  } catch (const EZypError& e) {
    out.Error = e.what();
    return out;
  }
  const std::uint32_t f = body.Format;
  // NoAlpha is set before the later checks, so it is reported even when the load then fails.
  out.NoAlpha = f == kFormatRgb || IsPaletted(f);
  if (body.Width == 0 || body.Height == 0) {
    out.Error = Format("an image of %dx%d pixels", {body.Width, body.Height});
    return out;
  }

  TTextureUpload upload;
  if (IsPaletted(f)) {
    if (std::string problem = PaletteProblem(image, body.PaletteId); !problem.empty()) {
      out.Error = std::move(problem);
      return out;
    }
    // An empty picture means the decode failed, and its error is passed on.
    const TImagePreview preview = ShowImage(image, edition, false);
    if (preview.Picture.Empty()) {
      out.Error = preview.Error;
      return out;
    }
    upload.Format = TTexelFormat::Rgba8;
    upload.Levels.push_back(LevelFromPicture(preview.Picture));
  } else {
    // A DXT format is tried first, then kFormatRgb, then any other number up to kLastPlainFormat
    // as RGBA.
    if (const auto dxt = DxtFormatOf(f)) {
      upload.Format = *dxt == TDxtFormat::Dxt1   ? TTexelFormat::Dxt1
                      : *dxt == TDxtFormat::Dxt3 ? TTexelFormat::Dxt3
                                                 : TTexelFormat::Dxt5;
    } else if (f == kFormatRgb) {
      upload.Format = TTexelFormat::Rgb8;
    } else if (f <= kLastPlainFormat) {
      upload.Format = TTexelFormat::Rgba8;
    } else {
      // Neither an upload nor an error is returned.
      return out;  // a format that is not uploaded
    }
    upload.Levels = StoredLevels(image, body, upload.Format, out.Error);
    // Error is set here only when level 0 did not fit.
    if (upload.Levels.empty()) return out;
  }
  // Compressed uploads keep only their stored levels.
  if (!IsCompressed(upload.Format)) CompleteChain(upload);
  out.Upload = std::move(upload);
  return out;
}

void TTextureUploads::Queue(TTextureUpload upload) {
  // A later upload of the same Name takes the waiting one's place, so the queue keeps one upload
  // per name in first-queued order.
  for (TTextureUpload& waiting : pending_)
    if (waiting.Name == upload.Name) {
      waiting = std::move(upload);
      return;
    }
  pending_.push_back(std::move(upload));
}

std::vector<TTextureUpload> TTextureUploads::Take() {
  std::vector<TTextureUpload> out;
  // The swap leaves the queue empty, so each upload is handed out only once.
  out.swap(pending_);
  return out;
}

}  // namespace dravik
