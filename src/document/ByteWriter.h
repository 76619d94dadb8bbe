// The one writer of the little-endian formats: appends to a byte vector the caller owns, as
// ByteReader reads from a span the caller owns. A length known only after what it measures is
// written as a placeholder and patched afterwards.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/Errors.h"

namespace dravik {

// The largest value a stored varint holds: 2^28 - 1, the most its four bytes carry.
inline constexpr std::uint32_t kMaxVarInt = 268435455;

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  // The offset the next byte goes to.
  std::size_t Pos() const { return out_.size(); }
  void Reserve(std::size_t more) { out_.reserve(out_.size() + more); }

  ByteWriter& U8(std::uint8_t v) {
    out_.push_back(v);
    return *this;
  }
  ByteWriter& U16(std::uint16_t v) { return Fixed(v); }
  ByteWriter& I16(std::int16_t v) { return Fixed(v); }
  ByteWriter& U32(std::uint32_t v) { return Fixed(v); }
  ByteWriter& I32(std::int32_t v) { return Fixed(v); }
  ByteWriter& F32(float v) { return Fixed(v); }

  ByteWriter& Bytes(std::span<const std::uint8_t> bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  ByteWriter& Bytes(const void* data, std::size_t n) {
    return Bytes({static_cast<const std::uint8_t*>(data), n});
  }
  ByteWriter& Zeros(std::size_t n) {
    out_.insert(out_.end(), n, 0);
    return *this;
  }
  // Four characters without a terminator, as the files mark their blocks ("CTNR", "RIFF").
  ByteWriter& Tag(const char tag[4]) { return Bytes(tag, 4); }
  // The text and its terminating zero.
  ByteWriter& CString(std::string_view text) {
    Bytes(text.data(), text.size());
    return U8(0);
  }

  // 1 to 4 bytes, 7 bits each, lowest first; the high bit of a byte says another follows. Values
  // above kMaxVarInt are refused: the reader stops after four bytes and could not read them back.
  ByteWriter& VarInt(std::uint32_t value) {
    CheckVarInt(value);
    while (value >= 0x80) {
      out_.push_back(static_cast<std::uint8_t>(value | 0x80));
      value >>= 7;
    }
    out_.push_back(static_cast<std::uint8_t>(value));
    return *this;
  }

  static void CheckVarInt(std::uint32_t value) {
    if (value > kMaxVarInt)
      throw ERangeError("The value " + std::to_string(value) +
                        " is too large for a stored number (at most 268435455)");
  }

  // Overwrites four bytes written earlier, for a count or size known only afterwards.
  void PatchU32(std::size_t at, std::uint32_t v) {
    if (at > out_.size() || out_.size() - at < 4)
      throw ERangeError("a patch at offset " + std::to_string(at) + " beyond the " +
                        std::to_string(out_.size()) + " bytes written");
    std::memcpy(out_.data() + at, &v, 4);
  }

 private:
  template <typename T>
  ByteWriter& Fixed(T v) {
    const std::size_t at = out_.size();
    out_.resize(at + sizeof(T));
    std::memcpy(out_.data() + at, &v, sizeof(T));  // little-endian host
    return *this;
  }

  std::vector<std::uint8_t>& out_;
};

static_assert(std::endian::native == std::endian::little, "the file formats are little-endian");

}  // namespace dravik
