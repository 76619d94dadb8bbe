/*
 * Keeps a class tree in a store of fixed-size nodes. The nodes lie in aligned blocks carved from
 * heap slabs, and they link to parents and siblings by 32-bit numbers instead of pointers. A block
 * header records its store and its first number, so a node finds both its store and its number
 * from its own address. Captions are text numbers: either offsets into append-only text blocks, or
 * indexes of static labels marked by the top bit. Handles for each node are made lazily into a
 * side map and flagged with kHasData. Later-made nodes can be given back by FoldLast and
 * GiveBackBuild, and deferred nodes are built when Children() asks for them.
 */
#include "schema/ClassNode.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "document/CntrSet.h"
#include "document/Format.h"
#include "document/ZypLib.h"
#include "schema/AddValue.h"
#include "schema/EditHandles.h"
#include "schema/SchemaWalk.h"

namespace dravik {

static_assert(sizeof(TClassNode) <= 48, "a class-tree node is kept to 48 bytes");
// ClearNodes, FoldLast and GiveBackBuild drop nodes by moving used_ back or by freeing slabs,
// which is only sound because no destructor has to run.
static_assert(std::is_trivially_destructible_v<TClassNode>, "blocks are released without visits");

namespace {

// Text numbers with this bit set index statics_. The 31 bits below it encode a text block and an
// offset.
constexpr std::uint32_t kStaticText = 0x80000000u;
// A text number: the block (13 bits) and the offset in it (18 bits).
constexpr unsigned kTextOffsetBits = 18;
// That gives 2^18 = 262144 bytes per block.
constexpr std::size_t kTextBlockBytes = std::size_t{1} << kTextOffsetBits;
// That gives 2^13 = 8192 blocks, so at most 2 GiB of texts, which matches the error NewText
// throws.
constexpr std::size_t kTextBlocks = std::size_t{1} << (31 - kTextOffsetBits);

}  // namespace

// The block header: the store first (StoreOf reads it there), then the number of the block's
// first node; the nodes begin kBlockHeader bytes in.
struct TNodeStore::Block {
  TNodeStore* Store;
  // Block number k gets First = k * kNodesPerBlock, so NumberOf can turn an address into a number
  // without a search.
  std::uint32_t First;
};
static_assert(sizeof(TNodeStore::Block) <= 64);

// ---- Store -------------------------------------------------------------------------------------

TNodeStore::TNodeStore() {
  // Text blocks are still empty here, so NewText opens the first block and writes a zero-size text
  // at offset 0, which gives number 0.
  NewText("");  // text 0, the empty text, before any other
  used_ = 1;    // number 0 stands for no node
  // The root gets number 1.
  root_ = NewNode(nullptr);
  // This keeps the root out of the count of nodes made.
  nodesMade_ = 0;
}

TNodeStore::~TNodeStore() {
  for (void* slab : slabs_) std::free(slab);
}

// The text blocks are unique_ptrs and free themselves. Only the slabs are freed by hand.
void TNodeStore::ClearNodes() {
  // The first block is a slab of its own.
  for (std::size_t i = 1; i < slabs_.size(); ++i) std::free(slabs_[i]);
  // The first slab holds exactly the first block, so keeping one slab keeps one block. Its nodes
  // are reused from number 1 on.
  slabs_.resize(1);
  blocks_.resize(1);
  slabLeft_ = 0;
  // Numbers restart just past the root, so with the root at 1 the next node is 2.
  used_ = NumberOf(*root_) + 1;  // the root stays where it is
  foldedBack_ = 0;
  // The root keeps its place but loses its children and its flags.
  root_->first_ = root_->last_ = 0;
  root_->flags_ = 0;
  nodesMade_ = 0;
  // The first text block stays too, as the first node block does: a tree that is cleared and
  // filled again (every refresh, every walk of a command) takes no new memory for a small tree.
  // Its first text, at offset 0, is the empty text 0, which stays as it is.
  if (textBlocks_.empty()) {
    // With no text block, this starts as the constructor does, so the empty text again gets number
    // 0.
    textUsed_ = textSpace_ = textBytes_ = 0;
    NewText("");
  } else {
    textBlocks_.resize(1);
    // The first block is always a standard block, because the empty text that opened it needs only
    // 4 bytes.
    textSpace_ = textBytes_ = kTextBlockBytes;
    // Filling restarts just past the size word of the empty text 0.
    textUsed_ = sizeof(std::uint32_t);
  }
  statics_.clear();
  staticIndex_.clear();
  // The pointer cache is cleared because static indexes restart with statics_.
  staticSeen_.fill({});
  enums_.clear();
  sources_.clear();
  data_.clear();
}

std::size_t TNodeStore::BytesHeld() const {
  // This is an estimate. Each data_ entry counts as the variant plus four pointers of map
  // bookkeeping.
  return blocks_.size() * kBlockBytes + textBytes_ +
         data_.size() * (sizeof(TNodeData) + 4 * sizeof(void*));
}

std::size_t TNodeStore::BytesHeldUnfolded() const {
  // A store that gives nothing back holds a block for every kNodesPerBlock numbers handed out.
  const std::size_t numbers = used_ + foldedBack_;
  // With N = kNodesPerBlock, 2N+1 numbers handed out round up to 3 blocks. Blocks already held
  // always count.
  const std::size_t blocks =
      std::max(blocks_.size(), (numbers + kNodesPerBlock - 1) / kNodesPerBlock);
  return BytesHeld() + (blocks - blocks_.size()) * kBlockBytes;
}

std::uint32_t TNodeStore::NumberOf(const TClassNode& node) {
  const auto address = reinterpret_cast<std::uintptr_t>(&node);
  // Blocks start on kBlockBytes boundaries, so masking the low bits of a node's address gives its
  // block header.
  const auto* block = reinterpret_cast<const Block*>(address & ~std::uintptr_t{kBlockBytes - 1});
  const auto* first =
      reinterpret_cast<const TClassNode*>(reinterpret_cast<const char*>(block) + kBlockHeader);
  // The node's index in its block plus the block's First gives the number. For example, the third
  // node in a block with First = 2N has number 2N+2.
  return block->First + static_cast<std::uint32_t>(&node - first);
}

TClassNode* TNodeStore::NewNode(TClassNode* parent) {
  if (used_ == UINT32_MAX) throw std::length_error("a class tree of more than 4 billion nodes");
  // Number n lives in block n / kNodesPerBlock, so a block is added when that index reaches the
  // count of blocks.
  if (used_ / kNodesPerBlock >= blocks_.size()) AddBlock();
  const std::uint32_t number = used_++;
  auto* node = new (NodeAt(number)) TClassNode();
  ++nodesMade_;
  if (parent) {
    node->Parent.number_ = NumberOf(*parent);
    // A child is appended through parent->last_ in constant time. It takes the row after its last
    // sibling, while a first child keeps the row its constructor gives.
    if (parent->last_) {
      TClassNode* last = NodeAt(parent->last_);
      node->row_ = last->row_ + 1;
      last->next_ = number;
    } else {
      parent->first_ = number;
    }
    parent->last_ = number;
  }
  return node;
}

void TNodeStore::AddBlock() {
  // Both vectors are reserved before memory is taken, so the push_backs below cannot throw and
  // leave a slab unrecorded.
  blocks_.reserve(blocks_.size() + 1);
  slabs_.reserve(slabs_.size() + 1);
  if (slabLeft_ == 0) {
    // From the heap, where the sanitizers watch it and the benchmarks count it.
    const bool single = blocks_.size() < kSingleBlocks;
    // The first kSingleBlocks blocks each take their own slab of one block. Later blocks are cut
    // from slabs of kSlabBlocks blocks, aligned to a huge page.
    const std::size_t bytes = (single ? 1 : kSlabBlocks) * kBlockBytes;
    void* memory = nullptr;
    if (posix_memalign(&memory, single ? kBlockBytes : kHugePage, bytes) != 0)
      throw std::bad_alloc();
    // Only advice: without huge pages the slab works the same, slower to fill.
    if (!single) ::madvise(memory, bytes, MADV_HUGEPAGE);
    slabs_.push_back(memory);
    slabNext_ = static_cast<char*>(memory);
    slabLeft_ = bytes / kBlockBytes;
  }
  auto* block = reinterpret_cast<Block*>(slabNext_);
  slabNext_ += kBlockBytes;
  --slabLeft_;
  block->Store = this;
  block->First = static_cast<std::uint32_t>(blocks_.size() * kNodesPerBlock);
  blocks_.push_back(block);
}

std::string_view TNodeStore::Text(std::uint32_t text) const {
  if (text & kStaticText) return statics_[text & ~kStaticText];
  // The high bits pick the block and the low 18 bits give the offset. The size word is copied with
  // memcpy because texts are packed with no alignment.
  const char* at = textBlocks_[text >> kTextOffsetBits].get() + (text & (kTextBlockBytes - 1));
  std::uint32_t size;
  std::memcpy(&size, at, sizeof size);
  return {at + sizeof size, size};
}

std::uint32_t TNodeStore::NewText(std::string_view text) {
  // Once a block exists, every empty text shares number 0 and takes no room.
  if (text.empty() && !textBlocks_.empty()) return 0;
  const std::size_t need = sizeof(std::uint32_t) + text.size();
  if (need > UINT32_MAX) throw std::length_error("a text of the class tree is larger than 4 GiB");
  if (textBlocks_.empty() || need > textSpace_ - textUsed_) {
    if (textBlocks_.size() >= kTextBlocks)
      throw std::length_error("the texts of the class tree take more than 2 GiB");
    // A text larger than a block gets a block of its own.
    const std::size_t space = std::max(kTextBlockBytes, need);
    textBlocks_.push_back(std::make_unique_for_overwrite<char[]>(space));
    textUsed_ = 0;
    textSpace_ = space;
    textBytes_ += space;
  }
  char* at = textBlocks_.back().get() + textUsed_;
  const auto size = static_cast<std::uint32_t>(text.size());
  std::memcpy(at, &size, sizeof size);
  if (!text.empty()) std::memcpy(at + sizeof size, text.data(), text.size());
  // For example, block 2 at offset 100 gives (2 << 18) | 100 = 524388.
  const auto number =
      static_cast<std::uint32_t>((textBlocks_.size() - 1) << kTextOffsetBits | textUsed_);
  // Text numbers hold offsets below the block size: what follows a large text starts a new block.
  textUsed_ = std::min(textUsed_ + need, textSpace_);
  if (textUsed_ >= kTextBlockBytes) textUsed_ = textSpace_;
  return number;
}

std::uint32_t TNodeStore::StaticText(const char* text) {
  // A null or empty label maps to the empty text 0.
  if (!text || !*text) return 0;
  // Labels lie side by side in memory: a multiplicative hash spreads them over the table.
  const std::uint64_t slot =
      (std::uint64_t{reinterpret_cast<std::uintptr_t>(text)} * 0x9E3779B97F4A7C15u) >> 56;
  TStaticSeen& seen = staticSeen_[slot];
  if (seen.Text == text) return seen.Number;
  const auto [it, added] =
      staticIndex_.try_emplace(text, static_cast<std::uint32_t>(statics_.size()));
  if (added) statics_.push_back(text);
  // The cached number carries kStaticText, so Text() reads it from statics_.
  seen = {text, it->second | kStaticText};
  return seen.Number;
}

// Tables are matched by identity: the same data pointer, the same size and the same bound. Entries
// are numbered from 1, because 0 in a node means that it has no table.
std::uint8_t TNodeStore::EnumEntry(NameTable names, std::int32_t namesMax) {
  for (std::size_t i = 0; i < enums_.size(); ++i)
    if (enums_[i].first.data() == names.data() && enums_[i].first.size() == names.size() &&
        enums_[i].second == namesMax)
      return static_cast<std::uint8_t>(i + 1);
  // A return of 0 here means that the table is full. AddValue throws on it.
  if (enums_.size() >= 255) return 0;
  enums_.emplace_back(names, namesMax);
  return static_cast<std::uint8_t>(enums_.size());
}

std::uint8_t TNodeStore::SourceEntry(const std::shared_ptr<const TNodeSource>& source) {
  // A tree shows one bank or two at a time: the last entry is the one asked for again.
  for (std::size_t i = sources_.size(); i > 0; --i)
    if (sources_[i - 1] == source) return static_cast<std::uint8_t>(i);
  if (sources_.size() >= 255)
    throw std::length_error("more than 255 node sources in one class tree");
  sources_.push_back(source);
  return static_cast<std::uint8_t>(sources_.size());
}

TClassNode* TNodeStore::AddText(TClassNode* parent, std::string_view caption, int image) {
  const std::uint32_t text = NewText(caption);
  TClassNode* node = NewNode(parent);
  node->text_ = text;
  node->ImageIndex = image;
  return node;
}

TClassNode* TNodeStore::AddStaticText(TClassNode* parent, const char* caption, int image) {
  const std::uint32_t text = StaticText(caption);
  TClassNode* node = NewNode(parent);
  node->text_ = text;
  node->ImageIndex = image;
  return node;
}

TClassNode* TNodeStore::AddContainer(TClassNode* parent, std::string_view caption, int image,
                                     TContainer* container) {
  TClassNode* node = AddText(parent, caption, image);
  node->form_ = TClassNode::kContainer;
  node->container_ = container;
  return node;
}

TClassNode* TNodeStore::AddNamedContainer(TClassNode* parent, const char* prefix,
                                          std::string_view name, int image, TContainer* container) {
  TClassNode* node = AddContainer(parent, {}, image, container);
  SetNamedCaption(*node, prefix, name);
  return node;
}

void TNodeStore::SetNamedCaption(TClassNode& node, const char* prefix, std::string_view name) {
  node.text_ = NewText(name);
  node.offset_ = StaticText(prefix);
  node.flags_ |= TClassNode::kNamed;
}

TClassNode* TNodeStore::AddValue(TClassNode* parent, const char* staticLabel,
                                 std::string_view label, TValueKind kind, TContainer* container,
                                 std::size_t offset, std::uint32_t version, NameTable names,
                                 std::int32_t namesMax, int image) {
  // A static label is interned by pointer. Any other label is copied into the text blocks.
  const std::uint32_t text = staticLabel ? StaticText(staticLabel) : NewText(label);
  std::uint8_t enums = 0;
  if (kind == vkEnum32 || kind == vkEnum8) {
    enums = EnumEntry(names, namesMax);
    if (enums == 0) throw std::length_error("more than 255 name tables in one class tree");
  }
  TClassNode* node = NewNode(parent);
  node->text_ = text;
  node->form_ = TClassNode::kValue;
  node->kind_ = kind;
  node->enums_ = enums;
  node->container_ = container;
  node->offset_ = static_cast<std::uint32_t>(offset);
  node->version_ = version;
  node->ImageIndex = image;
  return node;
}

TClassNode* TNodeStore::AddArray(TClassNode* parent, const char* staticLabel, TValueKind kind,
                                 TContainer* container, std::size_t offset) {
  TClassNode* node = AddStaticText(parent, staticLabel, 0);
  node->form_ = TClassNode::kArray;
  node->kind_ = kind;
  node->container_ = container;
  node->offset_ = static_cast<std::uint32_t>(offset);
  // The body version is recorded so that MakeData can tell whether the count read at that offset
  // is still current.
  node->version_ = container ? container->Version() : 0;
  return node;
}

TClassNode* TNodeStore::AddList(TClassNode* parent, const char* staticLabel, int image,
                                TContainer* container, std::size_t offset) {
  TClassNode* node = AddStaticText(parent, staticLabel, image);
  node->form_ = TClassNode::kList;
  node->container_ = container;
  node->offset_ = static_cast<std::uint32_t>(offset);
  node->version_ = container ? container->Version() : 0;
  return node;
}

TClassNode* TNodeStore::AddBoxed(TClassNode* parent, std::string_view caption, int image,
                                 TNodeData data) {
  TClassNode* node = AddText(parent, caption, image);
  // A container is kept in the node's own fields, with no map entry. An empty variant adds nothing
  // and leaves the form AddText gave.
  if (auto* c = std::get_if<TContainer*>(&data)) {
    node->form_ = TClassNode::kContainer;
    node->container_ = *c;
  } else if (!std::holds_alternative<std::monostate>(data)) {
    node->form_ = TClassNode::kBoxed;
    data_[node] = std::move(data);
    node->flags_ |= TClassNode::kHasData;
  }
  return node;
}

TClassNode* TNodeStore::AddSourced(TClassNode* parent, std::string_view caption, int image,
                                   const std::shared_ptr<const TNodeSource>& source,
                                   std::uint32_t item, bool hasChildren) {
  const std::uint8_t entry = SourceEntry(source);
  TClassNode* node = AddText(parent, caption, image);
  node->form_ = TClassNode::kSourced;
  // For sourced nodes, enums_ holds the source entry and offset_ holds the item, which Expand and
  // MakeData read back.
  node->enums_ = entry;
  node->offset_ = item;
  if (hasChildren) node->flags_ |= TClassNode::kDeferred;
  return node;
}

TClassNode* TNodeStore::AddContainerCaptioned(TClassNode* parent, const TCaptionForm& caption,
                                              int image, TContainer* container) {
  TClassNode* node = NewNode(parent);
  node->text_ = caption.Text;
  node->ImageIndex = image;
  node->form_ = TClassNode::kContainer;
  node->container_ = container;
  if (caption.Named) {
    // For named nodes, offset_ holds the prefix text number, which Caption puts before the name.
    node->offset_ = caption.Prefix;
    node->flags_ |= TClassNode::kNamed;
  }
  return node;
}

void TNodeStore::SetDeferred(TClassNode& node) { node.flags_ |= TClassNode::kDeferred; }

bool TNodeStore::FoldLast(TClassNode& node, bool firstWalk) {
  const std::uint32_t top = NumberOf(node);
  // The root, a node with no children and a node already deferred are never folded.
  if (!node.first_ || node.IsDeferred() || &node == root_) return false;
  // Parents are made before their children, so the nodes made after `node` are all below it when
  // each one's parent is `node` or made after it.
  for (std::uint32_t n = top + 1; n < used_; ++n) {
    const TClassNode* made = NodeAt(n);
    // A later node whose parent number is below top lies outside this subtree. Nodes that already
    // hold data keep their map entries keyed by address, so they block the fold too.
    if (made->Parent.number_ < top || (made->flags_ & TClassNode::kHasData)) return false;
  }
  // The numbers given back are counted so that BytesHeldUnfolded can still report the unfolded
  // size.
  foldedBack_ += used_ - (top + 1);
  used_ = top + 1;
  node.first_ = node.last_ = 0;
  // Marked deferred, the node is rebuilt by Expand when Children() is called. kFolded records that
  // the fold happened on the first walk.
  node.flags_ |= TClassNode::kDeferred;
  if (firstWalk) node.flags_ |= TClassNode::kFolded;
  return true;
}

TNodeStore::TBuildMark TNodeStore::MarkBuild(const TClassNode& node) const {
  TBuildMark mark;
  mark.Used = used_;
  mark.TextBlocks = textBlocks_.size();
  mark.TextUsed = textUsed_;
  mark.TextSpace = textSpace_;
  mark.TextBytes = textBytes_;
  mark.Data = data_.size();
  mark.Text = node.text_;
  mark.Offset = node.offset_;
  mark.Flags = node.flags_;
  mark.Image = node.ImageIndex;
  return mark;
}

bool TNodeStore::GiveBackBuild(TClassNode& node, const TBuildMark& mark) {
  const std::uint32_t top = NumberOf(node);
  // The mark must come from before node was made, and the store must not have been cut below the
  // mark.
  if (top >= mark.Used || mark.Used > used_) return false;
  // Every node made since the mark must lie under node, or giving the numbers back would drop
  // someone else's nodes.
  for (std::uint32_t n = mark.Used; n < used_; ++n)
    if (NodeAt(n)->Parent.number_ < top) return false;
  if (data_.size() != mark.Data)
    std::erase_if(data_, [&](const auto& entry) {
      return NumberOf(*entry.first) >= mark.Used ||
             (entry.first == &node && !(mark.Flags & TClassNode::kHasData));
    });
  used_ = mark.Used;
  // Texts go back in the order they came: the blocks begun since, then the room used in the last.
  textBlocks_.resize(mark.TextBlocks);
  textUsed_ = mark.TextUsed;
  textSpace_ = mark.TextSpace;
  textBytes_ = mark.TextBytes;
  node.first_ = node.last_ = 0;
  node.text_ = mark.Text;
  node.offset_ = mark.Offset;
  node.flags_ = mark.Flags;
  node.ImageIndex = mark.Image;
  return true;
}

void TNodeStore::FixValueCaption(TClassNode& node, std::string_view caption) {
  // The handle has to be made while form_ and offset_ still describe the value, because MakeData
  // returns nothing for kBoxed.
  DataOf(node);  // the handle, made while the bytes are still those of the node
  node.text_ = NewText(caption);
  node.form_ = TClassNode::kBoxed;
}

void TNodeStore::Expand(TClassNode& node) {
  if (!node.IsDeferred()) return;
  // Sourced nodes ask their source for children, by the item kept in offset_.
  if (node.form_ == TClassNode::kSourced)
    sources_[node.enums_ - 1u]->AddChildren(node, node.offset_);
  else BuildDeferred(node);
  const std::size_t count = node.BuiltChildren().size();
  // The listener hears of the new children before the flags are cleared and is told they appeared
  // afterwards. Nothing is sent when the build added no child.
  if (count > 0 && Listener) Listener->ChildrenAboutToAppear(node, count);
  node.flags_ &= static_cast<std::uint8_t>(~(TClassNode::kDeferred | TClassNode::kFolded));
  if (count > 0 && Listener) Listener->ChildrenAppeared();
}

void TNodeStore::BuildDeferred(TClassNode&) {}

TClassNode* TNodeStore::CopySubtree(const TClassNode& from, TClassNode* parent,
                                    std::unordered_map<const TClassNode*, TClassNode*>* copies) {
  const TNodeStore& source = from.Store();
  auto copyOne = [&](const TClassNode& n, TClassNode* under) {
    TClassNode* c = NewNode(under);
    c->container_ = n.container_;
    // `from` may live in another store, so static labels are interned again and other texts are
    // copied. Enum and source entries are mapped onto this store's own tables.
    c->text_ = (n.text_ & kStaticText) ? StaticText(source.statics_[n.text_ & ~kStaticText])
                                       : NewText(source.Text(n.text_));
    c->offset_ = n.offset_;
    if ((n.flags_ & TClassNode::kNamed) && (n.offset_ & kStaticText))
      c->offset_ = StaticText(source.statics_[n.offset_ & ~kStaticText]);
    c->version_ = n.version_;
    c->form_ = n.form_;
    c->kind_ = n.kind_;
    c->flags_ = n.flags_;
    c->ImageIndex = n.ImageIndex;
    if (n.form_ == TClassNode::kSourced) {
      c->enums_ = SourceEntry(source.sources_[n.enums_ - 1u]);
    } else if (n.enums_ != 0) {
      const auto& e = source.enums_[n.enums_ - 1u];
      c->enums_ = EnumEntry(e.first, e.second);
    }
    // at() throws if the source flags data it does not hold.
    if (n.flags_ & TClassNode::kHasData) data_[c] = source.data_.at(&n);
    if (copies) (*copies)[&n] = c;
    return c;
  };
  TClassNode* top = copyOne(from, parent);
  // Depth first without recursion.
  std::vector<std::pair<const TClassNode*, TClassNode*>> stack{{&from, top}};
  while (!stack.empty()) {
    const auto [n, c] = stack.back();
    stack.pop_back();
    for (const TNodeRef& child : n->BuiltChildren())
      stack.emplace_back(child.get(), copyOne(*child, c));
  }
  return top;
}

void TNodeStore::ReplaceNode(TClassNode& old, TClassNode& fresh) {
  TClassNode* parent = old.Parent;
  // fresh must be the last child of old's parent. For example, with A, B, C, F and old = B, the
  // result is A, F, C, and F takes B's row.
  if (!parent || fresh.Parent != parent || &old == &fresh) return;
  const std::uint32_t oldNumber = NumberOf(old), freshNumber = NumberOf(fresh);
  if (parent->last_ != freshNumber) return;
  // The number of the sibling before a node; 0 for the first.
  const auto before = [&](std::uint32_t number) {
    std::uint32_t previous = 0;
    for (std::uint32_t n = parent->first_; n && n != number; n = NodeAt(n)->next_) previous = n;
    return previous;
  };
  // Take `fresh` off the end of the list.
  const std::uint32_t beforeFresh = before(freshNumber);
  // Taking fresh off first means the search for old's predecessor never passes through it.
  if (beforeFresh) NodeAt(beforeFresh)->next_ = 0;
  else parent->first_ = 0;
  parent->last_ = beforeFresh;
  // And into the place of `old`.
  const std::uint32_t beforeOld = before(oldNumber);
  if (beforeOld) NodeAt(beforeOld)->next_ = freshNumber;
  else parent->first_ = freshNumber;
  fresh.next_ = old.next_;
  fresh.row_ = old.row_;
  // When old was the last child, such as C in A, B, C, F, fresh becomes the last child again.
  if (parent->last_ == oldNumber) parent->last_ = freshNumber;
  old.next_ = 0;
  // old is left unlinked with no parent, but its number stays in use.
  old.Parent.number_ = 0;
}

// ---- Data made on request -------------------------------------------------------------------------

namespace {

// The count varint at an offset of a body, as the walk read it; 0 when it is no longer there.
std::int32_t CountAt(const TContainer* c, std::size_t offset) {
  // A missing container or a failed read gives 0.
  if (!c) return 0;
  try {
    ByteReader r = c->Reader(offset);
    return ReadVarInt(r);
  } catch (const EReadError&) {
    return 0;
  }
}

}  // namespace

TNodeData TNodeStore::MakeData(const TClassNode& node) {
  TContainer* c = node.container_;
  switch (node.form_) {
    case TClassNode::kValue: {
      auto handle = std::make_shared<TCntrVal>();
      handle->Name = std::string(Text(node.text_));
      handle->Position = node.offset_;
      handle->Kind = node.kind_;
      handle->Container = c;
      handle->BodyVersion = node.version_;
      if (node.enums_ != 0) {
        handle->EnumNames = enums_[node.enums_ - 1u].first;
        handle->EnumMax = enums_[node.enums_ - 1u].second;
      }
      return handle;
    }
    case TClassNode::kArray: {
      // The count is read only while the body still has the version the walk saw. Otherwise the
      // handle starts with a count of 0.
      const bool current = c && c->Version() == node.version_;
      auto handle = std::make_shared<TSetCntr>(c, node.offset_,
                                               current ? CountAt(c, node.offset_) : 0, node.kind_);
      handle->BodyVersion = node.version_;
      return handle;
    }
    case TClassNode::kList: {
      // The container's own handle when it is the one the walk attached for this list.
      if (c && c->SetHandle && c->SetHandle->Position == node.offset_ &&
          c->SetHandle->BodyVersion == node.version_)
        return c->SetHandle;
      const bool current = c && c->Version() == node.version_;
      auto handle =
          std::make_shared<TCntrSet>(c, node.offset_, current ? CountAt(c, node.offset_) : 0);
      handle->BodyVersion = node.version_;
      return handle;
    }
    case TClassNode::kContainer: return c;
    case TClassNode::kSourced: {
      std::shared_ptr<TNodePayload> payload = sources_[node.enums_ - 1u]->Payload(node.offset_);
      // A source with no payload for the item gives an empty variant.
      if (!payload) return {};
      return payload;
    }
    default: return {};
  }
}

TNodeData& TNodeStore::DataOf(const TClassNode& node) {
  if (node.flags_ & TClassNode::kHasData) return data_[&node];
  // The entry is inserted before MakeData runs, and the flag is set only after MakeData has filled
  // it.
  TNodeData& data = data_[&node];
  data = MakeData(node);
  const_cast<TClassNode&>(node).flags_ |= TClassNode::kHasData;
  return data;
}

// ---- Node ----------------------------------------------------------------------------------------

std::string TClassNode::Caption() const {
  const TNodeStore& store = Store();
  if (flags_ & kNamed) {
    std::string text(store.Text(offset_));
    // A named caption is the prefix text plus the container's caption, built from the stored name.
    if (container_) text += ContainerCaption(*container_, store.Text(text_));
    return text;
  }
  std::string text(store.Text(text_));
  switch (form_) {
    case kValue: {
      text += " = ";
      // Without a document or a container, the caption ends at "Label = " with no value.
      if (store.Doc && container_) {
        const NameTable names = enums_ != 0 ? store.enums_[enums_ - 1u].first : NameTable();
        // When there is no table, the bound passed is -1.
        const std::int32_t namesMax = enums_ != 0 ? store.enums_[enums_ - 1u].second : -1;
        AppendValueText(text, kind_, *container_, offset_, *store.Doc, names, namesMax);
      }
      return text;
    }
    case kArray:
    case kList:
      text += " [";
      // The count is read afresh on every call, with no version check. A list of three gives, for
      // example, "Queue [3]".
      AppendDecimal(text, CountAt(container_, offset_));
      text += ']';
      return text;
    default: return text;
  }
}

void TClassNode::SetCaption(std::string_view caption) {
  TNodeStore& store = Store();
  if (form_ == kValue || form_ == kArray || form_ == kList) {
    // The handle is made before form_ changes, because MakeData cannot rebuild it for kBoxed.
    store.DataOf(*this);  // the handle goes on with the node
    form_ = kBoxed;
  }
  if (flags_ & kNamed) {
    flags_ &= static_cast<std::uint8_t>(~kNamed);
    // Clearing kNamed also clears offset_, so the prefix number is not read as an item or an
    // offset later.
    offset_ = 0;
  }
  text_ = store.NewText(caption);
}

TNodeChildren TClassNode::Children() const {
  // Children are built on the first call. Later calls find the node already expanded.
  if (IsDeferred()) Store().Expand(const_cast<TClassNode&>(*this));
  return BuiltChildren();
}

TClassNode* TClassNode::Add(std::string_view caption, int image, TNodeData data) {
  return Store().AddBoxed(this, caption, image, std::move(data));
}

TNodeData TClassNode::Data() const {
  // Containers and plain texts with no data are answered without inserting a map entry.
  if (form_ == kContainer && !(flags_ & kHasData)) return container_;
  if (form_ == kText && !(flags_ & kHasData)) return {};
  return Store().DataOf(*this);
}

void TClassNode::SetData(TNodeData data) {
  TNodeStore& store = Store();
  if (form_ == kValue || form_ == kArray || form_ == kList || (flags_ & kNamed)) {
    // The caption stays what it shows now; the node stands for the new data from here on.
    text_ = store.NewText(Caption());
    flags_ &= static_cast<std::uint8_t>(~kNamed);
    offset_ = 0;
  }
  if (form_ == kSourced) {
    // The node stands for the new data, no longer for its item: the source adds it no children.
    flags_ &= static_cast<std::uint8_t>(~kDeferred);
    enums_ = 0;
    offset_ = 0;
  }
  form_ = kBoxed;
  container_ = nullptr;
  if (auto* c = std::get_if<TContainer*>(&data)) {
    form_ = kContainer;
    container_ = *c;
  }
  store.data_[this] = std::move(data);
  flags_ |= kHasData;
}

TContainer* TClassNode::AsContainer() const {
  if (form_ == kContainer) return container_;
  // A node without kHasData has no map entry to look in, and none is made for it.
  if (!(flags_ & kHasData)) return nullptr;
  const TNodeData& d = Store().DataOf(*this);
  auto* c = std::get_if<TContainer*>(&d);
  return c ? *c : nullptr;
}

std::shared_ptr<TCntrVal> TClassNode::ValueHandle() const {
  // Value nodes get their handle made on first request. Any other form needs data already set.
  if (form_ != kValue && !(flags_ & kHasData)) return nullptr;
  const TNodeData& d = Store().DataOf(*this);
  auto* v = std::get_if<std::shared_ptr<TCntrVal>>(&d);
  return v ? *v : nullptr;
}

TCntrVal* TClassNode::AsCntrVal() const { return ValueHandle().get(); }

TSetCntr* TClassNode::AsSetCntr() const {
  if (form_ != kArray && !(flags_ & kHasData)) return nullptr;
  const TNodeData& d = Store().DataOf(*this);
  auto* v = std::get_if<std::shared_ptr<TSetCntr>>(&d);
  return v ? v->get() : nullptr;
}

TCntrSet* TClassNode::AsCntrSet() const {
  if (form_ != kList && !(flags_ & kHasData)) return nullptr;
  const TNodeData& d = Store().DataOf(*this);
  auto* v = std::get_if<std::shared_ptr<TCntrSet>>(&d);
  return v ? v->get() : nullptr;
}

TNodePayload* TClassNode::Payload() const {
  if (form_ != kSourced && !(flags_ & kHasData)) return nullptr;
  const TNodeData& d = Store().DataOf(*this);
  auto* v = std::get_if<std::shared_ptr<TNodePayload>>(&d);
  return v ? v->get() : nullptr;
}

}  // namespace dravik
