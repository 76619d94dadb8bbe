#include "sound/banklib.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "document/Errors.h"
#include "document/Format.h"

namespace dravik {

std::vector<std::uint8_t> NewSampleBlock(std::uint64_t n) {
  if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
    throw ERangeError(Format("A sample of %d bytes is too long to be played", {n}));
  std::vector<std::uint8_t> block(4 + static_cast<std::size_t>(n));
  const auto length = static_cast<std::int32_t>(n);
  std::memcpy(block.data(), &length, 4);
  return block;
}

std::span<const std::uint8_t> SampleBytes(const std::vector<std::uint8_t>& block) {
  if (block.size() < 4) return {};
  return std::span<const std::uint8_t>(block).subspan(4);
}

void AddIntField(TClassNode& node, const char* label, std::int64_t value) {
  node.Add(Format("%s = %d", {label, static_cast<long long>(value)}));
}

void AddFloatField(TClassNode& node, const char* label, double value) {
  node.Add(Format("%s = %f", {label, value}));
}


}  // namespace dravik
