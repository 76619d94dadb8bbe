// The state of one container's schema walk, shared by the steps of its script and the field groups.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "document/ByteReader.h"
#include "schema/ValueNameTables.h"

namespace dravik {

class TZyp;
class TContainer;
class TClassNode;
class TWalkSession;
class TRemapContext;
struct TRefReaders;
struct NodeForm;

struct TWalkState {
  TZyp* Doc = nullptr;
  TContainer* Container = nullptr;
  TClassNode* ParentNode = nullptr;  // where new field nodes go
  ByteReader Cursor;                 // over the container's current body
  std::int32_t Count = 0;            // of the last list or array step
  TClassNode* ListNode = nullptr;
  std::string LastString;
  std::string LastName;
  bool CutFlag = false;
  NameTable Names;
  std::int32_t NamesMax = -1;

  // The last value read of each width, for the steps that size what follows from a field.
  std::uint8_t LastByte = 0;
  std::uint16_t LastInt16 = 0;
  std::int32_t LastInt32 = 0;
  float LastFloat = 0;
  std::array<std::uint8_t, 4> LastFourCC{};
  std::size_t LastVectorOffset = 0;  // offset in the body of the last vector, colour or matrix
  std::int32_t LastVarInt = 0;       // of the last `varint` step
  std::string CaptionSuffix;         // appended to the node caption when the container is renamed

  // The engine's own state.
  TWalkSession* Session = nullptr;   // the whole build: tree, options, the containers on the path
  TRemapContext* Remap = nullptr;    // of a remap walk (TWalkOptions::remap)
  std::uint8_t Editions = 0;         // the document's layouts (EditionBit)
  TClassNode* CallerNode = nullptr;  // the node the container is shown under
  TClassNode* ContainerNode = nullptr;
  const NodeForm* Form = nullptr;
  int GroupParam = 0;    // the parameter of the running field group
  bool Stopped = false;  // the script ended early
};

// The walk's reference readers, at its cursor in its container: a remap walk's rewrite what they
// read. Scripts read references through these, never through the document's own readers, which
// only read.
std::int32_t ReadContainerRef(TWalkState& st);
void ReadStringRef(TWalkState& st, std::string& text);
// The same readers for a cursor or a container of the script's choosing (document/ZypRemap.h).
TRefReaders Refs(const TWalkState& st);

}  // namespace dravik
