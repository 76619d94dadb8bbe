// A block of bytes for a whole file, made without zero-filling it first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>

namespace dravik {

// The size of a huge page of the system (x86-64 and the usual 64-bit ARM setups): the boundary a
// block must lie on, and the step in which it is filled, for the system to give it huge pages.
inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Memory for a block that is filled soon after it is made (a file read whole, the containers of a
// load). Large blocks are mapped from the system with huge pages where it offers them on request:
// filling one then costs a page fault per 2 MiB instead of one per 4 KiB, and those faults are
// most of the time a load takes. Small blocks come from the heap, where the sanitizers watch
// every byte. std::bad_alloc when there is no memory.
void* AllocateBlock(std::size_t bytes);
void FreeBlock(void* block, std::size_t bytes) noexcept;
// The same for an array of many small items, whose size falls anywhere: a mapped one takes huge
// pages where it fills them and over a last part that fills at least half of one, so that it never
// takes half a huge page more than its size; a smaller last part costs a fault per 4 KiB. Freed
// by FreeBlock.
void* AllocateArrayBlock(std::size_t bytes);
// Has the system give a block from AllocateBlock its pages now, zeroed as a first write would have
// them, so that whoever fills the block later finds them there: a thread of its own can do this
// while another fills the block from its start. A block from the heap, or a system that does not
// take the request, is left as it is.
void PopulateBlock(void* block, std::size_t bytes) noexcept;
// An array block with every byte zero: a mapped block comes from the system zeroed, as its pages
// are first touched, and only a block from the heap is filled here. Freed by FreeBlock.
void* AllocateZeroedBlock(std::size_t bytes);
// The same on a boundary of `alignment` bytes (a power of two, at most 2 MiB).
void* AllocateBlock(std::size_t bytes, std::size_t alignment);
void FreeBlock(void* block, std::size_t bytes, std::size_t alignment) noexcept;

// An allocator of AllocateArrayBlock for a container of many small items (the slots of hundreds of
// thousands of containers): a large one lies in huge pages, whose few faults cost far less than a
// fault per 4 KiB.
template <typename T>
struct TBlockAllocator {
  using value_type = T;
  TBlockAllocator() = default;
  template <typename U>
  TBlockAllocator(const TBlockAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(AllocateArrayBlock(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { FreeBlock(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const TBlockAllocator<U>&) const noexcept {
    return true;
  }
};

// A block of bytes that is not zero-filled when made: a file read into it is written once, not
// twice. A block made from bytes copies them.
class TFileBuffer {
 public:
  TFileBuffer() = default;
  explicit TFileBuffer(std::size_t size);
  explicit TFileBuffer(std::span<const std::uint8_t> bytes);
  ~TFileBuffer() { FreeBlock(bytes_, size_); }
  TFileBuffer(TFileBuffer&& other) noexcept : bytes_(other.bytes_), size_(other.size_) {
    other.bytes_ = nullptr;
    other.size_ = 0;
  }
  TFileBuffer& operator=(TFileBuffer&& other) noexcept {
    if (this != &other) {
      FreeBlock(bytes_, size_);
      bytes_ = other.bytes_;
      size_ = other.size_;
      other.bytes_ = nullptr;
      other.size_ = 0;
    }
    return *this;
  }
  TFileBuffer(const TFileBuffer&) = delete;
  TFileBuffer& operator=(const TFileBuffer&) = delete;

  std::uint8_t* data() { return bytes_; }
  const std::uint8_t* data() const { return bytes_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
  const std::uint8_t& operator[](std::size_t i) const { return bytes_[i]; }
  const std::uint8_t* begin() const { return data(); }
  const std::uint8_t* end() const { return data() + size_; }

 private:
  std::uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace dravik
