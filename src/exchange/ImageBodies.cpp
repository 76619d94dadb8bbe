/*
 * Builds image container bodies through one writer. WriteXImageBody checks the level list, then
 * appends the header fields, the pitch and offset lists, the format fields, the levels back to
 * back and the palette Id after three zero bytes. Each sample builder fills a TNewXImage and
 * passes it to that writer, except the palette, whose bytes are written directly. The DXT sample
 * encodes its blocks by hand, with stored block row 0 at the bottom of the picture.
 */
#include "exchange/ImageBodies.h"

#include "document/ByteWriter.h"
#include "document/Errors.h"
#include "document/ZypCntrLib.h"
#include "schema/XImageBody.h"

namespace dravik {

std::vector<std::uint8_t> WriteXImageBody(const TNewXImage& image) {
  const std::size_t levels = image.Levels.size();
  // All three checks run before any byte is written, so a throw returns no partial body; the level
  // count must also fit the one-byte counts written before the pitch and offset lists.
  if (levels > 255) throw ERangeError("an image of more than 255 levels");
  if (image.Pitches.size() != levels) throw ERangeError("a pitch for every level");
  std::uint64_t total = 0;
  for (const auto& level : image.Levels) total += level.size();
  if (total > kMaxVarInt) throw ERangeError("pixel data beyond what a data size can state");

  std::vector<std::uint8_t> b{0, 0, 0};
  ByteWriter w(b);
  w.Reserve(64 + static_cast<std::size_t>(total));
  w.VarInt(image.NameIndex);
  w.U16(image.Width).U16(image.Height).U16(static_cast<std::uint16_t>(levels)).U16(image.Flags);
  if (image.EditionBlock) w.Bytes(*image.EditionBlock);
  w.U8(static_cast<std::uint8_t>(levels));
  for (std::uint32_t pitch : image.Pitches) w.U32(pitch);
  w.U8(static_cast<std::uint8_t>(levels));
  // Each offset is the sum of the earlier levels' sizes: levels of 4096, 1024 and 256 bytes get 0,
  // 4096 and 5120.
  std::uint32_t offset = 0;
  for (const auto& level : image.Levels) {
    w.U32(offset);
    offset += static_cast<std::uint32_t>(level.size());
  }
  w.U32(image.Format);
  if (XImageHasCompression(image.Format)) w.U32(image.Compression).U8(0);
  // The data size is the sum checked above; the levels follow it in list order.
  w.VarInt(static_cast<std::uint32_t>(total));
  for (const auto& level : image.Levels) w.Bytes(level);
  w.VarInt(image.PaletteId);
  return b;
}

// ---- Demonstration images
// ------------------------------------------------------------------------

namespace {

std::uint16_t Pack565(unsigned r, unsigned g, unsigned b) {
  // Drops the low bits of each 8-bit channel: (255, 128, 64) packs to 31, 32 and 8, that is
  // 0xFC08.
  return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

}  // namespace

std::vector<std::uint8_t> SampleDxtImageBody(std::uint32_t nameIndex, bool dxt5) {
  constexpr int kSize = 64, kBlocks = kSize / 4;
  std::vector<std::uint8_t> data;
  ByteWriter w(data);
  // Block rows are stored bottom first: stored block row 0 is the bottom of the picture.
  for (int row = 0; row < kBlocks; ++row)
    for (int column = 0; column < kBlocks; ++column) {
      if (dxt5) {
        // Alpha from 0 at the bottom to 255 at the top, interpolated inside the block rows.
        const unsigned low = static_cast<unsigned>(row * 255 / kBlocks);
        const unsigned high = static_cast<unsigned>((row + 1) * 255 / kBlocks);
        // a0 > a1: eight-value mode
        w.U8(static_cast<std::uint8_t>(high)).U8(static_cast<std::uint8_t>(low));
        // Pixel rows 0 (bottom of the block) to 3 take the indices 1 (a1), 7, 5, 3.
        const std::uint64_t rows[4] = {1, 7, 5, 3};
        std::uint64_t bits = 0;
        // Pixel i takes 3 bits at bit 3i, so each pixel row is 12 bits; with a0 15 and a1 0, the
        // rows decode to alpha 0, 2, 6 and 10.
        for (int i = 0; i < 16; ++i) bits |= rows[i / 4] << (3 * i);
        w.U16(static_cast<std::uint16_t>(bits)).U32(static_cast<std::uint32_t>(bits >> 16));
      }
      const unsigned r = static_cast<unsigned>(column * 255 / (kBlocks - 1));
      const unsigned g = static_cast<unsigned>(row * 255 / (kBlocks - 1));
      const std::uint16_t c0 = Pack565(r, g, 255 - r / 2);
      const std::uint16_t c1 = Pack565(r / 2, g / 2, 64);
      // DXT1 would read c0 <= c1 as three colours; the sample wants four.
      const std::uint16_t hi = c0 > c1 ? c0 : c1, lo = c0 > c1 ? c1 : c0;
      w.U16(hi).U16(lo);
      // A diagonal: index (i + j) mod 4 at row i, column j.
      for (int i = 0; i < 4; ++i) {
        // Each byte is one pixel row, 2 bits a pixel at bit 2j: row 0 holds indices 0, 1, 2, 3 and
        // gives byte 228, and row 1 gives 57.
        std::uint8_t byte = 0;
        for (int j = 0; j < 4; ++j)
          byte = static_cast<std::uint8_t>(byte | (((i + j) & 3) << (2 * j)));
        w.U8(byte);
      }
    }
  TNewXImage image;
  image.NameIndex = nameIndex;
  image.Width = image.Height = kSize;
  image.Flags = dxt5 ? 2 : 0;
  image.Format = dxt5 ? 11 : 9;
  image.Compression = dxt5 ? 4 : 2;  // ForceDXT5, ForceDXT1
  // With a single level, its pitch is the whole data size: 256 blocks of 8 bytes (2048) for DXT1,
  // or of 16 bytes (4096) for DXT5.
  image.Pitches = {static_cast<std::uint32_t>(data.size())};
  image.Levels = {std::move(data)};
  return WriteXImageBody(image);
}

std::vector<std::uint8_t> SamplePalettedImageBody(std::uint32_t nameIndex,
                                                  std::uint32_t paletteId) {
  constexpr int kSize = 32;
  std::vector<std::uint8_t> data;
  // ((x + r) / 4) % 16 makes diagonal bands four pixels wide and never exceeds 15, which stays
  // inside the 16 entries of SamplePaletteBody.
  for (int r = 0; r < kSize; ++r)
    for (int x = 0; x < kSize; ++x)
      data.push_back(static_cast<std::uint8_t>(((x + r) / 4) % 16));  // diagonal bands
  TNewXImage image;
  image.NameIndex = nameIndex;
  image.Width = image.Height = kSize;
  image.Format = 7;  // P8
  image.Pitches = {kSize};
  image.Levels = {std::move(data)};
  image.PaletteId = paletteId;
  return WriteXImageBody(image);
}

std::vector<std::uint8_t> SamplePaletteBody() {
  std::vector<std::uint8_t> b(3 + 8, 0);
  ByteWriter w(b);
  // The 11 zero bytes before the loop match the offset where the preview starts reading entries;
  // entry 3, for example, is blue 207, green 35, red 48, alpha 128.
  for (unsigned i = 0; i < 16; ++i) {
    w.U8(static_cast<std::uint8_t>(255 - i * 16));            // blue
    w.U8(static_cast<std::uint8_t>((i * 97) & 0xFF));         // green
    w.U8(static_cast<std::uint8_t>(i * 16));                  // red
    w.U8(static_cast<std::uint8_t>(i % 4 == 3 ? 128 : 255));  // every fourth half clear
  }
  return b;
}

}  // namespace dravik
