// Language string files: a good file read whole, and every way a file can break its layout refused
// before anything outside it is read.
#include <gtest/gtest.h>

#include "document/Errors.h"
#include "document/LanguageFile.h"
#include "support/ZypFileBuilder.h"

namespace dravik {
namespace {

using test::Bytes;
using test::PutText;
using test::PutU32;

struct Item {
  std::uint32_t id;
  std::string text;
};

// Header word, block size, then the block: count, item size, the items and the texts.
Bytes LanguageFile(const std::vector<Item>& items) {
  Bytes block;
  PutU32(block, static_cast<std::uint32_t>(items.size()));
  PutU32(block, 8);
  std::uint32_t offset = 8 + 8 * static_cast<std::uint32_t>(items.size());
  Bytes texts;
  for (const Item& i : items) {
    PutU32(block, i.id);
    PutU32(block, offset + static_cast<std::uint32_t>(texts.size()));
    PutText(texts, i.text);
    texts.push_back(0);
  }
  block.insert(block.end(), texts.begin(), texts.end());
  Bytes file;
  PutU32(file, 0x12345678);
  PutU32(file, static_cast<std::uint32_t>(block.size()));
  file.insert(file.end(), block.begin(), block.end());
  return file;
}

TEST(LanguageFile, ReadsEveryItem) {
  const Bytes file = LanguageFile({{255, "Start"},
                                   {0x1234,
                                    "Gr\xC3\xBC\xC3\x9F"
                                    "e \xE2\x82\xAC"},
                                   {7, ""}});
  const TBinFile bin = ReadBinFile(file);
  EXPECT_EQ(bin.Header, 0x12345678u);
  EXPECT_EQ(bin.Count, 3u);
  EXPECT_EQ(bin.ItemSize, 8u);
  ASSERT_EQ(bin.Items.size(), 3u);
  EXPECT_EQ(bin.Items[0].Id, 255u);
  EXPECT_EQ(bin.Text(0), "Start");
  EXPECT_EQ(bin.Text(1),
            "Gr\xC3\xBC\xC3\x9F"
            "e \xE2\x82\xAC");
  EXPECT_EQ(bin.Text(2), "");
  EXPECT_EQ(bin.Block.size(), file.size() - 8);
}

TEST(LanguageFile, TrailingBytesAfterTheBlockAreIgnored) {
  Bytes file = LanguageFile({{1, "a"}});
  file.insert(file.end(), {9, 9, 9});
  EXPECT_EQ(ReadBinFile(file).Text(0), "a");
}

TEST(LanguageFile, RefusesBrokenLayouts) {
  const Bytes good = LanguageFile({{1, "one"}, {2, "two"}});
  const auto patched = [&](std::size_t at, std::uint32_t v) {
    Bytes b = good;
    test::PatchU32(b, at, v);
    return b;
  };
  struct Case {
    const char* name;
    Bytes file;
  };
  const Case cases[] = {
      {"shorter than the header", Bytes{1, 2, 3, 4, 5}},
      {"block past the end of the file", patched(4, static_cast<std::uint32_t>(good.size()))},
      {"block too small for count and size", patched(4, 4)},
      {"item size not 8", patched(12, 12)},
      {"more items than the block holds", patched(8, 5)},
      // 0x20000001 items of 8 bytes: the product wraps in 32 bits to 8.
      {"item count whose size wraps", patched(8, 0x20000001)},
      {"text offset outside the block", patched(20, 1000)},
      {"text offset at the block's end", patched(20, static_cast<std::uint32_t>(good.size() - 8))},
  };
  for (const Case& c : cases) EXPECT_THROW(ReadBinFile(c.file), EReadError) << c.name;

  // The last text without its zero: the block ends one byte early.
  Bytes unterminated = good;
  unterminated.pop_back();
  test::PatchU32(unterminated, 4, static_cast<std::uint32_t>(unterminated.size() - 8));
  EXPECT_THROW(ReadBinFile(unterminated), EReadError);
}

}  // namespace
}  // namespace dravik
