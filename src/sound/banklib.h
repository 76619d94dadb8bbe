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
inline constexpr int kSoundImage = 25;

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
  std::shared_ptr<T> Shared(std::size_t i) const {
    return i < items_.size() ? items_[i] : nullptr;
  }
  void Put(std::size_t i, std::shared_ptr<T> item) { items_.at(i) = std::move(item); }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::shared_ptr<T>> items_;
};

// A block of 4 + n bytes, the Int32 n first and the n bytes zeroed; the audio page plays such
// blocks. Throws ERangeError for n above what the Int32 can hold.
std::vector<std::uint8_t> NewSampleBlock(std::uint64_t n);
// The sample bytes of a block (empty for none).
std::span<const std::uint8_t> SampleBytes(const std::vector<std::uint8_t>& block);

// Child nodes "%s = %d" and "%s = %f" (two decimals, the user's decimal separator).
void AddIntField(TClassNode& node, const char* label, std::int64_t value);
void AddFloatField(TClassNode& node, const char* label, double value);


}  // namespace dravik
