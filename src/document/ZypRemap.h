// What export, merge, delete and resource insertion share on the document side: the type record
// each container is filed under, the readers that rewrite references in a remap walk, the resource
// kinds of a data bank, the sort order of a container list and the check that a document still
// saves and loads back as it is.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/ZypLib.h"

namespace dravik {

// ---- Type records -------------------------------------------------------------------------------

// The name of the type record each container is filed under. Containers of type names this program
// does not know all carry XNone, so only the record they were read from tells them apart; the
// operations that regroup containers carry this map along.
using TStoredTypeNames = std::unordered_map<const TContainer*, std::string>;

// The record names of a document's containers, read from its layout: record k covers the next
// Count slots. Slots past the table's total (or empty) get no entry.
TStoredTypeNames StoredTypeNames(const TZyp& doc);
// The record name a container is filed under: its entry in the map, else its type's own name.
std::string StoredTypeName(const TStoredTypeNames& names, const TContainer& c);
// The position of the first type record whose stored name equals `name` (31 characters count).
bool FindTypeByName(const TZyp& doc, const std::string& name, std::size_t& position);

// ---- Remap walk ---------------------------------------------------------------------------------

// What one remap walk of a document needs: the tables its string indices are read in, the
// redirection of a merge, and the readers that rewrite every reference they read for the
// renumbered document. The operation that runs the walk makes one and hands it to the walk; the
// document keeps none of it, so no reader outside that walk can write, and a walk that ends in an
// exception leaves nothing set behind.
class TRemapContext {
 public:
  // `mergeOwnStrings`: the table that string indices of the document's own containers refer to;
  // `mergeOtherStrings`: that of the containers copied in (Imported), the own one when null. Both
  // must outlive the context.
  TRemapContext(TZyp& doc, const std::vector<std::string>& mergeOwnStrings,
                const std::vector<std::string>* mergeOtherStrings = nullptr);
  ~TRemapContext();
  TRemapContext(const TRemapContext&) = delete;
  TRemapContext& operator=(const TRemapContext&) = delete;

  // The first reference to RedirectFromId met in a container of the document's own takes the new
  // Id of the copied-in container that was RedirectToId in its document: inserted before the old
  // reference, or with GraphInsertMode in its place. RedirectFromId then turns 0 and InsertedId
  // is the Id written. 0: nothing is redirected.
  std::int32_t RedirectFromId = 0;
  std::int32_t RedirectToId = 0;
  bool GraphInsertMode = false;
  std::int32_t InsertedId = 0;

  // Answers the lookups from an index of the list as it stands (call after the renumbering)
  // instead of searching the list for each reference; the answers are the same.
  void IndexContainers();

  // A container Id (0 = none), rewritten to the container's new Id in the body the cursor reads
  // (which must be the container's), the cursor then reading on from the new body. Returns the Id
  // the body holds afterwards.
  std::int32_t ReadContainerRef(ByteReader& cursor, TContainer* container);
  // The string at a stored index, looked up in the table the container belongs to ("" for 0 and
  // for an index beyond it) and rewritten to the index of the same text in the document's table
  // (appended when missing).
  void ReadStringRef(ByteReader& cursor, TContainer* container, std::string& text);
  // A container Id stored as a plain value (not followed): rewritten only when a container
  // answers to it. Returns the Id the body holds afterwards.
  std::int32_t ReadValueRef(ByteReader& cursor, TContainer* container);

 private:
  struct TIndex;

  std::int32_t LookupId(std::int32_t old, bool imported) const;
  std::uint32_t StringIndexOf(const std::string& text);

  TZyp& doc_;
  const std::vector<std::string>& mergeOwnStrings_;
  const std::vector<std::string>& mergeOtherStrings_;
  std::unique_ptr<TIndex> index_;  // none: the lookups search
};

// The reference readers a walk reads bodies with: with a remap context its rewriting readers,
// without one the document's, which only read. Made from a document alone, it reads.
struct TRefReaders {
  TRefReaders(TZyp& doc, TRemapContext* remap = nullptr) : Doc(doc), Remap(remap) {}

  std::int32_t ContainerRef(ByteReader& cursor, TContainer* container) const;
  void StringRef(ByteReader& cursor, TContainer* container, std::string& text) const;
  std::int32_t ValueRef(ByteReader& cursor, TContainer* container) const;

  TZyp& Doc;
  TRemapContext* Remap;
};

// ---- Resource kinds -----------------------------------------------------------------------------

// The eight reference lists of a data bank, in body order.
enum TResourceKind : int {
  rkInt = 0,
  rkUint = 1,
  rkString = 2,
  rkFloat = 3,
  rkVector = 4,
  rkContainer = 5,
  rkStringTable = 6,
  rkColor = 7,
};
inline constexpr int kResourceKindCount = 8;

struct TResourceKindInfo {
  XTypes Type;
  std::array<std::uint8_t, 16> Guid;  // as a record stores it: first three groups little-endian
};

// The container type and type GUID of a kind; EListError outside 0..7.
const TResourceKindInfo& ResourceKindInfo(int kind);

// ---- Lists and checks ---------------------------------------------------------------------------

// Sort order of a container list: ascending Id (-1, 0 or 1).
int CompareContainerIds(const TContainer* a, const TContainer* b);

// Empty when the document keeps every rule that lets it save and load back as it is: slot 0 holds
// the placeholder, every other slot a container whose Id is its slot and whose list is this one;
// the header counts the containers and the type records; the records' runs cover the list in table
// order with containers of their type; the root is the container the header names; the string
// table starts with the empty string; no container keeps the marks of a merge. Otherwise the first
// rule broken.
std::string CheckDocumentConsistency(const TZyp& doc);

}  // namespace dravik
