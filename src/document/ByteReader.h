// The one reader of outside bytes: a cursor over a span that never reads past its end. Every read
// that would leave the span throws EReadError, so a corrupt count or offset becomes an error the
// caller reports, never a read outside the buffer.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "document/Errors.h"

namespace dravik {

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const std::uint8_t> bytes, std::size_t pos = 0)
      : bytes_(bytes), pos_(pos) {
    if (pos > bytes.size()) Fail("position beyond the end");
  }

  std::size_t Pos() const { return pos_; }
  std::size_t Size() const { return bytes_.size(); }
  std::size_t Left() const { return bytes_.size() - pos_; }
  bool AtEnd() const { return pos_ == bytes_.size(); }
  std::span<const std::uint8_t> Bytes() const { return bytes_; }
  const std::uint8_t* Here() const { return bytes_.data() + pos_; }

  void Seek(std::size_t pos) {
    if (pos > bytes_.size()) Fail("seek beyond the end");
    pos_ = pos;
  }
  // Passes over n bytes; n is 64-bit so that count x size never wraps before the check.
  void Skip(std::uint64_t n) {
    Need(n);
    pos_ += static_cast<std::size_t>(n);
  }
  // Throws unless n more bytes are there.
  void Need(std::uint64_t n) const {
    if (n > Left()) Fail("read of " + std::to_string(n) + " bytes past the end");
  }
  bool Has(std::uint64_t n) const { return n <= Left(); }

  std::uint8_t U8() {
    Need(1);
    return bytes_[pos_++];
  }
  std::int8_t I8() { return static_cast<std::int8_t>(U8()); }
  std::uint16_t U16() { return Fixed<std::uint16_t>(); }
  std::int16_t I16() { return Fixed<std::int16_t>(); }
  std::uint32_t U32() { return Fixed<std::uint32_t>(); }
  std::int32_t I32() { return Fixed<std::int32_t>(); }
  float F32() { return Fixed<float>(); }

  // Reads without moving.
  std::uint16_t PeekU16() const { return ByteReader(*this).U16(); }
  std::uint32_t PeekU32() const { return ByteReader(*this).U32(); }
  bool PeekTag(const char tag[4]) const { return Left() >= 4 && std::memcmp(Here(), tag, 4) == 0; }

  std::span<const std::uint8_t> Take(std::uint64_t n) {
    Need(n);
    auto s = bytes_.subspan(pos_, static_cast<std::size_t>(n));
    pos_ += static_cast<std::size_t>(n);
    return s;
  }

  // A zero-terminated string; the terminator must lie inside the span.
  std::string CString() {
    // An empty span may have no address at all, and memchr must not be given none.
    const void* z = Left() == 0 ? nullptr : std::memchr(Here(), 0, Left());
    if (!z) Fail("string without its terminating zero");
    std::size_t len = static_cast<const std::uint8_t*>(z) - Here();
    std::string s(reinterpret_cast<const char*>(Here()), len);
    pos_ += len + 1;
    return s;
  }

 private:
  template <typename T>
  T Fixed() {
    Need(sizeof(T));
    T v;
    std::memcpy(&v, Here(), sizeof(T));  // little-endian host
    pos_ += sizeof(T);
    return v;
  }
  // The message says what failed and where: "<what> at offset <pos> of <size>".
  [[noreturn]] void Fail(const std::string& what) const {
    throw EReadError(what + " at offset " + std::to_string(pos_) + " of " +
                     std::to_string(bytes_.size()));
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

static_assert(std::endian::native == std::endian::little, "the file formats are little-endian");

}  // namespace dravik
