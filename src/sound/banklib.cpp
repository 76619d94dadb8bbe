/*
 * Keeps a sample's block as a stretch of a shared buffer plus its length, and builds the played
 * block [Int32 n][n bytes] only when asked, zero-filling what the bank does not store; also builds
 * the quoted names, places and field nodes the bank readers use.
 */
#include "sound/banklib.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>

#include "document/Errors.h"
#include "document/Format.h"

namespace dravik {

TSampleBlock::TSampleBlock(TSharedBytes buffer, std::size_t offset, std::size_t stored,
                           std::uint64_t n)
    : buffer_(std::move(buffer)), offset_(offset), stored_(stored) {
  CheckLength(n);
  // The bounds are tested by subtraction, so offset plus stored cannot overflow; a null buffer is
  // refused too.
  if (!buffer_ || offset > buffer_->size() || stored > buffer_->size() - offset || stored > n)
    throw EReadError("the sample's bytes lie outside the bank");
  // Lossless, since CheckLength capped n at the Int32 maximum.
  length_ = static_cast<std::uint32_t>(n);
}

void TSampleBlock::CheckLength(std::uint64_t n) {
  if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
    throw ERangeError(Format("A sample of %d bytes is too long to be played", {n}));
}

std::vector<std::uint8_t> TSampleBlock::Make() const {
  if (Empty()) return {};
  // The vector starts zeroed, so n = 10 with stored = 6 gives 14 bytes, the last four zero.
  std::vector<std::uint8_t> block(4 + std::size_t{length_});
  const auto length = static_cast<std::int32_t>(length_);
  std::memcpy(block.data(), &length, 4);
  if (stored_ > 0) std::memcpy(block.data() + 4, buffer_->data() + offset_, stored_);
  return block;
}

std::span<const std::uint8_t> SampleBytes(const TSampleBlock& block) {
  if (block.Empty()) return {};
  return std::span<const std::uint8_t>(*block.buffer_).subspan(block.offset_, block.stored_);
}

std::string QuotedName(const std::string& name, const std::string& unnamed) {
  return name.empty() ? unnamed : "\"" + name + "\"";
}

void RefuseFile(const std::string& name, const char* kind, const std::string& why) {
  throw EFileError(QuotedName(name, "The file") + " is not " + kind + ": " + why);
}

std::string PlaceInBank(const std::string& place, const std::string& name) {
  // For example, "sample [3]" and a.fsb give: sample [3] of "a.fsb".
  return name.empty() ? place : place + " of " + QuotedName(name, "");
}

void AddIntField(TClassNode& node, const char* label, std::int64_t value) {
  node.Add(Format("%s = %d", {label, static_cast<long long>(value)}));
}

void AddFloatField(TClassNode& node, const char* label, double value) {
  node.Add(Format("%s = %f", {label, value}));
}

}  // namespace dravik
