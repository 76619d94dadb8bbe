// Language string files (.bin): a header word, the size of one block, and in the block an item
// count, the item size and the items, each an identifier and the offset of its zero-terminated
// UTF-8 text inside the block. Read only; nothing in the program writes them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dravik {

inline constexpr std::uint32_t kBinItemSize = 8;

struct ABinItem {
  std::uint32_t Id = 0;
  std::uint32_t TextOffset = 0;  // from the block's first byte
};

struct TBinFile {
  std::uint32_t Header = 0;     // read, not interpreted
  std::uint32_t BlockSize = 0;  // B
  std::uint32_t Count = 0;      // N
  std::uint32_t ItemSize = 0;   // S
  std::vector<ABinItem> Items;
  std::vector<std::uint8_t> Block;

  // The text of item i: the UTF-8 bytes from its offset up to the terminating zero.
  std::string Text(std::size_t i) const;
};

// Reads a whole language file. Everything the layout promises is checked before it is used: the
// block lies inside the file, the item size is 8, the items lie inside the block, and every text
// starts inside the block and ends with a zero byte there. A file that breaks any of this throws
// EReadError naming what is wrong.
TBinFile ReadBinFile(std::span<const std::uint8_t> file);

}  // namespace dravik
