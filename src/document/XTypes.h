// Container types as files name them, and what the program knows of each: all of it comes from
// the one table in XTypeTable.inc. XNone is 0, the named types follow from 1, XMax closes the list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "document/NodeImages.h"

namespace dravik {

enum class XTypes : std::uint16_t {
#define DRAVIK_XTYPE(name, number, headerless, image) name = number,
#include "document/XTypeTable.inc"
#undef DRAVIK_XTYPE
};

inline constexpr int kXTypeCount = 0
#define DRAVIK_XTYPE(name, number, headerless, image) +1
#include "document/XTypeTable.inc"
#undef DRAVIK_XTYPE
    ;  // XNone .. XMax

// Type names by XTypes value, parallel to the enumeration.
extern const char* const XTypeNames[kXTypeCount];

namespace xtypes_detail {
struct TRow {
  int Number;
  bool Headerless;
  TNodeImage Image;
};
inline constexpr TRow kRows[kXTypeCount] = {
#define DRAVIK_XTYPE(name, number, headerless, image) {number, headerless, image},
#include "document/XTypeTable.inc"
#undef DRAVIK_XTYPE
};
constexpr bool NumberedInOrder() {
  for (int i = 0; i < kXTypeCount; ++i)
    if (kRows[i].Number != i) return false;
  return true;
}
static_assert(NumberedInOrder(), "the rows of XTypeTable.inc are numbered 0, 1, 2, ... in order");
static_assert(static_cast<int>(XTypes::XMax) == kXTypeCount - 1, "XMax closes the table");
constexpr const TRow* Row(XTypes type) {
  const auto i = static_cast<std::size_t>(type);
  return i < static_cast<std::size_t>(kXTypeCount) ? &kRows[i] : nullptr;
}
}  // namespace xtypes_detail

// True for the types whose bodies start with their first field, without the 3 header bytes.
constexpr bool IsHeaderless(XTypes type) {
  const auto* row = xtypes_detail::Row(type);
  return row && row->Headerless;
}

// The class-tree image of a container node of a type (kImgPlain for a number outside the table).
constexpr TNodeImage XTypeImage(XTypes type) {
  const auto* row = xtypes_detail::Row(type);
  return row ? row->Image : kImgPlain;
}

}  // namespace dravik
