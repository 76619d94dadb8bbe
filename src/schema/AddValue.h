// Reading and showing one value of a container body: FormatValue reads and formats a value of any
// kind on its own (the value editor uses it too); AddValue is the walk's step that also adds the
// value's class-tree node and hangs its edit handle on it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "document/ByteReader.h"
#include "schema/ClassNode.h"
#include "schema/ValueKinds.h"
#include "schema/ValueNameTables.h"
#include "schema/WalkState.h"

namespace dravik {

class TZyp;
class TContainer;

// What the last values read leave for the steps that size what follows from a field. A kind
// writes only its own slots and leaves the rest as they were.
struct TLastValues {
  std::string String;                    // vkString, vkFourCC, vkText (vkText as shown)
  std::uint8_t Byte = 0;                 // vkBool, vkInt8, vkEnum8
  std::uint16_t Int16 = 0;               // vkInt16
  std::int32_t Int32 = 0;                // vkInt32, vkEnum32
  float Float = 0;                       // vkFloat, vkFloat6
  std::array<std::uint8_t, 4> FourCC{};  // vkFourCC, in stored order
  std::size_t VectorOffset = 0;  // cursor offset of the last vector, angle, colour or matrix
};

struct TShownValue {
  std::string Text;  // as the class tree shows it after "label = "
  int Image = 0;     // kSwatchImage + r + 256 g + 65536 b for the two colour kinds, else 0
};

// Reads one value of a kind at the cursor and moves past it, outside a walk: string indices go
// through TZyp::ReadStringRef, vkRef's Id is read as stored. The enumerated kinds look their value
// up in `names`, of which only indices 0..namesMax count. A value that does not fit in the bytes
// left throws EReadError. vkNone and codes past vkText read nothing and show "".
TShownValue FormatValue(TValueKind kind, ByteReader& cursor, TZyp& doc, TContainer* container,
                        NameTable names, std::int32_t namesMax, TLastValues& last);

// The text a value shows (as FormatValue gives it), read at an offset of a body without changing
// anything; "" when the value no longer fits there.
std::string ValueText(TValueKind kind, const TContainer& container, std::size_t offset,
                      const TZyp& doc, NameTable names, std::int32_t namesMax);
// The same, appended to `out`.
void AppendValueText(std::string& out, TValueKind kind, const TContainer& container,
                     std::size_t offset, const TZyp& doc, NameTable names, std::int32_t namesMax);

// The walk's value step: reads one value at the walk's cursor, adds its node "%s = %s" under
// `parent` (the text made when the node is shown, the edit handle when an editor asks) and returns
// the node. A named value is followed by a string index whose text replaces the label and becomes
// the last name. With the cut flag set the value's bytes (its name included) are cut from the body
// and the cursor stays where the value began. vkNone (and any code past vkText) reads nothing and
// returns null. `parent` must not be null.
TClassNode* AddValue(TWalkState& st, TClassNode* parent, const std::string& label, TValueKind kind,
                     bool named);
// The same with a label that lives as long as the program (a script's literal), kept uncopied.
TClassNode* AddField(TWalkState& st, TClassNode* parent, const char* label, TValueKind kind,
                     bool named);

// The end of AddValue for a value already shown as text: for a named value reads the name after
// the value (it replaces `label` and becomes the walk's last name), then adds the plain node
// "%s = %s" (label, text) under `parent`.
TClassNode* AddValueText(TWalkState& st, TClassNode* parent, std::string& label,
                         const std::string& text, bool named);

}  // namespace dravik
