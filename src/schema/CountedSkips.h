// Steps for bodies that hold a count followed by elements the class tree does not show: the count
// may be shown, the elements are only passed over. The count comes from the file, so the bytes it
// stands for are computed in 64 bits and must lie inside the body: a count too large for the body
// ends the container's script with a read error instead of moving the cursor outside it.
#pragma once

#include <cstdint>
#include <vector>

#include "document/Format.h"
#include "document/ZypCntrLib.h"
#include "schema/SchemaWalk.h"
#include "schema/WalkState.h"

namespace dravik {

// Passes `unit` bytes per counted element.
inline void SkipCounted(TWalkState& st, std::int32_t count, std::uint64_t unit) {
  if (count > 0) st.Cursor.Skip(static_cast<std::uint64_t>(count) * unit);
}

// Reads a varint and shows it as a plain node in `format` ("%d" of the value).
inline std::int32_t ShowVarInt(TWalkState& st, const char* format) {
  const std::int32_t value = ReadVarInt(st.Cursor);
  st.LastVarInt = value;
  AddPlainNode(st, Format(format, {value}));
  return value;
}

// Reads a count varint, shows it as a plain node in `format` and passes `unit` bytes per counted
// element.
inline void ShowCountAndSkip(TWalkState& st, const char* format, std::uint64_t unit) {
  SkipCounted(st, ShowVarInt(st, format), unit);
}

// For the synthesised bodies: the empty counts such a step reads.
inline void OneEmptyCount(std::vector<std::uint8_t>& body, std::uint8_t) { body.push_back(0); }
inline void NoBytes(std::vector<std::uint8_t>&, std::uint8_t) {}

}  // namespace dravik
