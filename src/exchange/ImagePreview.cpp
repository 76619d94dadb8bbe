/*
 * Turns an image container's body into a pixel buffer for display. ShowImage reads the body,
 * builds the info text and picks a decoder by format: DXT (9, 10, 11), paletted (7, 19), three
 * bytes a pixel (0) or four bytes a pixel for any other format. Each decoder checks the data
 * length first and reverses the stored rows, so stored row r lands in buffer row height - 1 - r;
 * DXT does this through a whole-image flip. With alpha display on, colours are blended over
 * CheckerGrey. Read and decode errors go into the preview's Error instead of escaping.
 */
#include "exchange/ImagePreview.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "document/Errors.h"
#include "document/Format.h"
#include "document/ZypCntrLib.h"
#include "schema/XImageBody.h"

namespace dravik {

TPixelBuffer::TPixelBuffer(int width, int height, int depth)
    : Width(std::max(width, 0)), Height(std::max(height, 0)), Depth(depth) {
  // A negative size becomes 0, which gives an empty zero-filled buffer.
  Pixels.assign(RowBytes() * static_cast<std::size_t>(Height), 0);
}

std::uint8_t BlendRounded(std::uint8_t c, std::uint8_t a, std::uint8_t bg) {
  // c x a/256 + bg x (256 - a)/256 is a multiple of 1/256, so the integer form rounds exactly as
  // the real-valued one does.
  const unsigned n = unsigned{c} * a + unsigned{bg} * (256u - a);
  unsigned q = n >> 8;
  const unsigned rest = n & 0xFF;
  // Ties round to even: c 255, a 128 and bg 0 give n 32640, that is q 127 with rest 128, and odd q
  // rounds up to 128.
  if (rest > 128 || (rest == 128 && (q & 1))) ++q;
  return static_cast<std::uint8_t>(q);
}

// ---- DXT blocks ---------------------------------------------------------------------------------

std::optional<TDxtFormat> DxtFormatOf(std::uint32_t format) {
  switch (format) {
    case 9: return TDxtFormat::Dxt1;
    case 10: return TDxtFormat::Dxt3;
    case 11: return TDxtFormat::Dxt5;
    default: return std::nullopt;
  }
}

std::uint64_t DxtImageBytes(TDxtFormat format, int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  // Blocks are counted rounding up, so 5 x 5 pixels need 2 x 2 blocks; a zero or negative side
  // needs nothing.
  return std::uint64_t((width + 3) / 4) * std::uint64_t((height + 3) / 4) * DxtBlockSize(format);
}

void CheckDxtData(std::size_t size, TDxtFormat format, int width, int height) {
  const std::uint64_t need = DxtImageBytes(format, width, height);
  // Only too little data throws; extra bytes beyond the need are accepted.
  if (need > size)
    throw EReadError(
        Format("%d bytes of DXT data, %d needed for %dx%d pixels", {size, need, width, height}));
}

namespace {

// A 5:6:5 colour widened by bit replication, as blue, green, red, alpha 255.
void Widen565(unsigned c, std::uint8_t* out) {
  const unsigned r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  // Bit replication fills the low bits from the top ones, so a 5-bit 31 widens to 255 and a 6-bit
  // 32 to 130.
  out[0] = static_cast<std::uint8_t>((b << 3) | (b >> 2));
  out[1] = static_cast<std::uint8_t>((g << 2) | (g >> 4));
  out[2] = static_cast<std::uint8_t>((r << 3) | (r >> 2));
  out[3] = 255;
}

std::uint64_t Load48(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 5; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

void Store48(std::uint8_t* p, std::uint64_t v) {
  for (int i = 0; i < 6; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Reverses the four pixel rows of one block.
void FlipBlockRows(std::uint8_t* block, TDxtFormat format) {
  // Colour data sits at the block start for DXT1 and after the 8 alpha bytes otherwise; its last
  // four bytes hold one index row each, so swapping bytes 4 with 7 and 5 with 6 reverses the rows.
  std::uint8_t* colour = format == TDxtFormat::Dxt1 ? block : block + 8;
  std::swap(colour[4], colour[7]);  // one index byte a row
  std::swap(colour[5], colour[6]);
  if (format == TDxtFormat::Dxt3) {
    // Explicit alpha: one 16-bit row of four nibbles a row.
    std::swap(block[0], block[6]);
    std::swap(block[1], block[7]);
    std::swap(block[2], block[4]);
    std::swap(block[3], block[5]);
  } else if (format == TDxtFormat::Dxt5) {
    // After the two endpoints, 48 bits of 3-bit indices: one 12-bit row a row.
    const std::uint64_t v = Load48(block + 2);
    // The 12-bit field at bit 0 trades places with the one at bit 36, and the field at bit 12 with
    // the one at bit 24.
    const std::uint64_t flipped = ((v >> 36) & 0xFFF) | (((v >> 24) & 0xFFF) << 12) |
                                  (((v >> 12) & 0xFFF) << 24) | ((v & 0xFFF) << 36);
    Store48(block + 2, flipped);
  }
}

}  // namespace

// Writes 16 pixels as blue, green, red, alpha, where pixel i is row i / 4 and column i % 4. Its
// colour index comes from bits 2i of the index word; for DXT3 and DXT5 the alpha byte is
// overwritten afterwards.
void DxtDecodeBlock(std::span<const std::uint8_t> block, TDxtFormat format, TDxtBlockPixels& out) {
  if (block.size() < DxtBlockSize(format))
    throw EReadError(Format("DXT block of %d bytes", {block.size()}));
  const std::uint8_t* b = block.data();
  const std::uint8_t* colour = format == TDxtFormat::Dxt1 ? b : b + 8;
  const unsigned c0 = colour[0] | (unsigned{colour[1]} << 8);
  const unsigned c1 = colour[2] | (unsigned{colour[3]} << 8);
  std::uint8_t codes[4][4];
  Widen565(c0, codes[0]);
  Widen565(c1, codes[1]);
  // Gives four colours unless the block is DXT1 with c0 <= c1, which gives three colours and index
  // 3 as transparent black; the division truncates, so endpoint channels 255 and 0 give 170 and
  // 85.
  if (format != TDxtFormat::Dxt1 || c0 > c1) {
    for (int k = 0; k < 3; ++k) {
      codes[2][k] = static_cast<std::uint8_t>((2 * codes[0][k] + codes[1][k]) / 3);
      codes[3][k] = static_cast<std::uint8_t>((codes[0][k] + 2 * codes[1][k]) / 3);
    }
    codes[2][3] = codes[3][3] = 255;
  } else {
    for (int k = 0; k < 3; ++k) {
      codes[2][k] = static_cast<std::uint8_t>((codes[0][k] + codes[1][k]) / 2);
      codes[3][k] = 0;
    }
    codes[2][3] = 255;
    codes[3][3] = 0;
  }
  const std::uint32_t indices = colour[4] | (std::uint32_t{colour[5]} << 8) |
                                (std::uint32_t{colour[6]} << 16) | (std::uint32_t{colour[7]} << 24);
  for (int i = 0; i < 16; ++i) std::memcpy(&out[4 * i], codes[(indices >> (2 * i)) & 3], 4);

  if (format == TDxtFormat::Dxt3) {
    for (int i = 0; i < 16; ++i) {
      // The low nibble comes first; multiplying by 17 maps 0..15 onto 0..255.
      const unsigned nibble = (b[i / 2] >> (4 * (i % 2))) & 0xF;
      out[4 * i + 3] = static_cast<std::uint8_t>(nibble * 17);
    }
  } else if (format == TDxtFormat::Dxt5) {
    const unsigned a0 = b[0], a1 = b[1];
    std::uint8_t alpha[8];
    alpha[0] = static_cast<std::uint8_t>(a0);
    alpha[1] = static_cast<std::uint8_t>(a1);
    // When a0 > a1 the table gets six interpolated values; otherwise it gets four, with 0 and 255
    // fixed at indices 6 and 7.
    if (a0 > a1) {
      for (unsigned i = 1; i < 7; ++i)
        alpha[1 + i] = static_cast<std::uint8_t>(((7 - i) * a0 + i * a1) / 7);
    } else {
      for (unsigned i = 1; i < 5; ++i)
        alpha[1 + i] = static_cast<std::uint8_t>(((5 - i) * a0 + i * a1) / 5);
      alpha[6] = 0;
      alpha[7] = 255;
    }
    const std::uint64_t bits = Load48(b + 2);
    for (int i = 0; i < 16; ++i) out[4 * i + 3] = alpha[(bits >> (3 * i)) & 7];
  }
}

void DxtFlipVertical(std::span<std::uint8_t> data, TDxtFormat format, int width, int height) {
  CheckDxtData(data.size(), format, width, height);
  if (width <= 0 || height <= 0) return;
  const std::size_t blockSize = DxtBlockSize(format);
  const std::size_t rowBytes = static_cast<std::size_t>((width + 3) / 4) * blockSize;
  const std::size_t rows = static_cast<std::size_t>((height + 3) / 4);
  std::uint8_t* p = data.data();
  // Swaps whole block rows end for end, leaving the middle row of an odd count in place; the next
  // loop then reverses the pixel rows inside every block, including that middle one.
  for (std::size_t r = 0; r < rows / 2; ++r)
    std::swap_ranges(p + r * rowBytes, p + (r + 1) * rowBytes, p + (rows - 1 - r) * rowBytes);
  for (std::size_t at = 0; at < rows * rowBytes; at += blockSize) FlipBlockRows(p + at, format);
}

void BlitBlock(TBlitTarget& target, const TDxtBlockPixels& pixels, int x, int y) {
  TPixelBuffer& bitmap = *target.Bitmap;
  for (int i = 0; i < 4; ++i) {
    // Every row moves up by PaddingRows, so the unused rows that the flip brought to the front
    // fall above the buffer: height 6 has 2 such rows, and the row < 0 test skips them.
    const int row = y + i - target.PaddingRows;
    if (row < 0 || row >= bitmap.Height) continue;
    // Without alpha display, a block row that lies wholly inside the width is copied as 16 bytes
    // at once; otherwise each pixel is clipped and written on its own.
    if (!target.ShowAlpha && x >= 0 && x + 4 <= bitmap.Width) {
      std::memcpy(bitmap.Pixel(x, row), &pixels[static_cast<std::size_t>(16 * i)], 16);
      continue;
    }
    for (int j = 0; j < 4; ++j) {
      const int column = x + j;
      if (column < 0 || column >= bitmap.Width) continue;
      const std::uint8_t* s = &pixels[static_cast<std::size_t>(4 * (4 * i + j))];
      std::uint8_t* d = bitmap.Pixel(column, row);
      if (!target.ShowAlpha) {
        std::memcpy(d, s, 4);
        continue;
      }
      // With alpha display on, the colour is blended over the checker grey at the buffer position,
      // and the alpha byte is kept.
      const std::uint8_t bg = CheckerGrey(column, row);
      for (int k = 0; k < 3; ++k) d[k] = BlendShift(s[k], s[3], bg);
      d[3] = s[3];
    }
  }
}

// ---- The preview --------------------------------------------------------------------------------

namespace {

void NeedPixelBytes(std::size_t have, int width, int height, int bytesPerPixel) {
  // The product is 64-bit, so large sizes cannot wrap before the comparison.
  const std::uint64_t need = std::uint64_t(width) * std::uint64_t(height) * bytesPerPixel;
  if (need > have)
    throw EReadError(
        Format("%d bytes of pixel data, %d needed for %dx%d pixels", {have, need, width, height}));
}

TPixelBuffer DecodeDxt(std::span<const std::uint8_t> data, TDxtFormat format, int width, int height,
                       bool showAlpha) {
  CheckDxtData(data.size(), format, width, height);
  // The flip works in place, so it runs on a copy of just the needed bytes and not on the
  // container's data.
  const std::size_t size = static_cast<std::size_t>(DxtImageBytes(format, width, height));
  // Flip a copy so that the block rows come top first, like the picture's rows.
  std::vector<std::uint8_t> copy(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(size));
  DxtFlipVertical(copy, format, width, height);
  TPixelBuffer bitmap(width, height, 32);
  // Padding rows: height 6 gives 2, and any multiple of 4 gives 0.
  TBlitTarget target{&bitmap, showAlpha, (4 - height % 4) % 4};
  DxtDecodeImage(copy, format, width, height, [&](const TDxtBlockPixels& pixels, int x, int y) {
    BlitBlock(target, pixels, x, y);
  });
  return bitmap;
}

// The 4-byte entries of the palette an image names; none when there is no such container.
std::span<const std::uint8_t> PaletteEntries(const TContainer& image, std::uint32_t id) {
  constexpr std::size_t kFirstEntry = 11;  // 3 header bytes and 8 bytes not read here
  // Id 0, an image without an owner, or an Id past the owner's list yields no entries.
  if (id == 0 || !image.Owner || id >= static_cast<std::uint32_t>(image.Owner->Count())) return {};
  const TContainer* palette = image.Owner->Get(static_cast<std::int32_t>(id));
  if (!palette || palette->Size() < static_cast<std::int32_t>(kFirstEntry)) return {};
  // A trailing partial entry is dropped: a 24-byte palette body leaves 13 bytes after the start,
  // which gives 3 entries.
  const std::size_t entries = (palette->Bytes().size() - kFirstEntry) / 4;
  return palette->Bytes().subspan(kFirstEntry, entries * 4);
}

TPixelBuffer DecodePaletted(std::span<const std::uint8_t> data,
                            std::span<const std::uint8_t> palette, int width, int height,
                            bool showAlpha) {
  NeedPixelBytes(data.size(), width, height, 1);
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const std::size_t entries = palette.size() / 4;
  if (count > 0) {
    // The largest index is checked once up front, so the lookups in the loop stay in range; an
    // empty palette rejects any picture that has at least one pixel.
    const std::uint8_t top =
        *std::max_element(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(count));
    if (top >= entries)
      throw EReadError(
          Format("palette index %d beyond the %d entries of the palette", {top, entries}));
  }
  TPixelBuffer bitmap(width, height, 32);
  const std::uint8_t* s = data.data();
  for (int r = 0; r < height; ++r) {
    std::uint8_t* d = bitmap.Pixel(0, height - 1 - r);
    for (int x = 0; x < width; ++x, ++s, d += 4) {
      const std::uint8_t* entry = &palette[std::size_t{*s} * 4];
      std::memcpy(d, entry, 4);
      if (!showAlpha) continue;
      const std::uint8_t bg = CheckerGrey(x, r);
      // Uses the rounded blend with the entry's own alpha; the alpha byte copied from the entry is
      // kept.
      for (int k = 0; k < 3; ++k) d[k] = BlendRounded(entry[k], entry[3], bg);
    }
  }
  return bitmap;
}

TPixelBuffer DecodeRgb(std::span<const std::uint8_t> data, int width, int height) {
  NeedPixelBytes(data.size(), width, height, 3);
  TPixelBuffer bitmap(width, height, 24);
  const std::uint8_t* s = data.data();
  for (int r = 0; r < height; ++r) {
    std::uint8_t* d = bitmap.Pixel(0, height - 1 - r);
    for (int x = 0; x < width; ++x, s += 3, d += 3) {
      // Source bytes red, green, blue are stored as blue, green, red; the output is 24-bit with no
      // alpha, so nothing is blended.
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    }
  }
  return bitmap;
}

TPixelBuffer DecodeRgba(std::span<const std::uint8_t> data, int width, int height, bool showAlpha) {
  NeedPixelBytes(data.size(), width, height, 4);
  TPixelBuffer bitmap(width, height, 32);
  const std::uint8_t* s = data.data();
  for (int r = 0; r < height; ++r) {
    std::uint8_t* d = bitmap.Pixel(0, height - 1 - r);
    for (int x = 0; x < width; ++x, s += 4, d += 4) {
      // Applies the same channel swap as the three-byte case, with alpha kept last.
      const std::uint8_t bgra[4] = {s[2], s[1], s[0], s[3]};
      std::memcpy(d, bgra, 4);
      if (!showAlpha) continue;
      const std::uint8_t bg = CheckerGrey(x, r);
      for (int k = 0; k < 3; ++k) d[k] = BlendShift(bgra[k], bgra[3], bg);
    }
  }
  return bitmap;
}

}  // namespace

TImagePreview ShowImage(const TContainer& image, const TEdition& edition, bool showAlpha) {
  TImagePreview preview;
  TXImageBody body;
  try {
    // A body that fails to read gives only Error: no info text, depth or picture.
    body = ReadXImageBody(image.Bytes(), edition.IsQS());
  } catch (const EZypError& e) {
    preview.Error = e.what();
    return preview;
  }
  const bool paletted = body.Format == 7 || body.Format == 19;
  // Depth follows the decoder: 24 for format 0, 8 for paletted and 32 otherwise, although the
  // paletted picture itself is built at 32 bits.
  preview.Depth = body.Format == 0 ? 24 : paletted ? 8 : 32;
  preview.InfoText = Format(
      "XImage [%d] - %dx%dx%dbit%sMaps:%d Size:%d",
      {image.Id, body.Width, body.Height, preview.Depth, "\r\n", body.MipLevels, body.DataSize});
  const std::span<const std::uint8_t> data = image.Bytes().subspan(body.DataOffset, body.DataSize);
  const int width = body.Width, height = body.Height;
  try {
    if (const auto dxt = DxtFormatOf(body.Format)) {
      preview.Picture = DecodeDxt(data, *dxt, width, height, showAlpha);
    } else if (paletted) {
      preview.Picture =
          DecodePaletted(data, PaletteEntries(image, body.PaletteId), width, height, showAlpha);
    } else if (body.Format == 0) {
      preview.Picture = DecodeRgb(data, width, height);
    } else {
      preview.Picture = DecodeRgba(data, width, height, showAlpha);
    }
  } catch (const std::exception& e) {
    // Any exception during decoding leaves an empty picture but keeps the info text and depth.
    preview.Picture = TPixelBuffer();
    preview.Error = e.what();
  }
  return preview;
}

}  // namespace dravik
