#include "document/CntrSet.h"

#include <vector>

#include "document/ZypCntrLib.h"

namespace dravik {

namespace {

constexpr std::size_t kGuidSize = 16;

constexpr std::int32_t kMaxStored = static_cast<std::int32_t>(kMaxVarInt);

bool StorableCount(std::int32_t value) { return value >= 0 && value <= kMaxStored; }

struct TListScan {
  bool Found = false;
  std::size_t From = 0;  // the matching item's bytes
  std::size_t To = 0;
};

// Passes over all Count items of the list and notes the first whose Id matches. The whole list is
// read, not just up to the match, so that a count running past the body is caught (EReadError)
// before a single byte changes.
TListScan ScanList(const TCntrSet& set, std::int32_t id, bool entries) {
  ByteReader cursor = set.Container->Reader(set.Position);
  ReadVarInt(cursor);
  TListScan scan;
  for (std::int32_t i = 0; i < set.Count; ++i) {
    const std::size_t start = cursor.Pos();
    if (entries) cursor.Skip(kGuidSize);
    const std::int32_t itemId = ReadVarInt(cursor);
    if (entries) ReadVarInt(cursor);
    if (!scan.Found && itemId == id) {
      scan.Found = true;
      scan.From = start;
      scan.To = cursor.Pos();
    }
  }
  return scan;
}

}  // namespace

TCntrSet::TCntrSet(TContainer* container, std::size_t position, std::int32_t count)
    : Container(container), Position(position), Count(count),
      BodyVersion(container ? container->Version() : 0) {}

bool TCntrSet::IsCurrent() const { return Container && Container->Version() == BodyVersion; }

// The count varint stays at the same offset after every splice of ours: only bytes at or after it
// change.
void TCntrSet::Moved() { BodyVersion = Container->Version(); }

bool TCntrSet::SetCount(std::int32_t count) {
  if (!IsCurrent() || !StorableCount(count)) return false;
  std::size_t countEnd = 0;
  try {
    ByteReader cursor = Container->Reader(Position);
    ReadVarInt(cursor);
    countEnd = cursor.Pos();
  } catch (const EReadError&) {
    return false;
  }
  std::vector<std::uint8_t> bytes;
  WriteVarInt(bytes, static_cast<std::uint32_t>(count));
  Container->Splice(Position, countEnd, bytes);
  Count = count;
  Moved();
  return true;
}

// The bounds are checked here as well, so that Count + 1 cannot overflow on its way to SetCount.
bool TCntrSet::IncCount() { return Count < kMaxStored && SetCount(Count + 1); }

bool TCntrSet::DecCount() { return Count > 0 && SetCount(Count - 1); }

bool TCntrSet::Remove(std::int32_t id, bool entries) {
  if (!IsCurrent() || Count < 0) return false;
  TListScan scan;
  try {
    scan = ScanList(*this, id, entries);
  } catch (const EReadError&) {
    return false;
  }
  if (!scan.Found) return false;
  Container->Splice(scan.From, scan.To, {});
  Moved();
  return true;
}

bool TCntrSet::DeleteRef(std::int32_t id) { return Remove(id, false); }

bool TCntrSet::DeleteEntry(std::int32_t id) { return Remove(id, true); }

bool TCntrSet::InsertEntry(std::int32_t beforeId, std::int32_t newId, std::int32_t nameIndex,
                           std::span<const std::uint8_t, 16> guid) {
  if (!IsCurrent() || Count < 0 || !StorableCount(newId) || !StorableCount(nameIndex)) return false;
  TListScan scan;
  try {
    scan = ScanList(*this, beforeId, true);
  } catch (const EReadError&) {
    return false;
  }
  if (!scan.Found) return false;
  std::vector<std::uint8_t> entry(guid.begin(), guid.end());
  WriteVarInt(entry, static_cast<std::uint32_t>(newId));
  WriteVarInt(entry, static_cast<std::uint32_t>(nameIndex));
  Container->Splice(scan.From, scan.From, entry);
  Moved();
  return true;
}

}  // namespace dravik
