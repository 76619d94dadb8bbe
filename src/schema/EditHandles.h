// Edit handles that the schema walk hangs on class-tree nodes: TCntrVal on a value, TSetCntr on a
// value array (TCntrSet, the handle of a reference list, lives with the document). Each holds its
// place as an offset into the owning container's body and the body version it was made for.
#pragma once

#include <cstdint>
#include <string>

#include "document/CntrSet.h"
#include "schema/ValueKinds.h"
#include "schema/ValueNameTables.h"

namespace dravik {

class TContainer;

// The handle of one value.
class TCntrVal {
 public:
  std::string Name;          // the field's label, or the name stored after a named value
  std::size_t Position = 0;  // offset of the value's first byte in the body
  TValueKind Kind = vkNone;
  NameTable EnumNames;        // for vkEnum32 and vkEnum8: the table selected when read
  std::int32_t EnumMax = -1;  // its highest valid index
  TContainer* Container = nullptr;
  std::uint32_t BodyVersion = 0;
};

// The handle of one value array: a count varint, then the elements of one kind. Its operations
// return false and leave the body alone when the handle has no container, is stale, or the array
// does not fit in the body; on success the handle moves onto the new body.
class TSetCntr {
 public:
  TSetCntr(TContainer* container, std::size_t position, std::int32_t count, TValueKind kind);

  std::size_t Position = 0;  // offset of the count varint in the body
  std::int32_t Count = 0;    // as last read or written
  TContainer* Container = nullptr;
  TValueKind Kind = vkNone;
  std::uint32_t BodyVersion = 0;

  // The body has not changed under the handle since it last read or wrote it.
  bool IsCurrent() const;

  // Inserts a copy of the first element at the front and raises the count. An empty array gets
  // one zero element of its kind (a single 0 byte for the varint kinds).
  bool AddValue();
  // Removes the element at an index (0 = first) and lowers the count; false outside 0..Count-1.
  bool DeleteValue(std::int32_t index);
};

}  // namespace dravik
