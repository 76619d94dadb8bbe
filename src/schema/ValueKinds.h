// The 23 value kinds of a schema field: how many bytes each takes and how it is passed over.
#pragma once

#include <cstdint>

#include "document/ByteReader.h"

namespace dravik {

enum TValueKind : std::uint8_t {
  vkString = 0,
  vkFloat = 1,
  vkFloat6 = 2,
  vkVector3 = 3,
  vkAngles3 = 4,
  vkVector4 = 5,
  vkVector4B = 6,
  vkMatrix43 = 7,
  vkMatrix44 = 8,
  vkInt32 = 9,
  vkNone = 10,
  vkBool = 11,
  vkInt16 = 12,
  vkColorF = 13,
  vkColor4ub = 14,
  vkHex32 = 15,
  vkVector2 = 16,
  vkInt8 = 17,
  vkEnum32 = 18,
  vkEnum8 = 19,
  vkRef = 20,
  vkFourCC = 21,
  vkText = 22,
};

// True for the kinds stored as a varint (string index, container Id, long-text index).
bool IsVarIntKind(std::uint8_t kind);
// The fixed size of a kind in bytes; 0 for the varint kinds, vkNone and codes past the table.
std::uint32_t KindSize(std::uint8_t kind);
// Passes over one value of a kind. Only the low 7 bits of the kind count; codes 23 to 127 take no
// bytes.
void SkipValue(ByteReader& cursor, std::uint8_t kind);

}  // namespace dravik
