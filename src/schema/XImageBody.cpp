/*
 * Walks an image body once, front to back, keeping each scalar field and the body offset of each
 * variable-length part, so later readers seek straight to the name index, the lists, the data
 * size, the pixels or the palette reference. Lists and pixel data are skipped, not copied.
 */
#include "schema/XImageBody.h"

#include "document/ByteReader.h"
#include "document/ZypCntrLib.h"
#include "schema/ValueNameTables.h"

namespace dravik {

// Format 9 or above adds the compression mode and one unread byte; 8 or below adds nothing.
bool XImageHasCompression(std::uint32_t format) { return format > 8; }

TXImageBody ReadXImageBody(std::span<const std::uint8_t> bytes, bool editionBlock) {
  TXImageBody b;
  ByteReader r(bytes);
  r.Skip(kBodyHeaderSize);
  b.NameOffset = r.Pos();
  b.NameIndex = static_cast<std::uint32_t>(ReadVarInt(r));
  b.Width = r.U16();
  b.Height = r.U16();
  b.MipField = r.U16();
  b.MipLevels = static_cast<std::uint8_t>(b.MipField & 0xFF);
  b.Flags = r.U16();
  b.HasEditionBlock = editionBlock;
  if (editionBlock) r.Skip(4);
  b.PitchCount = r.U8();
  b.PitchesOffset = r.Pos();
  // Skipped, not read: only the list's start is kept, so a body too short for it fails here.
  r.Skip(std::uint64_t{b.PitchCount} * 4);
  b.LevelOffsetCount = r.U8();
  b.LevelOffsetsOffset = r.Pos();
  r.Skip(std::uint64_t{b.LevelOffsetCount} * 4);
  b.Format = r.U32();
  b.HasCompression = XImageHasCompression(b.Format);
  if (b.HasCompression) {
    b.Compression = r.U32();
    r.Skip(1);
  }
  b.DataSizeOffset = r.Pos();
  b.DataSize = static_cast<std::uint32_t>(ReadVarInt(r));
  b.DataOffset = r.Pos();
  r.Skip(std::uint64_t{b.DataSize});
  b.PaletteOffset = r.Pos();
  b.PaletteId = static_cast<std::uint32_t>(ReadVarInt(r));
  b.End = r.Pos();
  return b;
}

std::string XImageFormatName(std::uint32_t format, bool newFormatTable) {
  return EnumName(newFormatTable ? ImageFormatNames : ImageFormatNamesOld, format);
}

std::string XImageCompressionName(std::uint32_t mode) { return EnumName(DxtModeNames, mode); }

}  // namespace dravik
