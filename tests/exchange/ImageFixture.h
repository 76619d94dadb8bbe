// Image container bodies, DXT blocks and TGA files written byte by byte for the image tests. They
// share no code with the program's body writer or TGA encoder.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "support/WalkFixture.h"
#include "support/ZypFileBuilder.h"

namespace dravik::test {

struct ImageFields {
  std::uint32_t name = 1;
  std::uint16_t width = 0, height = 0, mipField = 1, flags = 0;
  bool editionBlock = false;
  std::array<std::uint8_t, 4> block{0xB1, 0xB2, 0xB3, 0xB4};
  std::vector<std::uint32_t> pitches{};
  std::vector<std::uint32_t> offsets{};
  std::uint32_t format = 0;
  std::uint32_t compression = 0;  // with the byte after it, written for formats above 8
  Bytes data;
  std::uint32_t palette = 0;
};

inline Bytes ImageBody(const ImageFields& s) {
  Bytes b{0, 0, 0};
  PutVar(b, s.name);
  PutU16(b, s.width);
  PutU16(b, s.height);
  PutU16(b, s.mipField);
  PutU16(b, s.flags);
  if (s.editionBlock) b.insert(b.end(), s.block.begin(), s.block.end());
  b.push_back(static_cast<std::uint8_t>(s.pitches.size()));
  for (auto p : s.pitches) PutU32(b, p);
  b.push_back(static_cast<std::uint8_t>(s.offsets.size()));
  for (auto o : s.offsets) PutU32(b, o);
  PutU32(b, s.format);
  if (s.format > 8) {
    PutU32(b, s.compression);
    b.push_back(0);
  }
  PutVar(b, static_cast<std::uint32_t>(s.data.size()));
  b.insert(b.end(), s.data.begin(), s.data.end());
  PutVar(b, s.palette);
  return b;
}

// An image of one level.
inline ImageFields Image(std::uint16_t width, std::uint16_t height, std::uint32_t format,
                         Bytes data) {
  ImageFields s;
  s.width = width;
  s.height = height;
  s.format = format;
  s.data = std::move(data);
  return s;
}

// An XPalette body: 3 header bytes, 8 bytes nobody reads, entries of blue, green, red, alpha.
inline Bytes PaletteBody(std::initializer_list<std::array<std::uint8_t, 4>> entries) {
  Bytes b(11, 0x99);
  b[0] = b[1] = b[2] = 0;
  for (const auto& e : entries) b.insert(b.end(), e.begin(), e.end());
  return b;
}

// ---- DXT blocks ----
inline std::uint16_t Rgb565(unsigned r5, unsigned g6, unsigned b5) {
  return static_cast<std::uint16_t>((r5 << 11) | (g6 << 5) | b5);
}
// A colour block: two endpoints and the 2-bit index of each pixel row (4 indices, column 0 first).
inline Bytes ColourBlock(std::uint16_t c0, std::uint16_t c1,
                         const std::array<std::array<int, 4>, 4>& rows) {
  Bytes b;
  PutU16(b, c0);
  PutU16(b, c1);
  for (const auto& row : rows) {
    std::uint8_t byte = 0;
    for (int j = 0; j < 4; ++j) byte = static_cast<std::uint8_t>(byte | (row[j] << (2 * j)));
    b.push_back(byte);
  }
  return b;
}
inline Bytes SolidRows(std::uint16_t c0, std::uint16_t c1, std::array<int, 4> rowIndex) {
  std::array<std::array<int, 4>, 4> rows{};
  for (int i = 0; i < 4; ++i) rows[i].fill(rowIndex[i]);
  return ColourBlock(c0, c1, rows);
}
// DXT3 alpha: 16 nibbles, pixel 0 first.
inline Bytes ExplicitAlpha(const std::array<int, 16>& nibbles) {
  Bytes b;
  for (int i = 0; i < 16; i += 2)
    b.push_back(static_cast<std::uint8_t>(nibbles[i] | (nibbles[i + 1] << 4)));
  return b;
}
// DXT5 alpha: two endpoints and 16 3-bit indices, pixel 0 first.
inline Bytes InterpolatedAlpha(std::uint8_t a0, std::uint8_t a1, const std::array<int, 16>& index) {
  Bytes b{a0, a1};
  std::uint64_t bits = 0;
  for (int i = 0; i < 16; ++i) bits |= std::uint64_t(index[i]) << (3 * i);
  for (int i = 0; i < 6; ++i) b.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  return b;
}

// ---- TGA files ----
struct TgaFields {
  std::uint8_t idLength = 0, mapType = 0, imageType = 2;
  std::uint16_t mapLength = 0;
  std::uint8_t mapEntryBits = 0;
  std::uint16_t width = 0, height = 0;
  std::uint8_t depth = 24, descriptor = 0;
  Bytes pixels;  // as stored
};
inline Bytes TgaFile(const TgaFields& s) {
  Bytes b{s.idLength, s.mapType, s.imageType, 0, 0};
  PutU16(b, s.mapLength);
  b.push_back(s.mapEntryBits);
  PutU32(b, 0);
  PutU16(b, s.width);
  PutU16(b, s.height);
  b.push_back(s.depth);
  b.push_back(s.descriptor);
  b.insert(b.end(), s.idLength, 0x1D);
  b.insert(b.end(), std::size_t{s.mapLength} * ((s.mapEntryBits + 7u) / 8u), 0x3C);
  b.insert(b.end(), s.pixels.begin(), s.pixels.end());
  return b;
}

// Pixels numbered so that every byte tells where it came from.
inline Bytes Numbered(std::size_t count, std::uint8_t seed = 0) {
  Bytes b(count);
  for (std::size_t i = 0; i < count; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + seed);
  return b;
}

}  // namespace dravik::test
