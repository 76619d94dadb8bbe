// What the two sound-bank readers share: the sample list they own, the length-prefixed sample
// block the audio page plays, the field nodes they add and the reading of a bank file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "schema/ClassNode.h"

namespace dravik {

// The image of nodes that play a sample when selected.
inline constexpr int kSoundImage = kImgSound;

// The samples (or objects) of the last bank read. The tree nodes share them, so a node still
// shown after the list is replaced cannot point at freed data.
template <typename T>
class TSampleList {
 public:
  std::size_t Count() const { return items_.size(); }
  // Sizes the list; new slots are empty. The caller has checked the count against the file.
  void SetCount(std::size_t count) { items_.resize(count); }
  // The object in slot i; null for an empty slot or one outside the list.
  T* Items(std::size_t i) const { return i < items_.size() ? items_[i].get() : nullptr; }
  std::shared_ptr<T> Shared(std::size_t i) const { return i < items_.size() ? items_[i] : nullptr; }
  void Put(std::size_t i, std::shared_ptr<T> item) { items_.at(i) = std::move(item); }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::shared_ptr<T>> items_;
};

// Bytes that the samples of one bank share: the bank's file, or one channel de-interleaved from it.
using TSharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// A sample's block [Int32 n][n bytes] as a bank keeps it: n, and the bytes as a stretch of a
// buffer shared with the bank's other samples, followed by zeros where the bank holds fewer than n
// bytes for the sample. Samples of a bank may overlap or all name the same bytes, so none keeps a
// copy: the block itself is made when the sample is played.
class TSampleBlock {
 public:
  // None: no sample.
  TSampleBlock() = default;
  // n bytes: `stored` bytes of the buffer from `offset`, then zeros. Throws ERangeError for n above
  // what the Int32 can hold, and EReadError for a stretch outside the buffer or longer than n.
  TSampleBlock(TSharedBytes buffer, std::size_t offset, std::size_t stored, std::uint64_t n);

  bool Empty() const { return buffer_ == nullptr; }
  std::uint32_t Length() const { return length_; }
  // The buffer the sample shares (null for none).
  const TSharedBytes& Buffer() const { return buffer_; }
  // The block the audio page plays: 4 + n bytes, the Int32 n first; empty for none.
  std::vector<std::uint8_t> Make() const;

  // The sample's bytes the buffer holds; the zeros behind them are not stored.
  friend std::span<const std::uint8_t> SampleBytes(const TSampleBlock& block);

 private:
  TSharedBytes buffer_;
  std::size_t offset_ = 0;
  std::size_t stored_ = 0;
  std::uint32_t length_ = 0;
};

std::span<const std::uint8_t> SampleBytes(const TSampleBlock& block);

// Child nodes "%s = %d" and "%s = %f" (two decimals, the user's decimal separator).
void AddIntField(TClassNode& node, const char* label, std::int64_t value);
void AddFloatField(TClassNode& node, const char* label, double value);

}  // namespace dravik
