// The container store: the typed records of a container file, the owning list that numbers them,
// the variable-length integers with which bodies refer to strings and containers, the one way of
// changing a body's length (the splice), deep copies, delete marks and the list operations that
// export, merge and delete rest on.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/ByteReader.h"
#include "document/ByteWriter.h"
#include "document/FileBuffer.h"
#include "document/Format.h"
#include "document/XTypes.h"

namespace dravik {

class TContainers;
class TContainerBlock;  // places for the containers a list makes
class TCntrSet;         // edit handle of a reference list

// ---- Variable-length integers ----------------------------------------------------------------------
// The varint at the cursor when it takes more than one byte or runs past the end.
std::int32_t ReadLongVarInt(ByteReader& cursor);
// Reads one varint (1 to 4 bytes; the 4th ends it whatever its high bit) and moves past it. Most
// stored references and counts are below 128: their one byte is read here, without a call.
inline std::int32_t ReadVarInt(ByteReader& cursor) {
  if (cursor.Left() != 0 && *cursor.Here() < 0x80) return cursor.U8();
  return ReadLongVarInt(cursor);
}
// An element count stored as a varint, wide enough that count x element size never wraps before
// the cursor checks it.
inline std::uint64_t ReadVarIntCount(ByteReader& cursor) {
  // Four 7-bit groups: never negative.
  return static_cast<std::uint64_t>(ReadVarInt(cursor));
}
// Passes over n varints. Each takes a byte at least, so a count beyond the bytes left fails before
// the first one is read.
void SkipVarInts(ByteReader& cursor, std::uint64_t n);
// Appends the varint of a value to a stream, as ByteWriter::VarInt does (values above kMaxVarInt
// are refused with ERangeError: the reader could not read them back).
void WriteVarInt(std::vector<std::uint8_t>& stream, std::uint32_t value);
// Writes the varint at a cursor into a buffer and moves the cursor past it (bounded, refuses as
// above).
void PutVarInt(std::span<std::uint8_t> buffer, std::size_t& cursor, std::uint32_t value);
// Number of bytes the varint of a value takes.
std::size_t VarIntSize(std::uint32_t value);
// The code the string-table editor prints beside an index: the two bytes of its varint read as one
// little-endian number (i itself below 128).
std::uint32_t VarIntDisplayCode(std::uint32_t index);
// Takes the zero-terminated string at the cursor and moves past its zero.
void ReadStreamPChar(ByteReader& cursor, std::string& text);

// ---- Type names --------------------------------------------------------------------------------------
// The type a stored name names, if any (at most 31 characters count).
std::optional<XTypes> FindXType(std::string_view storedName);
// Maps a stored type name (at most 31 characters count) to its XTypes value; XNone when none
// matches.
XTypes XTypeFromName(std::string_view storedName);
// The name of a type value ("" outside the table).
std::string_view XTypeName(XTypes type);

// ---- Containers ----------------------------------------------------------------------------------
inline constexpr std::size_t kBodyHeaderSize = 3;  // header bytes before the first field
inline constexpr char kContainerTag[4] = {'C', 'T', 'N', 'R'};

class TContainer;

// Where a loaded container's first name comes from: the document that read it (ZypLib), through
// the list that holds the container.
class TFirstNameSource {
 public:
  // Appends the first name of a container whose body is still the record the document read.
  virtual void AppendFirstName(TTextSink& out, const TContainer& c) const = 0;

 protected:
  ~TFirstNameSource() = default;
};

// A container's display name. The first name of a loaded container is built from the file only
// when someone first asks for it (most are replaced by the walk before anyone does); setting or
// clearing the name drops it unbuilt. Until then the name knows only its container: the record is
// where the container's body lies in its document's file, so the container builds its name before
// its body is replaced or it leaves its list.
class TContainerName {
 public:
  TContainerName() = default;
  TContainerName(const TContainerName&) = delete;
  TContainerName& operator=(const TContainerName& other) { return *this = other.str(); }
  TContainerName& operator=(std::string text) {
    text_ = std::move(text);
    unbuilt_ = nullptr;
    return *this;
  }
  TContainerName& operator=(std::string_view text) { return *this = std::string(text); }
  TContainerName& operator=(const char* text) { return *this = std::string(text); }

  const std::string& str() const {
    if (unbuilt_) Build();
    return text_;
  }
  operator const std::string&() const { return str(); }
  operator std::string_view() const { return str(); }
  const char* c_str() const { return str().c_str(); }
  bool empty() const { return str().empty(); }
  std::size_t size() const { return str().size(); }
  std::string substr(std::size_t pos, std::size_t n = std::string::npos) const {
    return str().substr(pos, n);
  }
  void clear() {
    text_.clear();
    unbuilt_ = nullptr;
  }

  // The name is the first name of the container it belongs to, built on request.
  void SetFirst(const TContainer* self) {
    text_.clear();
    unbuilt_ = self;
  }
  bool Built() const { return unbuilt_ == nullptr; }
  void Build() const;
  // The name as str() gives it, without keeping a first name built for it: appended, as the
  // listing writes it where its line puts it, without a string of its own; or as a string.
  void AppendTo(TTextSink& out) const;
  std::string Text() const;

  friend bool operator==(const TContainerName& a, std::string_view b) { return a.str() == b; }
  friend bool operator==(const TContainerName& a, const char* b) { return a.str() == b; }
  friend bool operator==(const TContainerName& a, const std::string& b) { return a.str() == b; }

 private:
  mutable std::string text_;
  mutable const TContainer* unbuilt_ = nullptr;
};
std::ostream& operator<<(std::ostream& out, const TContainerName& name);

// The child links of a container, read like a vector of container pointers. A file holds hundreds
// of thousands of containers, most without links: the links of one lie in a block of their own
// with its size and capacity in front, and a container spends one word on them.
class TChildLinks {
 public:
  using value_type = TContainer*;
  using iterator = TContainer**;
  using const_iterator = TContainer* const*;

  TChildLinks() = default;
  ~TChildLinks() { ::operator delete(head_); }
  TChildLinks(const TChildLinks&) = delete;
  TChildLinks& operator=(const TChildLinks&) = delete;
  TChildLinks& operator=(std::initializer_list<TContainer*> links) {
    Assign(links.begin(), links.size());
    return *this;
  }
  TChildLinks& operator=(const std::vector<TContainer*>& links) {
    Assign(links.data(), links.size());
    return *this;
  }

  std::size_t size() const { return head_ ? head_->Size : 0; }
  bool empty() const { return size() == 0; }
  iterator begin() { return head_ ? Items() : nullptr; }
  iterator end() { return begin() + size(); }
  const_iterator begin() const { return head_ ? Items() : nullptr; }
  const_iterator end() const { return begin() + size(); }
  TContainer*& operator[](std::size_t i) { return Items()[i]; }
  TContainer* operator[](std::size_t i) const { return Items()[i]; }
  TContainer*& front() { return Items()[0]; }
  TContainer* front() const { return Items()[0]; }
  TContainer*& back() { return Items()[size() - 1]; }
  TContainer* back() const { return Items()[size() - 1]; }

  void push_back(TContainer* link);
  // Keeps the block: a container walked again links about as much as before.
  void clear() {
    if (head_) head_->Size = 0;
  }
  void reserve(std::size_t n);
  void assign(std::size_t n, TContainer* link);
  iterator erase(const_iterator at);

  friend bool operator==(const TChildLinks& a, const std::vector<TContainer*>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  struct THead {
    std::uint32_t Size = 0;
    std::uint32_t Capacity = 0;
  };
  static_assert(sizeof(THead) % alignof(TContainer*) == 0);
  TContainer** Items() const { return reinterpret_cast<TContainer**>(head_ + 1); }
  void Grow(std::size_t capacity);
  void Assign(TContainer* const* links, std::size_t n);

  THead* head_ = nullptr;
};

// The handle of the reference list a walk read last in a container (TZyp::ReadSetCount), read
// like a shared pointer to it. Few are ever asked for, and a file holds hundreds of thousands of
// lists: the slot keeps the list's place in the body as the walk read it, and makes the handle
// when it is first asked for, as it would have been made then (stale if the body changed since).
class TSetHandleSlot {
 public:
  TSetHandleSlot() = default;
  ~TSetHandleSlot() { Reset(); }
  TSetHandleSlot(const TSetHandleSlot&) = delete;
  TSetHandleSlot& operator=(const TSetHandleSlot&) = delete;
  TSetHandleSlot& operator=(std::shared_ptr<TCntrSet> handle);
  TSetHandleSlot& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }
  // The list whose count varint lies at `position` of the container's body, read when the body
  // was at `version`.
  void SetList(TContainer* container, std::size_t position, std::uint32_t version);

  TCntrSet* get() const { return Made().get(); }
  TCntrSet* operator->() const { return get(); }
  TCntrSet& operator*() const { return *get(); }
  explicit operator bool() const { return word_ != 0; }
  operator std::shared_ptr<TCntrSet>() const { return Made(); }
  friend bool operator==(const TSetHandleSlot& slot, std::nullptr_t) { return !slot; }

 private:
  void Reset();
  const std::shared_ptr<TCntrSet>& Made() const;

  // 0: none; the container (a list not yet asked for); or the address of the made handle's box,
  // plus 1.
  mutable std::uintptr_t word_ = 0;
  std::uint32_t position_ = 0;
  std::uint32_t version_ = 0;
};

class TContainer {
 public:
  TContainer(TContainers* owner, std::int32_t id, const std::uint8_t* data = nullptr,
             std::int32_t size = 0);
  ~TContainer();
  TContainer(const TContainer&) = delete;
  TContainer& operator=(const TContainer&) = delete;

  // A file holds hundreds of thousands of containers: the fields go widest first, so they pack.
  TContainerName Name;
  TContainers* Owner = nullptr;
  TSetHandleSlot SetHandle;
  TChildLinks Childs;  // null where the reference is 0
  std::int32_t Id = 0;
  std::int32_t OldId = 0;
  std::int32_t RedirectId = 0;
  XTypes Type = XTypes::XNone;
  bool Marked : 1 = false;
  bool HasTag : 1 = false;
  bool Processed : 1 = false;
  bool Imported : 1 = false;

  // The body: borrowed from the document's file buffer until its first rewrite, owned after.
  const std::uint8_t* Data() const { return data_; }
  std::int32_t Size() const { return size_; }
  bool OwnsData() const { return (flags_ & kOwnsBody) != 0; }
  std::span<const std::uint8_t> Bytes() const { return {data_, static_cast<std::size_t>(size_)}; }
  // A bounded cursor over the body, starting at an offset.
  ByteReader Reader(std::size_t offset = 0) const { return ByteReader(Bytes(), offset); }
  // Offset of the first field, after the 3 header bytes.
  static constexpr std::size_t Body() { return kBodyHeaderSize; }
  // Bumped by every change that moves bytes of the body; handles holding an offset check it.
  std::uint32_t Version() const { return version_; }
  // Unique for the run: tells this container from a later one that the allocator happened to
  // place at the same address, for holders that must outlive a reload safely.
  std::uint64_t Serial() const { return serial_; }

  // Writable bytes of the body; a borrowed body is first copied into an owned one.
  std::span<std::uint8_t> MutableBytes();

  void AllocData(std::int32_t n);
  void OwnData();
  void FreeData();
  // Sets Size to an offset inside the current body (a body that ends earlier than first thought).
  void SetEnd(std::size_t offset);
  // Owned zero-filled block: 3 zero header bytes, the varint count, then the raw elements.
  void SetArray(std::span<const std::uint8_t> elements, std::uint32_t count,
                std::size_t elementSize);

  TContainer* AddChild(std::int32_t id);
  void ClearChilds() { Childs.clear(); }

  // "CTNR" when HasTag, then the body.
  void SaveToStream(std::vector<std::uint8_t>& stream) const;

  // The body splice, in its steps: the bytes before an offset, new bytes, the bytes from an offset.
  std::size_t WriteHead(std::vector<std::uint8_t>& stream, std::size_t offset) const;
  void WriteTail(std::vector<std::uint8_t>& stream, std::size_t offset) const;
  // Replaces the body by an owned copy of the stream.
  void LoadFromStream(std::vector<std::uint8_t> stream);
  // The whole splice: bytes [from, to) are replaced by `insert`.
  void Splice(std::size_t from, std::size_t to, std::span<const std::uint8_t> insert);

  // Most containers are made side by side in blocks their list allocates (TContainers::Make); the
  // others on the heap. A container knows which, and goes back to where it came from.
  static void* operator new(std::size_t size);
  static void operator delete(void* c) noexcept;
  static void operator delete(TContainer* c, std::destroying_delete_t) noexcept;

 private:
  friend class TContainers;
  friend class TContainerBlock;
  enum : std::uint8_t { kOwnsBody = 1, kInBlock = 2 };
  void CheckOffset(std::size_t offset) const;
  // Replaces the body by an owned copy of `bytes`.
  void TakeBody(std::span<const std::uint8_t> bytes);
  void ReleaseBody();

  std::uint8_t flags_ = 0;
  const std::uint8_t* data_ = nullptr;  // owned (kOwnsBody) or borrowed
  std::int32_t size_ = 0;
  std::uint32_t version_ = 0;
  std::uint64_t serial_ = 0;
};

// The owning list of containers. Slot 0 holds a placeholder with Id 0; a slot may be empty after a
// load that stopped early.
class TContainers {
 public:
  TContainers() = default;
  TContainers(const TContainers&) = delete;
  TContainers& operator=(const TContainers&) = delete;
  ~TContainers();

  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  // Changes whenever a container leaves the list (dropped, replaced or taken out), so that whoever
  // keeps pointers to its containers can tell they may be gone.
  std::uint64_t Generation() const { return generation_; }
  // The container in a slot (null for an empty slot); EListError outside 0..Count-1.
  TContainer* Get(std::int32_t slot) const;
  TContainer* operator[](std::int32_t slot) const { return Get(slot); }

  // Empties the list and gives it n empty slots.
  void Reset(std::size_t slots);
  // Where the first names of the containers loaded into this list come from (its document).
  void SetNameSource(const TFirstNameSource* source) { nameSource_ = source; }
  const TFirstNameSource* NameSource() const { return nameSource_; }
  void Clear() { Reset(0); }
  // A new container of this list, not yet in a slot. A load makes hundreds of thousands: they are
  // made side by side in blocks the list allocates, not one by one on the heap. Such a container
  // may leave the list like any other (Extract, Put into another list); its block lasts until the
  // last container made in it is gone. The containers of one list are made and destroyed on one
  // thread at a time.
  std::unique_ptr<TContainer> Make(std::int32_t id, const std::uint8_t* data = nullptr,
                                   std::int32_t size = 0);
  // Room for n more containers from Make in one block. A block whose containers are all gone is
  // used again, so a document loaded again reuses the memory of its last load.
  void Reserve(std::size_t n);
  void Add(std::unique_ptr<TContainer> c);
  void Insert(std::int32_t slot, std::unique_ptr<TContainer> c);
  // Stores a container in a slot, destroying the one that was there (and the links that named it).
  void Put(std::int32_t slot, std::unique_ptr<TContainer> c);
  // Takes a container out of its slot, leaving the slot empty.
  std::unique_ptr<TContainer> Extract(std::int32_t slot);
  // Removes the empty slots, keeping the order of the rest.
  void Pack();

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  friend void DropMarked(TContainers& list);
  void ForgetLinksTo(const std::vector<const TContainer*>& gone);
  void Changed();

  void ReleaseBlock();

  // Takes a container into this list: one not yet built its first name from another list first.
  void Adopt(TContainer* c);

  std::vector<std::unique_ptr<TContainer>, TBlockAllocator<std::unique_ptr<TContainer>>> items_;
  std::uint64_t generation_ = 0;
  TContainerBlock* block_ = nullptr;  // where Make places containers
  const TFirstNameSource* nameSource_ = nullptr;
};

// A container remembered across changes of its list (a reload, a delete, a merge): the pointer is
// only compared, never followed, and the serial tells the container from a later one that the
// allocator placed at the same address.
class TContainerRef {
 public:
  TContainerRef() = default;
  explicit TContainerRef(const TContainer* c) : ptr_(c), serial_(c ? c->Serial() : 0) {}
  // The container while the list still holds it, else null.
  TContainer* In(const TContainers& list) const;
  void Reset() { *this = TContainerRef(); }
  // Whether it was made for a container at all (which the list may no longer hold).
  explicit operator bool() const { return ptr_ != nullptr; }

 private:
  const TContainer* ptr_ = nullptr;
  std::uint64_t serial_ = 0;
};

TContainer* GetContainer(const TContainers& list, std::int32_t slot);
void PutContainer(TContainers& list, std::int32_t slot, std::unique_ptr<TContainer> c);

// A new owned copy of a container's body and identity (not its name, links or marks). With a target
// list the copy is marked Imported.
std::unique_ptr<TContainer> CopyContainer(const TContainer& c, TContainers* target);
// Deep copy of a container and all it links to into a list; a container reached twice (or through
// a cycle) is copied once. The copy of c comes first, the rest in depth-first order of the links.
TContainer* CopyContainerTree(const TContainer& c, TContainers& list);

void MarkTree(TContainer& c);
void UnmarkReachable(TContainer& c, const TContainer* stop);
std::int32_t MarkForDelete(TContainer& c, TContainer& root);

void ClearAllChilds(TContainers& list);
void ClearAllNames(TContainers& list);
std::int32_t RemapId(const TContainers& list, std::int32_t oldId, bool imported);
std::int32_t TypeRunEnd(const TContainers& list, XTypes type);
void DropMarked(TContainers& list);
void ClearRemapMarks(TContainers& list);

}  // namespace dravik
