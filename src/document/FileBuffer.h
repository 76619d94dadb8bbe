// A block of bytes for a whole file, made without zero-filling it first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace dravik {

// A block of bytes that is not zero-filled when made: a file read into it is written once, not
// twice. A block made from bytes copies them.
class TFileBuffer {
 public:
  TFileBuffer() = default;
  explicit TFileBuffer(std::size_t size);
  explicit TFileBuffer(std::span<const std::uint8_t> bytes);

  std::uint8_t* data() { return bytes_.get(); }
  const std::uint8_t* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
  const std::uint8_t& operator[](std::size_t i) const { return bytes_[i]; }
  const std::uint8_t* begin() const { return data(); }
  const std::uint8_t* end() const { return data() + size_; }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_ = 0;
};

}  // namespace dravik
