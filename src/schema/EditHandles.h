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
  std::string Name;           // the field's label, or the name stored after a named value
  std::size_t Position = 0;   // offset of the value's first byte in the body
  TValueKind Kind = vkNone;
  NameTable EnumNames;        // for vkEnum32 and vkEnum8: the table selected when read
  std::int32_t EnumMax = -1;  // its highest valid index
  TContainer* Container = nullptr;
  std::uint32_t BodyVersion = 0;
};

}  // namespace dravik
