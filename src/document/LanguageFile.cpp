/*
 * Reads language files into TBinFile: ReadBinFile checks the 8-byte header, takes the block the
 * header sizes, reads the item count and item size from that block, and checks each item's text
 * offset and terminator before keeping a copy of the block. Text later reads strings straight from
 * that copy by offset, relying on those checks.
 */
#include "document/LanguageFile.h"

#include <cstring>

#include "document/ByteReader.h"
#include "document/Errors.h"
#include "document/Format.h"

namespace dravik {

namespace {
constexpr std::size_t kBlockStart = 8;    // file offset of the block
constexpr std::size_t kItemsInBlock = 8;  // block offset of the first item
}  // namespace

std::string TBinFile::Text(std::size_t i) const {
  // The reader checked the offset and the terminator of every item.
  const auto* start = reinterpret_cast<const char*>(Block.data()) + Items.at(i).TextOffset;
  return std::string(start);
}

TBinFile ReadBinFile(std::span<const std::uint8_t> file) {
  TBinFile bin;
  ByteReader r(file);
  if (!r.Has(kBlockStart)) throw EReadError("the file is shorter than its 8-byte header");
  bin.Header = r.U32();
  bin.BlockSize = r.U32();
  if (!r.Has(bin.BlockSize))
    throw EReadError(Format("the block of %d bytes runs past the end of the file (%d bytes left)",
                            {bin.BlockSize, r.Left()}));
  const auto block = r.Take(bin.BlockSize);
  if (block.size() < kItemsInBlock)
    throw EReadError(Format("the block of %d bytes has no room for its item count and item size",
                            {bin.BlockSize}));

  ByteReader b(block);
  bin.Count = b.U32();
  bin.ItemSize = b.U32();
  if (bin.ItemSize != kBinItemSize)
    throw EReadError(Format("the item size is %d, not %d", {bin.ItemSize, kBinItemSize}));
  // Done in 64 bits so a huge count cannot wrap: 0x20000000 items of 8 bytes is 4 GiB, which would
  // be 0 in 32 bits.
  const std::uint64_t itemBytes = std::uint64_t{bin.Count} * bin.ItemSize;
  if (!b.Has(itemBytes))
    throw EReadError(Format("%d items of %d bytes do not fit in a block of %d bytes",
                            {bin.Count, bin.ItemSize, bin.BlockSize}));

  bin.Items.resize(bin.Count);
  for (std::uint32_t i = 0; i < bin.Count; ++i) {
    ABinItem& item = bin.Items[i];
    item.Id = b.U32();
    item.TextOffset = b.U32();
    if (item.TextOffset >= block.size())
      throw EReadError(Format("the text of item %d starts at %d, outside the block of %d bytes",
                              {i, item.TextOffset, bin.BlockSize}));
    // The search stops at the block's end, so a text running off it is rejected here rather than
    // read past by Text.
    if (!std::memchr(block.data() + item.TextOffset, 0, block.size() - item.TextOffset))
      throw EReadError(Format("the text of item %d has no terminating zero inside the block", {i}));
  }
  bin.Block.assign(block.begin(), block.end());
  return bin;
}

}  // namespace dravik
