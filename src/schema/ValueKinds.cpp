/*
 * Sizes value kinds from a code-indexed table and skips one value by reading its varint or passing
 * its fixed size.
 */
#include "schema/ValueKinds.h"

#include "document/ZypCntrLib.h"

namespace dravik {

namespace {
constexpr std::uint32_t kSizes[23] = {0, 4,  4, 12, 12, 16, 16, 48, 64, 4, 0, 1,
                                      2, 12, 4, 4,  8,  1,  4,  1,  0,  4, 0};
}

bool IsVarIntKind(std::uint8_t kind) {
  // Masking drops the high bit, so code 0x80 counts as vkString.
  kind &= 0x7F;
  return kind == vkString || kind == vkRef || kind == vkText;
}

std::uint32_t KindSize(std::uint8_t kind) {
  kind &= 0x7F;
  return kind < 23 ? kSizes[kind] : 0;
}

void SkipValue(ByteReader& cursor, std::uint8_t kind) {
  if (IsVarIntKind(kind)) ReadVarInt(cursor);
  else cursor.Skip(KindSize(kind));
}

}  // namespace dravik
