#include "document/ZypCntrLib.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ostream>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "document/CntrSet.h"
#include "document/FileBuffer.h"
#include "document/Format.h"
#include "document/Processors.h"
#include "document/Sanitizer.h"

#if DRAVIK_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace dravik {

// ---- Varints -----------------------------------------------------------------------------------------

std::int32_t ReadLongVarInt(ByteReader& cursor) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    std::uint8_t b = cursor.U8();
    value |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) break;
  }
  return static_cast<std::int32_t>(value);
}

void SkipVarInts(ByteReader& cursor, std::uint64_t n) {
  cursor.Need(n);
  // A varint ends at a byte with its high bit clear or at its 4th byte: the bytes are counted
  // off in one scan rather than read one varint at a time.
  const std::uint8_t* const from = cursor.Here();
  const std::size_t left = cursor.Left();
  std::size_t i = 0;
  unsigned run = 0;  // bytes of the varint under way
  while (n > 0 && i < left) {
    const bool ends = from[i++] < 0x80 || ++run == 4;
    run = ends ? 0 : run;
    n -= ends ? 1 : 0;
  }
  cursor.Skip(i);
  // The bytes ran out inside a varint: its read fails as it would one by one.
  if (n > 0) ReadLongVarInt(cursor);
}

std::size_t VarIntSize(std::uint32_t value) {
  std::size_t n = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++n;
  }
  return n;
}

void WriteVarInt(std::vector<std::uint8_t>& stream, std::uint32_t value) {
  ByteWriter(stream).VarInt(value);
}

void PutVarInt(std::span<std::uint8_t> buffer, std::size_t& cursor, std::uint32_t value) {
  ByteWriter::CheckVarInt(value);
  if (cursor > buffer.size() || VarIntSize(value) > buffer.size() - cursor)
    throw EReadError("varint written past the end of the body");
  while (value >= 0x80) {
    buffer[cursor++] = static_cast<std::uint8_t>(value | 0x80);
    value >>= 7;
  }
  buffer[cursor++] = static_cast<std::uint8_t>(value);
}

std::uint32_t VarIntDisplayCode(std::uint32_t i) {
  if (i < 128) return i;
  return (i / 128) * 256 + 128 + (i % 128);
}

void ReadStreamPChar(ByteReader& cursor, std::string& text) { text = cursor.CString(); }

// ---- Type names --------------------------------------------------------------------------------------

std::optional<XTypes> FindXType(std::string_view stored) {
  // Every load and save looks up each type record; index the table once by the first 31
  // characters of each name (the first entry wins, as a search in table order would find it).
  static const std::unordered_map<std::string_view, XTypes> kByName = [] {
    std::unordered_map<std::string_view, XTypes> byName;
    for (int i = 0; i < kXTypeCount; ++i)
      byName.emplace(std::string_view(XTypeNames[i]).substr(0, 31), static_cast<XTypes>(i));
    return byName;
  }();
  // A type record holds at most 31 characters and a zero; only those count.
  std::string_view name = stored.substr(0, std::min(stored.find('\0'), std::size_t{31}));
  if (auto it = kByName.find(name); it != kByName.end()) return it->second;
  return std::nullopt;
}

XTypes XTypeFromName(std::string_view stored) { return FindXType(stored).value_or(XTypes::XNone); }

std::string_view XTypeName(XTypes type) {
  auto i = static_cast<int>(type);
  return i >= 0 && i < kXTypeCount ? XTypeNames[i] : std::string_view();
}

// ---- Names -------------------------------------------------------------------------------------------

namespace {
void AppendFirstNameOf(TTextSink& out, const TContainer& c) {
  if (const TFirstNameSource* source = c.Owner ? c.Owner->NameSource() : nullptr)
    source->AppendFirstName(out, c);
}
}  // namespace

void TContainerName::Build() const {
  const TContainer* c = unbuilt_;
  if (!c) return;
  unbuilt_ = nullptr;
  text_.clear();
  TTextSink out(text_);
  AppendFirstNameOf(out, *c);
}

std::string TContainerName::Text() const {
  std::string text;
  TTextSink out(text);
  AppendTo(out);
  out.Flush();
  return text;
}

void TContainerName::AppendTo(TTextSink& out) const {
  if (unbuilt_) AppendFirstNameOf(out, *unbuilt_);
  else out.Append(text_);
}

std::ostream& operator<<(std::ostream& out, const TContainerName& name) {
  return out << name.str();
}

// ---- List handles ------------------------------------------------------------------------------------

void TSetHandleSlot::Reset() {
  if (word_ & 1) delete reinterpret_cast<std::shared_ptr<TCntrSet>*>(word_ - 1);
  word_ = 0;
}

TSetHandleSlot& TSetHandleSlot::operator=(std::shared_ptr<TCntrSet> handle) {
  if (!handle) {
    Reset();
    return *this;
  }
  auto* box = new std::shared_ptr<TCntrSet>(std::move(handle));
  Reset();
  word_ = reinterpret_cast<std::uintptr_t>(box) + 1;
  return *this;
}

void TSetHandleSlot::SetList(TContainer* container, std::size_t position, std::uint32_t version) {
  static_assert(alignof(TContainer) > 1 && alignof(std::shared_ptr<TCntrSet>) > 1);
  Reset();
  word_ = reinterpret_cast<std::uintptr_t>(container);
  position_ = static_cast<std::uint32_t>(position);
  version_ = version;
}

const std::shared_ptr<TCntrSet>& TSetHandleSlot::Made() const {
  static const std::shared_ptr<TCntrSet> kNone;
  if (word_ == 0) return kNone;
  if (!(word_ & 1)) {
    auto* c = reinterpret_cast<TContainer*>(word_);
    // The count as the walk read it, while the body is as it was; a handle of a changed body is
    // stale and writes nothing.
    std::int32_t count = 0;
    if (c->Version() == version_) {
      try {
        ByteReader cursor = c->Reader(position_);
        count = ReadVarInt(cursor);
      } catch (const EReadError&) {
      }
    }
    auto handle = std::make_shared<TCntrSet>(c, position_, count);
    handle->BodyVersion = version_;
    word_ = reinterpret_cast<std::uintptr_t>(new std::shared_ptr<TCntrSet>(std::move(handle))) + 1;
  }
  return *reinterpret_cast<const std::shared_ptr<TCntrSet>*>(word_ - 1);
}

// ---- Child links -------------------------------------------------------------------------------------

void TChildLinks::Grow(std::size_t capacity) {
  if (capacity > UINT32_MAX) throw std::length_error("too many child links");
  auto* head = static_cast<THead*>(::operator new(sizeof(THead) + capacity * sizeof(TContainer*)));
  head->Size = static_cast<std::uint32_t>(size());
  head->Capacity = static_cast<std::uint32_t>(capacity);
  if (head_) std::copy(Items(), Items() + head_->Size, reinterpret_cast<TContainer**>(head + 1));
  ::operator delete(head_);
  head_ = head;
}

void TChildLinks::reserve(std::size_t n) {
  if (n > (head_ ? head_->Capacity : 0)) Grow(n);
}

void TChildLinks::push_back(TContainer* link) {
  const std::size_t n = size();
  if (!head_ || n == head_->Capacity) Grow(std::max<std::size_t>(2 * n, 1));
  Items()[n] = link;
  ++head_->Size;
}

void TChildLinks::assign(std::size_t n, TContainer* link) {
  clear();
  reserve(n);
  if (n == 0) return;
  std::fill(Items(), Items() + n, link);
  head_->Size = static_cast<std::uint32_t>(n);
}

void TChildLinks::Assign(TContainer* const* links, std::size_t n) {
  clear();
  reserve(n);
  if (n == 0) return;
  std::copy(links, links + n, Items());
  head_->Size = static_cast<std::uint32_t>(n);
}

TChildLinks::iterator TChildLinks::erase(const_iterator at) {
  const auto i = static_cast<std::size_t>(at - begin());
  std::copy(Items() + i + 1, Items() + size(), Items() + i);
  --head_->Size;
  return Items() + i;
}

// ---- Container blocks ----------------------------------------------------------------------------

namespace {
// A file holds hundreds of thousands of containers: every 8 bytes of one is some MiB of a large
// file open in the window.
static_assert(sizeof(TContainer) <= 112, "a container is kept to 112 bytes");
// A block is made of chunks of this size, each beginning with a word that names its block, so that
// a container finds the block it was made in from its own address alone.
constexpr std::size_t kChunk = std::size_t{64} << 10;
constexpr std::size_t kChunkHead = 64;
constexpr std::size_t kPlacesPerChunk = (kChunk - kChunkHead) / sizeof(TContainer);
// A block at least this large has its pages given by a thread of its own.
constexpr std::size_t kPopulatedBlock = std::size_t{32} << 20;
static_assert(alignof(TContainer) <= kChunkHead && sizeof(TContainer) % alignof(TContainer) == 0);
}  // namespace

// Places for containers side by side, handed out in order. A block is freed when its list no
// longer makes containers in it and the last container made in it is destroyed; while its list
// holds it, a block whose containers are all gone is filled again from the start. The block's
// fields stand at the head of its first chunk; the head of every chunk a container is placed in
// begins with a word naming it.
//
// Nothing of a chunk is written before its first container: a large block's fresh pages are
// taken when they are first written, and a block of a large file is tens of MiB. Where another
// processor is free, a thread of the block's own has the system give it those pages meanwhile
// (PopulateBlock), so that the load placing the containers finds them there.
class TContainerBlock {
 public:
  static TContainerBlock* Create(std::size_t capacity) {
    static_assert(sizeof(TContainerBlock) <= kChunkHead);
    const std::size_t chunks =
        (std::max<std::size_t>(capacity, 1) + kPlacesPerChunk - 1) / kPlacesPerChunk;
    void* memory = AllocateBlock(chunks * kChunk, kChunk);
    auto* block = new (memory) TContainerBlock(chunks);
    for (std::size_t k = 0; k < chunks; ++k) Poison(block->Place(k * kPlacesPerChunk), kPlaces());
    if (chunks * kChunk >= kPopulatedBlock && ThreadsToUse(2) > 1) {
      try {
        block->Populating =
            std::thread([memory, chunks] { PopulateBlock(memory, chunks * kChunk); });
      } catch (const std::system_error&) {
        // No thread: the pages are taken as the containers are placed.
      }
    }
    return block;
  }
  static void Destroy(TContainerBlock* block) {
    if (block->Populating.joinable()) block->Populating.join();
    const std::size_t chunks = block->Chunks;
    for (std::size_t k = 0; k < chunks; ++k) Unpoison(block->Place(k * kPlacesPerChunk), kPlaces());
    block->~TContainerBlock();
    FreeBlock(block, chunks * kChunk, kChunk);
  }
  // The block a container was made in.
  static TContainerBlock* Of(const TContainer* c) {
    const auto chunk = reinterpret_cast<std::uintptr_t>(c) & ~(kChunk - 1);
    return *reinterpret_cast<TContainerBlock* const*>(chunk);
  }

  // The i-th place.
  void* Place(std::size_t i) {
    return reinterpret_cast<std::byte*>(this) + (i / kPlacesPerChunk) * kChunk + kChunkHead +
           (i % kPlacesPerChunk) * sizeof(TContainer);
  }
  // A place is poisoned while no container lives in it, so that a sanitized build still catches
  // a use of a destroyed container.
  static void Poison([[maybe_unused]] void* at, [[maybe_unused]] std::size_t bytes) {
#if DRAVIK_ASAN
    __asan_poison_memory_region(at, bytes);
#endif
  }
  static void Unpoison([[maybe_unused]] void* at, [[maybe_unused]] std::size_t bytes) {
#if DRAVIK_ASAN
    __asan_unpoison_memory_region(at, bytes);
#endif
  }

  // The i-th place, once the head of its chunk names the block.
  void* PlaceNamed(std::size_t i) {
    if (i % kPlacesPerChunk == 0 && i != 0)
      *reinterpret_cast<TContainerBlock**>(reinterpret_cast<std::byte*>(this) +
                                           (i / kPlacesPerChunk) * kChunk) = this;
    return Place(i);
  }

  TContainerBlock* const Self;  // first, as every other chunk's word
  const std::size_t Chunks;
  const std::size_t Capacity;
  std::size_t Used = 0;  // places handed out since the block was last empty
  std::size_t Live = 0;  // containers alive in it
  bool Held = true;      // its list makes containers in it
  std::thread Populating;

 private:
  explicit TContainerBlock(std::size_t chunks)
      : Self(this), Chunks(chunks), Capacity(chunks * kPlacesPerChunk) {}
  static constexpr std::size_t kPlaces() { return kPlacesPerChunk * sizeof(TContainer); }
};

// ---- TContainer --------------------------------------------------------------------------------------

TContainer::TContainer(TContainers* owner, std::int32_t id, const std::uint8_t* data,
                       std::int32_t size)
    : Owner(owner), Id(id), data_(data), size_(size) {
  static std::atomic<std::uint64_t> lastSerial{0};
  serial_ = ++lastSerial;
}

TContainer::~TContainer() { ReleaseBody(); }

void* TContainer::operator new(std::size_t size) { return ::operator new(size); }

void TContainer::operator delete(void* c) noexcept { ::operator delete(c); }

void TContainer::operator delete(TContainer* c, std::destroying_delete_t) noexcept {
  if (!c) return;
  const bool inBlock = (c->flags_ & kInBlock) != 0;
  TContainerBlock* block = inBlock ? TContainerBlock::Of(c) : nullptr;
  c->~TContainer();
  if (!block) {
    ::operator delete(c);
    return;
  }
  TContainerBlock::Poison(c, sizeof(TContainer));
  if (--block->Live == 0 && !block->Held) TContainerBlock::Destroy(block);
}

void TContainer::CheckOffset(std::size_t offset) const {
  if (offset > static_cast<std::size_t>(size_))
    throw EReadError(
        Format("offset %d outside a body of %d bytes", {static_cast<long long>(offset), size_}));
}

void TContainer::ReleaseBody() {
  if (flags_ & kOwnsBody) ::operator delete(const_cast<std::uint8_t*>(data_));
  flags_ &= static_cast<std::uint8_t>(~kOwnsBody);
}

void TContainer::TakeBody(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) throw ERangeError("body too large");
  // The record the first name is made from goes with the borrowed body.
  Name.Build();
  auto* block = bytes.empty() ? nullptr : static_cast<std::uint8_t*>(::operator new(bytes.size()));
  if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
  ReleaseBody();
  data_ = block;
  size_ = static_cast<std::int32_t>(bytes.size());
  flags_ |= kOwnsBody;
}

std::span<std::uint8_t> TContainer::MutableBytes() {
  if (!OwnsData()) OwnData();
  return {const_cast<std::uint8_t*>(data_), static_cast<std::size_t>(size_)};
}

void TContainer::AllocData(std::int32_t n) {
  TakeBody(std::vector<std::uint8_t>(static_cast<std::size_t>(std::max(n, 0)), 0));
  ++version_;
}

void TContainer::OwnData() {
  // Same bytes at the same offsets, so handles stay valid: no version change.
  TakeBody(Bytes());
}

void TContainer::FreeData() {
  if (OwnsData()) {
    ReleaseBody();
    data_ = nullptr;
    size_ = 0;
    ++version_;
  }
}

void TContainer::SetEnd(std::size_t offset) {
  CheckOffset(offset);
  size_ = static_cast<std::int32_t>(offset);
  ++version_;
}

void TContainer::SetArray(std::span<const std::uint8_t> elements, std::uint32_t count,
                          std::size_t elementSize) {
  std::vector<std::uint8_t> body(kBodyHeaderSize, 0);
  ByteWriter w(body);
  w.VarInt(count);
  std::size_t bytes = static_cast<std::size_t>(count) * elementSize;
  if (elements.size() < bytes) throw EReadError("fewer element bytes than the count needs");
  w.Bytes(elements.first(bytes));
  LoadFromStream(std::move(body));
}

TContainer* TContainer::AddChild(std::int32_t id) {
  TContainer* child = id == 0 ? nullptr : Owner->Get(id);
  Childs.push_back(child);
  return child;
}

void TContainer::SaveToStream(std::vector<std::uint8_t>& stream) const {
  ByteWriter w(stream);
  if (HasTag) w.Tag(kContainerTag);
  w.Bytes(data_, static_cast<std::size_t>(size_));
}

std::size_t TContainer::WriteHead(std::vector<std::uint8_t>& stream, std::size_t offset) const {
  CheckOffset(offset);
  stream.insert(stream.end(), data_, data_ + offset);
  return offset;
}

void TContainer::WriteTail(std::vector<std::uint8_t>& stream, std::size_t offset) const {
  CheckOffset(offset);
  stream.insert(stream.end(), data_ + offset, data_ + size_);
}

void TContainer::LoadFromStream(std::vector<std::uint8_t> stream) {
  TakeBody(stream);
  ++version_;
}

void TContainer::Splice(std::size_t from, std::size_t to, std::span<const std::uint8_t> insert) {
  CheckOffset(to);
  if (from > to) throw EReadError("splice range ends before it starts");
  std::vector<std::uint8_t> stream;
  stream.reserve(static_cast<std::size_t>(size_) - (to - from) + insert.size());
  WriteHead(stream, from);
  stream.insert(stream.end(), insert.begin(), insert.end());
  WriteTail(stream, to);
  LoadFromStream(std::move(stream));
}

// ---- TContainers -------------------------------------------------------------------------------------

TContainers::~TContainers() {
  // Containers link to one another; drop all links before any container goes.
  for (auto& c : items_)
    if (c) c->Childs.clear();
  items_.clear();
  ReleaseBlock();
}

void TContainers::ReleaseBlock() {
  if (!block_) return;
  block_->Held = false;
  if (block_->Live == 0) TContainerBlock::Destroy(block_);
  block_ = nullptr;
}

namespace {
constexpr std::size_t kSmallestBlock = 64;
}

void TContainers::Reserve(std::size_t n) {
  if (block_) {
    if (block_->Live == 0) block_->Used = 0;
    // An empty block much larger than needed is let go rather than kept for a few.
    const bool oversized = block_->Used == 0 && block_->Capacity > 2 * n + kSmallestBlock;
    if (block_->Capacity - block_->Used >= n && !oversized) return;
    ReleaseBlock();
  }
  block_ = TContainerBlock::Create(std::max(n, kSmallestBlock));
}

std::unique_ptr<TContainer> TContainers::Make(std::int32_t id, const std::uint8_t* data,
                                              std::int32_t size) {
  if (block_ && block_->Live == 0) block_->Used = 0;
  if (!block_ || block_->Used == block_->Capacity)
    Reserve(block_ ? block_->Capacity * 2 : kSmallestBlock);
  void* place = block_->PlaceNamed(block_->Used);
  TContainerBlock::Unpoison(place, sizeof(TContainer));
  auto* c = ::new (place) TContainer(this, id, data, size);
  c->flags_ |= TContainer::kInBlock;
  ++block_->Used;
  ++block_->Live;
  return std::unique_ptr<TContainer>(c);
}

void TContainers::Changed() {
  // Unique for the run, so that a list destroyed and another made at its address differ too.
  static std::atomic<std::uint64_t> last{0};
  generation_ = ++last;
}

TContainer* TContainers::Get(std::int32_t slot) const {
  if (slot < 0 || slot >= Count())
    throw EListError(Format("List index out of bounds (%d)", {slot}));
  return items_[static_cast<std::size_t>(slot)].get();
}

void TContainers::Reset(std::size_t slots) {
  for (auto& c : items_)
    if (c) c->Childs.clear();
  if (!items_.empty()) Changed();
  items_.clear();
  items_.resize(slots);
}

void TContainers::Adopt(TContainer* c) {
  if (!c) return;
  if (c->Owner != this) c->Name.Build();
  c->Owner = this;
}

void TContainers::Add(std::unique_ptr<TContainer> c) {
  Adopt(c.get());
  items_.push_back(std::move(c));
}

void TContainers::Insert(std::int32_t slot, std::unique_ptr<TContainer> c) {
  if (slot < 0 || slot > Count()) throw EListError(Format("List index out of bounds (%d)", {slot}));
  Adopt(c.get());
  items_.insert(items_.begin() + slot, std::move(c));
}

void TContainers::ForgetLinksTo(const std::vector<const TContainer*>& gone) {
  if (gone.empty()) return;
  std::unordered_set<const TContainer*> set(gone.begin(), gone.end());
  for (auto& c : items_)
    if (c)
      for (auto& link : c->Childs)
        if (link && set.count(link)) link = nullptr;
}

void TContainers::Put(std::int32_t slot, std::unique_ptr<TContainer> c) {
  Get(slot);  // range check
  auto& item = items_[static_cast<std::size_t>(slot)];
  if (item && item.get() != c.get()) {
    ForgetLinksTo({item.get()});
    item->Childs.clear();
    Changed();
  }
  Adopt(c.get());
  item = std::move(c);
}

std::unique_ptr<TContainer> TContainers::Extract(std::int32_t slot) {
  Get(slot);  // range check
  auto& item = items_[static_cast<std::size_t>(slot)];
  if (!item) return nullptr;
  // A first name not yet built comes from this list's document, which may go before the container.
  item->Name.Build();
  Changed();
  return std::move(item);
}

void TContainers::Pack() {
  std::erase_if(items_, [](const std::unique_ptr<TContainer>& c) { return !c; });
}

TContainer* TContainerRef::In(const TContainers& list) const {
  if (!ptr_) return nullptr;
  for (const auto& c : list)
    if (c.get() == ptr_ && c->Serial() == serial_) return c.get();
  return nullptr;
}

TContainer* GetContainer(const TContainers& list, std::int32_t slot) { return list.Get(slot); }

void PutContainer(TContainers& list, std::int32_t slot, std::unique_ptr<TContainer> c) {
  list.Put(slot, std::move(c));
}

// ---- Copies, marks and list operations ---------------------------------------------------------------

std::unique_ptr<TContainer> CopyContainer(const TContainer& c, TContainers* target) {
  auto copy = std::make_unique<TContainer>(target, c.Id);
  copy->LoadFromStream(std::vector<std::uint8_t>(c.Data(), c.Data() + c.Size()));
  copy->HasTag = c.HasTag;
  copy->Type = c.Type;
  copy->RedirectId = c.RedirectId;
  copy->Imported = target != nullptr;
  return copy;
}

TContainer* CopyContainerTree(const TContainer& root, TContainers& list) {
  // Copies are found again by Id, as a container reached twice must be copied once.
  std::unordered_map<std::int32_t, TContainer*> byId;
  for (const auto& c : list)
    if (c) byId.emplace(c->Id, c.get());

  auto copyOne = [&](const TContainer& x) -> std::pair<TContainer*, bool> {
    if (auto it = byId.find(x.Id); it != byId.end()) return {it->second, false};
    auto fresh = CopyContainer(x, nullptr);
    TContainer* copy = fresh.get();
    list.Add(std::move(fresh));
    byId.emplace(copy->Id, copy);
    copy->Childs.assign(x.Childs.size(), nullptr);
    return {copy, true};
  };

  // Depth-first over the links without recursion, so a long chain cannot exhaust the stack.
  struct Frame {
    const TContainer* source;
    TContainer* copy;
    std::size_t next;
  };
  auto [rootCopy, fresh] = copyOne(root);
  std::vector<Frame> stack;
  if (fresh) stack.push_back({&root, rootCopy, 0});
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next >= f.source->Childs.size()) {
      stack.pop_back();
      continue;
    }
    std::size_t i = f.next++;
    const TContainer* child = f.source->Childs[i];
    if (!child) continue;
    auto [childCopy, isNew] = copyOne(*child);
    TContainer* parentCopy = f.copy;
    parentCopy->Childs[i] = childCopy;
    if (isNew) stack.push_back({child, childCopy, 0});
  }
  return rootCopy;
}

namespace {
// Visits every container reachable from `start` along child links, once each, never entering
// `stop`.
template <typename Visit>
void ForEachReachable(TContainer& start, const TContainer* stop, Visit visit) {
  if (&start == stop) return;
  std::unordered_set<const TContainer*> seen{&start};
  std::vector<TContainer*> todo{&start};
  while (!todo.empty()) {
    TContainer* c = todo.back();
    todo.pop_back();
    visit(*c);
    for (TContainer* child : c->Childs)
      if (child && child != stop && seen.insert(child).second) todo.push_back(child);
  }
}
}  // namespace

void MarkTree(TContainer& c) {
  ForEachReachable(c, nullptr, [](TContainer& x) { x.Marked = true; });
}

void UnmarkReachable(TContainer& c, const TContainer* stop) {
  ForEachReachable(c, stop, [](TContainer& x) { x.Marked = false; });
}

std::int32_t MarkForDelete(TContainer& c, TContainer& root) {
  MarkTree(c);
  UnmarkReachable(root, &c);
  return c.Id;
}

void ClearAllChilds(TContainers& list) {
  for (std::int32_t i = 1; i < list.Count(); ++i)
    if (auto* c = list[i]) c->ClearChilds();
}

void ClearAllNames(TContainers& list) {
  for (std::int32_t i = 1; i < list.Count(); ++i)
    if (auto* c = list[i]) c->Name.clear();
}

std::int32_t RemapId(const TContainers& list, std::int32_t oldId, bool imported) {
  if (oldId == 0) return 0;
  for (std::int32_t i = 1; i < list.Count(); ++i)
    if (auto* c = list[i]; c && c->Imported == imported && c->OldId == oldId) return c->Id;
  if (imported) return 0;
  for (std::int32_t i = 1; i < list.Count(); ++i)
    if (auto* c = list[i]; c && c->Imported && c->RedirectId == oldId) return c->Id;
  return -1;
}

std::int32_t TypeRunEnd(const TContainers& list, XTypes type) {
  bool inRun = false;
  for (std::int32_t i = 1; i < list.Count(); ++i) {
    auto* c = list[i];
    bool same = c && c->Type == type;
    if (same) inRun = true;
    else if (inRun) return i;
  }
  return inRun ? list.Count() : 0;
}

void DropMarked(TContainers& list) {
  std::vector<const TContainer*> gone;
  for (auto& c : list.items_)
    if (c && c->Marked) gone.push_back(c.get());
  list.ForgetLinksTo(gone);
  if (!gone.empty()) list.Changed();
  for (auto& c : list.items_)
    if (c && c->Marked) {
      c->ClearChilds();
      c.reset();
    }
  list.Pack();
}

void ClearRemapMarks(TContainers& list) {
  for (std::int32_t i = 0; i < list.Count(); ++i)
    if (auto* c = list[i]) {
      c->Processed = false;
      c->Imported = false;
      c->RedirectId = 0;
    }
}

}  // namespace dravik
