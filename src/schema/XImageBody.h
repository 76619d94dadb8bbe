// The layout of an image container's body, read once by one bounded reader for everybody who
// needs it: the class tree's caption, the image preview, the image-information labels and the
// texture upload. The result holds values and offsets into the body, never addresses, so it stays
// meaningful for as long as the body is not rewritten.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace dravik {

struct TXImageBody {
  std::size_t NameOffset = 0;  // the name's string index (a varint)
  std::uint32_t NameIndex = 0;
  std::uint16_t Width = 0;  // of the largest level, in pixels
  std::uint16_t Height = 0;
  std::uint16_t MipField = 0;  // as stored; only its low byte counts
  std::uint8_t MipLevels = 0;  // the low byte of MipField
  std::uint16_t Flags = 0;
  bool HasEditionBlock = false;  // the 4 uninterpreted bytes after the flags
  std::uint8_t PitchCount = 0;
  std::size_t PitchesOffset = 0;  // PitchCount little-endian u32, largest level first
  std::uint8_t LevelOffsetCount = 0;
  std::size_t LevelOffsetsOffset = 0;  // LevelOffsetCount u32, counted from DataOffset
  std::uint32_t Format = 0;
  bool HasCompression = false;
  std::uint32_t Compression = 0;   // index into DxtModeNames; 0 when absent
  std::size_t DataSizeOffset = 0;  // the data size (a varint)
  std::uint32_t DataSize = 0;
  std::size_t DataOffset = 0;     // DataSize bytes of pixel data, all levels
  std::size_t PaletteOffset = 0;  // the palette's container Id (a varint)
  std::uint32_t PaletteId = 0;    // 0 = no palette
  std::size_t End = 0;            // just after the palette reference
};

// Whether the 5-byte compression field (mode, then one byte nobody reads) follows the format.
// The same rule in every edition, so that every reader agrees on where the pixel data starts.
bool XImageHasCompression(std::uint32_t format);

// Reads the layout of a body given with its 3 header bytes. `editionBlock` is true in the edition
// whose images carry 4 more bytes after the flags. Throws EReadError when a field, a list or the
// pixel data does not fit in the bytes given; nothing is read outside them.
TXImageBody ReadXImageBody(std::span<const std::uint8_t> bytes, bool editionBlock);

// The names shown for the stored format and compression mode; "[OUT]%d" for numbers beyond the
// tables. `newFormatTable` selects the larger format table of the later editions.
std::string XImageFormatName(std::uint32_t format, bool newFormatTable);
std::string XImageCompressionName(std::uint32_t mode);

}  // namespace dravik
