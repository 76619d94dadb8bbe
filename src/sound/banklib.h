// What the two sound-bank readers share: the sample list they own, the length-prefixed sample
// block the audio page plays, the field nodes they add and the reading of a bank file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "schema/ClassNode.h"

namespace dravik {

// The image of nodes that play a sample when selected.
inline constexpr int kSoundImage = kImgSound;

// The samples (or objects) of the last bank read, by slot. A bank of a million samples keeps only
// where each of them lies: a slot's object is made when someone first asks for it, then kept as
// long as the list. The tree nodes share the objects, so a node still shown after the list is
// replaced cannot point at freed data.
template <typename T>
class TSampleList {
 public:
  // Makes the object of a slot; null for an empty slot.
  using TMaker = std::function<std::shared_ptr<T>(std::size_t slot)>;

  std::size_t Count() const { return count_; }
  // The object in slot i; null for an empty slot or one outside the list.
  T* Items(std::size_t i) const { return Shared(i).get(); }
  std::shared_ptr<T> Shared(std::size_t i) const {
    if (i >= count_) return nullptr;
    if (auto it = made_.find(i); it != made_.end()) return it->second;
    if (!make_) return nullptr;
    std::shared_ptr<T> item = make_(i);
    if (item) made_.emplace(i, item);
    return item;
  }
  // Slots whose objects `make` makes when they are asked for.
  void SetSlots(std::size_t count, TMaker make) {
    Clear();
    count_ = count;
    make_ = std::move(make);
  }
  // Empty slots, for objects made at once (Put). The caller has checked the count against the
  // file.
  void SetCount(std::size_t count) { SetSlots(count, nullptr); }
  void Put(std::size_t i, std::shared_ptr<T> item) {
    if (i >= count_) throw std::out_of_range("no sample slot with that index");
    made_[i] = std::move(item);
  }
  void Clear() {
    count_ = 0;
    make_ = nullptr;
    made_.clear();
  }

 private:
  std::size_t count_ = 0;
  TMaker make_;
  mutable std::unordered_map<std::size_t, std::shared_ptr<T>> made_;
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
  // what the Int32 can hold (CheckLength), and EReadError for a stretch outside the buffer or
  // longer than n.
  TSampleBlock(TSharedBytes buffer, std::size_t offset, std::size_t stored, std::uint64_t n);
  // Throws ERangeError for a sample of n bytes that no block can hold: the readers check each
  // sample while they read the bank, before any block is made.
  static void CheckLength(std::uint64_t n);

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

// A bank file as the readers' messages name it: its name (without its folder) in double quotes,
// or `unnamed` for bytes that came without a name.
std::string QuotedName(const std::string& name, const std::string& unnamed);
// Refuses bytes that are no bank of a kind ("an FSB sound bank"): EFileError naming the file (as
// QuotedName, "The file" without a name) and why.
[[noreturn]] void RefuseFile(const std::string& name, const char* kind, const std::string& why);
// Where in a bank a message points ("sample [3]"), followed by the bank's file when it has a name.
std::string PlaceInBank(const std::string& place, const std::string& name);

// Child nodes "%s = %d" and "%s = %f" (two decimals, the user's decimal separator).
void AddIntField(TClassNode& node, const char* label, std::int64_t value);
void AddFloatField(TClassNode& node, const char* label, double value);

}  // namespace dravik
