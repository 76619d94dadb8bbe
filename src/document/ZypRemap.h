// What export, merge, delete and resource insertion share on the document side: the type record
// each container is filed under, the index that makes the reference rewriting fast, the resource
// kinds of a data bank, the sort order of a container list and the check that a document still
// saves and loads back as it is.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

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

// ---- Remap index --------------------------------------------------------------------------------

// RemapId and the string lookup of WriteStringRef, by table instead of by search: a remap walk
// rewrites every reference of a document, and a search per reference would make it quadratic.
// Built after the renumbering; the answers are those of RemapId and of the first equal string.
struct TRemapIndex {
  std::unordered_map<std::int32_t, std::int32_t> OwnByOldId;       // first not-imported container
  std::unordered_map<std::int32_t, std::int32_t> ImportedByOldId;  // first imported container
  std::unordered_map<std::int32_t, std::int32_t> ImportedByRedirectId;
  std::unordered_map<std::string, std::int32_t> StringIndex;  // first index of each text
  std::size_t StringsIndexed = 0;  // strings of the table taken into StringIndex so far
};

// Indexes the container list as it stands (call after Renumber).
std::shared_ptr<TRemapIndex> BuildRemapIndex(const TZyp& doc);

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
// table starts with the empty string; no merge state is left over. Otherwise the first rule broken.
std::string CheckDocumentConsistency(const TZyp& doc);

}  // namespace dravik
