// Fuzz target of the language file reader: a file it takes gives every item's text from inside
// the block.
//
// Seeds: files built byte by byte (the program writes no language files), with texts shared by
// items and an empty one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "document/Errors.h"
#include "document/LanguageFile.h"

using namespace dravik;

// An item of 8 bytes is an item record of 8.
const fuzz::THeapBound fuzz::kHeapBound{16, std::size_t{1} << 20};

void fuzz::FuzzInput(std::span<const std::uint8_t> input) {
  TBinFile bin;
  try {
    bin = ReadBinFile(input);
  } catch (const EReadError&) {
    return;
  }
  for (std::size_t i = 0; i < bin.Items.size(); ++i)
    if (bin.Text(i).size() >= bin.Block.size() - bin.Items[i].TextOffset)
      Broken("an item's text runs past the end of the block");
}

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file of items that name the texts by their place in the list.
Bytes LanguageFile(const std::vector<std::string>& texts, const std::vector<std::uint32_t>& use) {
  Bytes block;
  fuzz::PutU32(block, static_cast<std::uint32_t>(use.size()));
  fuzz::PutU32(block, kBinItemSize);
  std::vector<std::uint32_t> offsets;
  std::uint32_t at = 8 + 8 * static_cast<std::uint32_t>(use.size());
  for (const std::string& t : texts) {
    offsets.push_back(at);
    at += static_cast<std::uint32_t>(t.size() + 1);
  }
  for (std::size_t i = 0; i < use.size(); ++i) {
    fuzz::PutU32(block, 1000 + static_cast<std::uint32_t>(i));
    fuzz::PutU32(block, offsets[use[i]]);
  }
  for (const std::string& t : texts) fuzz::PutText(block, t);
  Bytes file;
  fuzz::PutU32(file, 0x4C414E47);
  fuzz::PutU32(file, static_cast<std::uint32_t>(block.size()));
  file.insert(file.end(), block.begin(), block.end());
  return file;
}

}  // namespace

std::vector<fuzz::TFuzzSeed> fuzz::FuzzSeeds() {
  return {
      {"empty.bin", LanguageFile({}, {})},
      {"texts.bin", LanguageFile({"Start", "", "Vitesse \xC3\xA9lev\xC3\xA9\x65"}, {0, 1, 2, 0})}};
}
