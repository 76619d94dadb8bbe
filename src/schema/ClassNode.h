// A node of the class tree as the schema walk builds it: plain data, no widget. The window shows
// the tree through a model; export, merge and delete walk into a scratch tree that is dropped.
//
// A tree holds millions of nodes, so a node is small and keeps only what its caption needs: a
// value node its label, its kind and where its bytes lie, and the text is made when someone asks
// for it. The edit handle of a value, array or list is made the same way, when an editor asks.
// Nodes live in blocks owned by their store (the tree), children linked as siblings by their 32-bit
// numbers in the store rather than by pointers; clearing a tree releases its blocks at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "document/FileBuffer.h"
#include "document/NodeImages.h"
#include "schema/ValueKinds.h"
#include "schema/ValueNameTables.h"

namespace dravik {

class TContainer;
class TCntrVal;
class TSetCntr;
class TCntrSet;
class TZyp;
class TClassNode;
class TNodeStore;

// Data of nodes that do not stand for container bytes (the samples of a sound bank, say): the
// owner of such a node derives its own type from this.
class TNodePayload {
 public:
  virtual ~TNodePayload() = default;
};

// Where the nodes of many like items outside the document come from (the samples of a sound bank):
// such a node keeps only its caption and its item's number, and the source makes the item's
// payload and child nodes when someone asks for them. The tree keeps the source as long as it
// keeps nodes of it.
class TNodeSource {
 public:
  virtual ~TNodeSource() = default;
  // The payload of an item, made on the first request (the tree then keeps it); null for none.
  virtual std::shared_ptr<TNodePayload> Payload(std::uint32_t item) const = 0;
  // Adds an item's child nodes under its node. The source read the item whole when it made the
  // node, so this reports nothing.
  virtual void AddChildren(TClassNode& node, std::uint32_t item) const = 0;
};

// What a node stands for: nothing (a group node), a container, a value, a value array, a
// reference list, or some other payload.
using TNodeData =
    std::variant<std::monostate, TContainer*, std::shared_ptr<TCntrVal>, std::shared_ptr<TSetCntr>,
                 std::shared_ptr<TCntrSet>, std::shared_ptr<TNodePayload>>;

// The link to a node's parent, read like a pointer to it (null for the invisible root and for a
// node taken out of its tree). It holds the parent's number in the store, which it finds from its
// own address: it lives inside the node, in the store's block.
class TNodeLink {
 public:
  TNodeLink() = default;
  TNodeLink(const TNodeLink&) = delete;
  TNodeLink& operator=(const TNodeLink&) = delete;
  operator TClassNode*() const;
  TClassNode* operator->() const { return *this; }

 private:
  friend class TNodeStore;
  std::uint32_t number_ = 0;
};

// A child as the child ranges give it: a pointer that reads like the owning pointers of a list.
class TNodeRef {
 public:
  TNodeRef(TClassNode* node = nullptr) : node_(node) {}
  TClassNode* get() const { return node_; }
  TClassNode* operator->() const { return node_; }
  TClassNode& operator*() const { return *node_; }
  explicit operator bool() const { return node_ != nullptr; }

 private:
  TClassNode* node_;
};

// The children of a node, in order. Indexing walks the siblings from the first.
class TNodeChildren {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = TNodeRef;
    using difference_type = std::ptrdiff_t;
    using pointer = const TNodeRef*;
    using reference = const TNodeRef&;

    iterator() = default;
    explicit iterator(TClassNode* node) : ref_(node) {}
    const TNodeRef& operator*() const { return ref_; }
    const TNodeRef* operator->() const { return &ref_; }
    iterator& operator++();
    iterator operator++(int) {
      iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const iterator& a, const iterator& b) {
      return a.ref_.get() == b.ref_.get();
    }

   private:
    TNodeRef ref_;
  };

  TNodeChildren(TClassNode* first, TClassNode* last) : first_(first), last_(last) {}
  iterator begin() const { return iterator(first_); }
  iterator end() const { return iterator(); }
  std::size_t size() const;
  bool empty() const { return first_ == nullptr; }
  TNodeRef front() const { return first_; }
  TNodeRef back() const { return last_; }
  TNodeRef operator[](std::size_t index) const;
  // The same, throwing std::out_of_range past the last child.
  TNodeRef at(std::size_t index) const {
    if (index >= size()) throw std::out_of_range("no child node with that index");
    return (*this)[index];
  }

 private:
  static TClassNode* Next(const TClassNode* node);

  TClassNode* first_;
  TClassNode* last_;
};

class TClassNode {
 public:
  TNodeLink Parent;

  TClassNode(const TClassNode&) = delete;
  TClassNode& operator=(const TClassNode&) = delete;

  // The image when selected: always the node's image.
  int SelectedIndex() const { return ImageIndex; }
  void SetImage(int image) { ImageIndex = image; }

  // The text shown. A value node reads its value from its container's body as it is now.
  std::string Caption() const;
  // Replaces the text shown; a value keeps its edit handle.
  void SetCaption(std::string_view caption);

  // The children. A container met again along another path gets them built here, the first time
  // anyone asks (IsDeferred); BuiltChildren gives what is built so far without building.
  TNodeChildren Children() const;
  TNodeChildren BuiltChildren() const;
  bool IsDeferred() const { return (flags_ & kDeferred) != 0; }
  // Deferred by FoldLast on the first walk of its container in the tree: the nodes below may show
  // containers met nowhere before it (a repeat's show only containers met earlier).
  bool IsFolded() const { return (flags_ & kFolded) != 0; }
  // The node's place among its siblings.
  std::size_t Row() const { return row_; }

  // Appends a plain child node and returns it.
  TClassNode* Add(std::string_view caption, int image = 0, TNodeData data = {});

  // What the node stands for. The handles of values, arrays and lists are made on the first
  // request and then kept by the tree.
  TNodeData Data() const;
  void SetData(TNodeData data);
  TContainer* AsContainer() const;
  TCntrVal* AsCntrVal() const;
  std::shared_ptr<TCntrVal> ValueHandle() const;
  TSetCntr* AsSetCntr() const;
  TCntrSet* AsCntrSet() const;
  template <typename T>
  T* AsPayload() const {
    return dynamic_cast<T*>(Payload());
  }

  // The store (tree) the node belongs to.
  TNodeStore& Store() const;

 private:
  friend class TNodeStore;
  friend class TNodeChildren;

  // What the node stands for, and so how its caption is made.
  enum Form : std::uint8_t {
    kText,       // the caption is the text
    kContainer,  // the caption is the text; the container is the data
    kValue,      // "label = value", the value read at the offset of the container's body
    kArray,      // "label [count]", the count read at the offset; a TSetCntr on request
    kList,       // "label [count]", likewise; a TCntrSet on request
    kBoxed,      // the caption is the text; the data is kept by the store
    kSourced,    // the caption is the text; an item of a source, its number at `offset_`, the
                 // source the store's entry `enums_`
  };
  enum Flag : std::uint8_t {
    kDeferred = 1,  // children not built yet
    kHasData = 2,   // the store keeps data for the node (a handle made, or data set)
    kNamed = 4,     // a container node captioned "<prefix><type> [<Id>]" and its name, if any:
                    // the prefix is the text at `offset_`, the name the text
    kFolded = 8,    // deferred by FoldLast on a first walk
  };

  TClassNode() = default;
  TNodePayload* Payload() const;

  // Node numbers in the store; 0 is no node.
  std::uint32_t first_ = 0;
  std::uint32_t next_ = 0;
  std::uint32_t last_ = 0;
  TContainer* container_ = nullptr;
  std::uint32_t text_ = 0;  // a text of the store: the caption, or a value's label
  std::uint32_t row_ = 0;
  std::uint32_t offset_ = 0;   // of the value, or of the count of an array or list
  std::uint32_t version_ = 0;  // of the container's body when the node was made
  Form form_ = kText;
  TValueKind kind_ = vkNone;  // of the value, or of an array's elements
  std::uint8_t flags_ = 0;
  std::uint8_t enums_ = 0;  // the store's entry of the name table of an enumerated value, or
                            // of the source of a sourced node

 public:
  // Last, where it packs with the fields before it.
  int ImageIndex = 0;
};

// Told before a deferred node's children are shown and after, so that a view showing the tree
// can announce the new rows wherever the building was asked for.
class INodeStoreListener {
 public:
  virtual ~INodeStoreListener() = default;
  virtual void ChildrenAboutToAppear(const TClassNode& parent, std::size_t count) = 0;
  virtual void ChildrenAppeared() = 0;
};

// The owner of a tree's nodes and texts: nodes in aligned blocks (a node finds its store from its
// own address), texts in one pool, handles and payloads in a side table.
class TNodeStore {
 public:
  TNodeStore();
  virtual ~TNodeStore();
  TNodeStore(const TNodeStore&) = delete;
  TNodeStore& operator=(const TNodeStore&) = delete;

  // The invisible root; its children are the top level of the tree.
  TClassNode& RootNode() { return *root_; }
  const TClassNode& RootNode() const { return *root_; }

  // Drops every node but the root, every text and every handle: one release of the blocks.
  void ClearNodes();

  // Nodes made since the last ClearNodes (the root not counted), and the bytes the store holds.
  std::size_t NodesMade() const { return nodesMade_; }
  std::size_t BytesHeld() const;
  // The bytes the store would hold had FoldLast given no nodes back since the last ClearNodes.
  std::size_t BytesHeldUnfolded() const;

  // The document the values are read from (set by the walk).
  TZyp* Doc = nullptr;
  // Told when deferred children appear; none when null.
  INodeStoreListener* Listener = nullptr;

  // ---- Building (the walk) ----
  // A node appended under a parent: plain text (copied), a container node, a value, an array or
  // a list. `label` of the static forms must outlive the store (the scripts' literals).
  TClassNode* AddText(TClassNode* parent, std::string_view caption, int image = 0);
  TClassNode* AddStaticText(TClassNode* parent, const char* caption, int image = 0);
  TClassNode* AddContainer(TClassNode* parent, std::string_view caption, int image,
                           TContainer* container);
  // A container node captioned as ContainerCaption shows it with `name`, after a prefix that
  // lives as long as the program (a script's literal; none when null).
  TClassNode* AddNamedContainer(TClassNode* parent, const char* prefix, std::string_view name,
                                int image, TContainer* container);
  // Gives a container node the caption AddNamedContainer gives.
  void SetNamedCaption(TClassNode& node, const char* prefix, std::string_view name);
  TClassNode* AddValue(TClassNode* parent, const char* staticLabel, std::string_view label,
                       TValueKind kind, TContainer* container, std::size_t offset,
                       std::uint32_t version, NameTable names, std::int32_t namesMax, int image);
  TClassNode* AddArray(TClassNode* parent, const char* staticLabel, TValueKind kind,
                       TContainer* container, std::size_t offset);
  TClassNode* AddList(TClassNode* parent, const char* staticLabel, int image, TContainer* container,
                      std::size_t offset);
  TClassNode* AddBoxed(TClassNode* parent, std::string_view caption, int image, TNodeData data);
  // A node standing for an item of a source: its caption (copied) and image; with `hasChildren`
  // the source adds its children when they are first asked for (a deferred node).
  TClassNode* AddSourced(TClassNode* parent, std::string_view caption, int image,
                         const std::shared_ptr<const TNodeSource>& source, std::uint32_t item,
                         bool hasChildren);
  // How a container node's caption is made, to make another node with the same caption.
  struct TCaptionForm {
    std::uint32_t Text = 0, Prefix = 0;
    bool Named = false;
  };
  TCaptionForm CaptionFormOf(const TClassNode& node) const {
    const bool named = (node.flags_ & TClassNode::kNamed) != 0;
    return {node.text_, named ? node.offset_ : 0, named};
  }
  TClassNode* AddContainerCaptioned(TClassNode* parent, const TCaptionForm& caption, int image,
                                    TContainer* container);
  // Marks a container node whose children are built on request (BuildDeferred).
  void SetDeferred(TClassNode& node);
  // Gives back the nodes below `node`, the last nodes made, and marks it deferred, so that its
  // children are built again when asked for; `firstWalk`: it shows its container's first walk in
  // the tree (IsFolded). Nothing happens (false) when a node made after it is not below it or
  // carries data of its own. The nodes given back still count as made.
  bool FoldLast(TClassNode& node, bool firstWalk);
  // Makes a value node's handle now, and replaces its caption by the text given (the caption is
  // then fixed): for values whose bytes are about to change under the walk.
  void FixValueCaption(TClassNode& node, std::string_view caption);

  // A deferred node as it is before its children are built, and the store at that moment, so
  // that all the building makes can be given back once the children have been read.
  struct TBuildMark {
    std::uint32_t Used = 0;
    std::size_t TextBlocks = 0, TextUsed = 0, TextSpace = 0, TextBytes = 0, Data = 0;
    std::uint32_t Text = 0, Offset = 0;
    std::uint8_t Flags = 0;
    int Image = 0;
  };
  TBuildMark MarkBuild(const TClassNode& node) const;
  // Gives back the nodes and texts made since the mark, which must all lie below `node`, and
  // leaves `node` as the mark found it: deferred, with its caption and image. False, giving back
  // nothing, when a node made since lies elsewhere.
  bool GiveBackBuild(TClassNode& node, const TBuildMark& mark);

  // Builds a deferred node's children and shows them (telling the listener).
  void Expand(TClassNode& node);

  // ---- Editing ----
  // Copies a node of another store, with everything below it built so far, under `parent`; the
  // copy of each node goes into `copies` when given.
  TClassNode* CopySubtree(const TClassNode& from, TClassNode* parent,
                          std::unordered_map<const TClassNode*, TClassNode*>* copies = nullptr);
  // Puts `fresh`, the last child of `old`'s parent, in `old`'s place; `old` and what is below it
  // are no longer in the tree (their memory goes with the store).
  void ReplaceNode(TClassNode& old, TClassNode& fresh);

  // ---- Texts ----
  std::string_view Text(std::uint32_t text) const;
  std::uint32_t NewText(std::string_view text);
  std::uint32_t StaticText(const char* text);

 protected:
  // Builds the children of a deferred node under it; they are shown only when this returns.
  virtual void BuildDeferred(TClassNode& node);

 private:
  friend class TClassNode;
  friend class TNodeLink;
  friend class TNodeChildren;

 public:
  struct Block;

 private:
  TClassNode* NewNode(TClassNode* parent);
  void AddBlock();
  // A node by its number (not 0), and the number of a node of this store.
  TClassNode* NodeAt(std::uint32_t number) const;
  static std::uint32_t NumberOf(const TClassNode& node);
  static TNodeStore& StoreOf(const void* inBlock);
  std::uint8_t EnumEntry(NameTable names, std::int32_t namesMax);
  std::uint8_t SourceEntry(const std::shared_ptr<const TNodeSource>& source);
  TNodeData MakeData(const TClassNode& node);
  TNodeData& DataOf(const TClassNode& node);

  // Blocks are aligned to their size, so a node finds the block it lies in, and the block's first
  // bytes name the store.
  static constexpr std::size_t kBlockBytes = 256 * 1024;
  static constexpr std::size_t kBlockHeader = 64;
  static constexpr std::size_t kNodesPerBlock = (kBlockBytes - kBlockHeader) / sizeof(TClassNode);

  // A large tree takes its blocks from slabs of many blocks, each filled in huge pages where
  // the system gives them on request: a tree of millions of nodes is otherwise filled a 4 KiB page
  // fault at a time, and those faults cost more than building the nodes. The first blocks come one
  // by one, so that a small tree stays small.
  static constexpr std::size_t kSingleBlocks = 8;
  static constexpr std::size_t kSlabBlocks = 32;
  static_assert(kHugePage % kBlockBytes == 0 && kSlabBlocks * kBlockBytes % kHugePage == 0,
                "a slab's blocks lie on their own boundaries and fill its huge pages");

  std::vector<Block*> blocks_;
  std::vector<void*> slabs_;    // the memory of the blocks, the first block's first
  char* slabNext_ = nullptr;    // the next block of the last slab
  std::size_t slabLeft_ = 0;    // blocks left in it
  std::uint32_t used_ = 0;      // node numbers handed out, the unused number 0 included
  std::size_t foldedBack_ = 0;  // node numbers FoldLast gave back since the last ClearNodes
  TClassNode* root_ = nullptr;
  std::size_t nodesMade_ = 0;
  // Texts, each its 4-byte length and its bytes, in blocks that never move: a text's number is
  // its block and its offset there.
  std::vector<std::unique_ptr<char[]>> textBlocks_;
  std::size_t textUsed_ = 0;          // of the last block
  std::size_t textSpace_ = 0;         // of the last block
  std::size_t textBytes_ = 0;         // of all blocks
  std::vector<const char*> statics_;  // static texts, by number
  std::unordered_map<const char*, std::uint32_t> staticIndex_;
  // The texts last looked up, by their address: a walk asks for the same few labels millions of
  // times, and the map's hashing cost more than the node they label.
  struct TStaticSeen {
    const char* Text = nullptr;
    std::uint32_t Number = 0;
  };
  std::array<TStaticSeen, 256> staticSeen_{};
  std::vector<std::pair<NameTable, std::int32_t>> enums_;
  std::vector<std::shared_ptr<const TNodeSource>> sources_;
  std::unordered_map<const TClassNode*, TNodeData> data_;
};

// ---- Inline --------------------------------------------------------------------------------------

inline TClassNode* TNodeStore::NodeAt(std::uint32_t number) const {
  char* block = reinterpret_cast<char*>(blocks_[number / kNodesPerBlock]);
  return reinterpret_cast<TClassNode*>(block + kBlockHeader) + number % kNodesPerBlock;
}

inline TNodeStore& TNodeStore::StoreOf(const void* inBlock) {
  const auto block = reinterpret_cast<std::uintptr_t>(inBlock) & ~std::uintptr_t{kBlockBytes - 1};
  return **reinterpret_cast<TNodeStore* const*>(block);
}

inline TNodeLink::operator TClassNode*() const {
  return number_ ? TNodeStore::StoreOf(this).NodeAt(number_) : nullptr;
}

inline TNodeStore& TClassNode::Store() const { return TNodeStore::StoreOf(this); }

inline TNodeChildren TClassNode::BuiltChildren() const {
  if (!first_) return {nullptr, nullptr};
  const TNodeStore& store = Store();
  return {store.NodeAt(first_), store.NodeAt(last_)};
}

inline TClassNode* TNodeChildren::Next(const TClassNode* node) {
  return node->next_ ? node->Store().NodeAt(node->next_) : nullptr;
}

inline TNodeChildren::iterator& TNodeChildren::iterator::operator++() {
  ref_ = TNodeChildren::Next(ref_.get());
  return *this;
}

inline std::size_t TNodeChildren::size() const { return last_ ? last_->row_ + 1 : 0; }

inline TNodeRef TNodeChildren::operator[](std::size_t index) const {
  TClassNode* n = first_;
  for (; n && index > 0; --index) n = Next(n);
  return n;
}

}  // namespace dravik
