// The image preview: the largest level of an image container decoded into a plain picture, which
// the Image View page shows and the TGA export writes. Uncompressed RGB and RGBA, paletted images
// and DXT1/3/5 blocks; optionally blended over a checkerboard so that transparency shows.
//
// Every size a body states (width x height x bytes per pixel, the DXT blocks, the palette indices
// against the palette's entries) is checked before anything is decoded: a body that does not hold
// its picture gives an empty picture and the reason, never a read outside the body.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/Edition.h"

namespace dravik {

class TContainer;

// A picture in memory: rows from the top, each row packed (Width x bytes per pixel, no padding).
// A 32-bit pixel is blue, green, red, alpha (the alpha as stored; the checkerboard blend is what
// shows transparency, so the page draws the picture without its alpha); a 24-bit pixel is blue,
// green, red. A new picture is black.
struct TPixelBuffer {
  int Width = 0;
  int Height = 0;
  int Depth = 32;  // bits per pixel: 24 or 32
  std::vector<std::uint8_t> Pixels;

  TPixelBuffer() = default;
  TPixelBuffer(int width, int height, int depth);

  bool Empty() const { return Pixels.empty(); }
  int BytesPerPixel() const { return Depth / 8; }
  std::size_t RowBytes() const { return static_cast<std::size_t>(Width) * BytesPerPixel(); }
  std::uint8_t* Pixel(int x, int y) {
    return Pixels.data() + static_cast<std::size_t>(y) * RowBytes() +
           static_cast<std::size_t>(x) * BytesPerPixel();
  }
  const std::uint8_t* Pixel(int x, int y) const {
    return const_cast<TPixelBuffer*>(this)->Pixel(x, y);
  }
};

// ---- Checkerboard ------------------------------------------------------------------------------
// Cells of 8 x 8 pixels: grey 192 where the column and row cell indices are both even or both odd,
// white 255 elsewhere.
inline std::uint8_t CheckerGrey(int x, int y) { return ((x / 8) % 2 == (y / 8) % 2) ? 192 : 255; }

// A colour over the checkerboard grey bg by its alpha: bg + ((c - bg) x a >> 8), the shift
// rounding down, so the result never leaves 0 to 255.
inline std::uint8_t BlendShift(std::uint8_t c, std::uint8_t a, std::uint8_t bg) {
  return static_cast<std::uint8_t>(bg + (((c - bg) * a) >> 8));
}

// The same with F = a / 256 and c x F + bg x (1 - F) rounded to the nearest, a tie to even (the
// blend of paletted images).
std::uint8_t BlendRounded(std::uint8_t c, std::uint8_t a, std::uint8_t bg);

// ---- DXT blocks ---------------------------------------------------------------------------------
enum class TDxtFormat { Dxt1, Dxt3, Dxt5 };

// The DXT format of an image format number: 9 DXT1, 10 DXT3, 11 DXT5 (in every edition).
std::optional<TDxtFormat> DxtFormatOf(std::uint32_t format);
constexpr std::size_t DxtBlockSize(TDxtFormat format) {
  return format == TDxtFormat::Dxt1 ? 8 : 16;
}
// Bytes of the blocks that cover width x height pixels: rows of ceil(width / 4) blocks,
// ceil(height / 4) rows. 64-bit, for comparing with the bytes at hand.
std::uint64_t DxtImageBytes(TDxtFormat format, int width, int height);

// 4 rows of 4 pixels, each blue, green, red, alpha.
using TDxtBlockPixels = std::array<std::uint8_t, 64>;

// Decodes one block (8 bytes for DXT1, else 16; EReadError when fewer are given).
void DxtDecodeBlock(std::span<const std::uint8_t> block, TDxtFormat format, TDxtBlockPixels& out);

// Turns a DXT image upside down in place: the block rows in reverse order, and inside every block
// the four pixel rows reversed (the colour indices, and the alpha rows: 16-bit rows of DXT3,
// 12-bit index rows of DXT5). Nothing happens without width or height. EReadError, changing
// nothing, when the data is shorter than the blocks of the image.
void DxtFlipVertical(std::span<std::uint8_t> data, TDxtFormat format, int width, int height);

// Throws EReadError unless `size` bytes hold the blocks of a width x height image.
void CheckDxtData(std::size_t size, TDxtFormat format, int width, int height);

// Decodes block by block, block rows from the first stored one, blocks from left to right, and
// hands each block's pixels to the writer with the position of its top-left pixel
// (x = 4 x block column, y = 4 x block row).
template <typename BlockWriter>
void DxtDecodeImage(std::span<const std::uint8_t> data, TDxtFormat format, int width, int height,
                    BlockWriter&& writeBlock) {
  CheckDxtData(data.size(), format, width, height);
  if (width <= 0 || height <= 0) return;
  const std::size_t blockSize = DxtBlockSize(format);
  const int columns = (width + 3) / 4;
  const int rows = (height + 3) / 4;
  TDxtBlockPixels pixels;
  std::size_t at = 0;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column, at += blockSize) {
      DxtDecodeBlock(data.subspan(at, blockSize), format, pixels);
      writeBlock(pixels, 4 * column, 4 * row);
    }
}

// What the preview's block writer writes into. After the flip the padding rows of the last stored
// block row (when the height is not a multiple of 4) come first; they are skipped, so stored row r
// lands on picture row height - 1 - r as in the uncompressed formats.
struct TBlitTarget {
  TPixelBuffer* Bitmap = nullptr;  // 32-bit
  bool ShowAlpha = false;
  int PaddingRows = 0;
};

// The preview's block writer: pixel (i, j) of the block (row i, column j) goes to picture column
// x + j and row y + i - PaddingRows, pixels outside the picture skipped; with the alpha display
// each colour is blended over the checkerboard (BlendShift).
void BlitBlock(TBlitTarget& target, const TDxtBlockPixels& pixels, int x, int y);

// ---- The preview --------------------------------------------------------------------------------
struct TImagePreview {
  TPixelBuffer Picture;  // empty when the body holds no picture
  int Depth = 0;         // for the info text: 24 (format 0), 8 (paletted) or 32
  // "XImage [%d] - %dx%dx%dbit\r\nMaps:%d Size:%d"; empty only when the body's fields could not
  // be read at all.
  std::string InfoText;
  std::string Error;  // why the picture is empty; "" when it is not
};

// Decodes the largest level of an XImage container (layout read with the edition block in the QS
// layouts); a paletted image takes its colours from the XPalette container its body names,
// found in the container's own list. With showAlpha the colours are blended over the
// checkerboard. Errors (a short body, even a picture too large for memory) end in an empty
// picture and their reason.
TImagePreview ShowImage(const TContainer& image, const TEdition& edition, bool showAlpha);

}  // namespace dravik
