// The value editor's view of one value: what its page shows, read from the value's bytes, and the
// bytes the page's contents make when written back. Loading and encoding are inverse: the fields
// loaded from a value encode to the same bytes. A component the user left alone keeps its stored
// bytes even where the encoder would choose another form (a NaN's payload, a varint with needless
// bytes, one string index among several of the same text, an angle that degrees do not round-trip).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/ByteReader.h"
#include "schema/ValueKinds.h"
#include "schema/ValueNameTables.h"

namespace dravik {

class TZyp;
class TCntrVal;

struct TValueFields {
  TValueKind Kind = vkNone;
  // The numeric components in stored order: floats (angles in degrees), integers (vkInt8 and the
  // bytes of vkColor4ub as 0 to 255), the container Id of vkRef.
  std::vector<double> Numbers;
  // vkString and vkText: the text as stored (UTF-8). vkFourCC: its characters in stored order, up
  // to the first zero byte.
  std::string Text;
  // vkBool: 0 or 1, -1 for a text that names neither (stored as 255). vkEnum32, vkEnum8: the item
  // index, -1 when no item is chosen.
  std::int32_t Item = -1;
  // vkEnum8: the "NONE" entry, stored as the byte 255.
  bool NoneItem = false;
};

// True for the kinds the value editor has a page for: every kind but vkNone and vkHex32.
bool IsEditableKind(TValueKind kind);
// The number of numeric components a kind's page edits (0 for the text and list kinds).
int ComponentCount(TValueKind kind);
// The range an integer kind can store (vkInt32, vkInt16, vkInt8, vkRef, and the bytes of
// vkColor4ub); false for the other kinds.
bool IntegerLimits(TValueKind kind, double& min, double& max);
// False when a component of a kind stored as 4-byte floats rounds to no finite float once in its
// stored unit (angles in radians), NaN and the infinities included: EncodeValue would write the
// largest float of its sign instead. True for every other kind.
bool StoredNumberHolds(TValueKind kind, double value);

// Reads the value of a kind at the cursor and moves past it. Strings come from the document's table
// (index 0 or beyond the table: the empty text). For the enumerated kinds an item is chosen only
// when the value lies in 0..namesMax and inside the table. Throws EReadError when the value does
// not fit in the bytes left.
TValueFields LoadValueFields(TValueKind kind, ByteReader& cursor, const TZyp& doc, NameTable names,
                             std::int32_t namesMax);

// The bytes of the edited fields. `loaded` and `stored` are what the value held when the page was
// loaded; every component equal to its loaded value (bit for bit) is copied from `stored`. New
// texts of vkString and vkText are appended to the document's string table. Integers are rounded
// (halves to even) and held inside their kind's range, floats inside the range of a 4-byte float;
// an enumerated value with no item chosen keeps its stored bytes.
std::vector<std::uint8_t> EncodeValue(const TValueFields& loaded,
                                      std::span<const std::uint8_t> stored,
                                      const TValueFields& edited, TZyp& doc);

enum class TValueWrite {
  Written,    // the body holds the new value
  Unchanged,  // the new bytes equal the stored ones; nothing was written
  Stale,      // the body changed since the handle was made: refused, nothing written
  Damaged,    // the value does not fit in the body: refused, nothing written
};

// Loads the fields of the value a handle names; EReadError when the handle is stale or the value
// does not fit in the body.
TValueFields LoadHandleFields(const TCntrVal& handle, const TZyp& doc);

// Writes edited fields over the value a handle names: in place when the new bytes have the old
// length, through the body splice otherwise (a varint that grows or shrinks). The handle then names
// the value in the new body. A stale handle or a value that runs past the body is refused before
// anything changes, the string table included.
TValueWrite WriteValue(TCntrVal& handle, const TValueFields& loaded, const TValueFields& edited,
                       TZyp& doc);

}  // namespace dravik
