#include "schema/EditHandles.h"

#include <vector>

#include "document/ZypCntrLib.h"

namespace dravik {

namespace {

constexpr std::int32_t kMaxStored = static_cast<std::int32_t>(kMaxVarInt);

struct TArrayScan {
  std::size_t ElementsStart = 0;  // first byte after the count varint
  std::size_t From = 0;           // the bytes of the element asked for, when the index is inside
  std::size_t To = 0;
};

// Passes over the whole array and notes where element `index` lies. Everything is read before a
// byte changes, so a count or element that runs past the body ends in EReadError, not in a splice
// of made-up bytes.
TArrayScan ScanArray(const TSetCntr& set, std::int32_t index) {
  ByteReader cursor = set.Container->Reader(set.Position);
  ReadVarInt(cursor);
  TArrayScan scan;
  scan.ElementsStart = cursor.Pos();
  if (IsVarIntKind(set.Kind)) {
    for (std::int32_t i = 0; i < set.Count; ++i) {
      const std::size_t start = cursor.Pos();
      SkipValue(cursor, set.Kind);
      if (i == index) {
        scan.From = start;
        scan.To = cursor.Pos();
      }
    }
  } else {
    // Fixed-size elements: one 64-bit bounds check instead of a pass per element (a zero-size
    // kind with a huge count would otherwise loop for nothing).
    const std::uint64_t size = KindSize(set.Kind);
    cursor.Skip(size * static_cast<std::uint64_t>(set.Count));
    if (index >= 0 && index < set.Count) {
      const std::uint64_t skipped = size * static_cast<std::uint64_t>(index);
      scan.From = scan.ElementsStart + static_cast<std::size_t>(skipped);
      scan.To = scan.From + static_cast<std::size_t>(size);
    }
  }
  return scan;
}

}  // namespace

TSetCntr::TSetCntr(TContainer* container, std::size_t position, std::int32_t count, TValueKind kind)
    : Position(position), Count(count), Container(container), Kind(kind),
      BodyVersion(container ? container->Version() : 0) {}

bool TSetCntr::IsCurrent() const { return Container && Container->Version() == BodyVersion; }

bool TSetCntr::AddValue() {
  if (!IsCurrent() || Count < 0 || Count >= kMaxStored) return false;
  TArrayScan scan;
  try {
    scan = ScanArray(*this, 0);
  } catch (const EReadError&) {
    return false;
  }
  std::vector<std::uint8_t> bytes;
  WriteVarInt(bytes, static_cast<std::uint32_t>(Count + 1));
  if (Count > 0) {
    const auto first = Container->Bytes().subspan(scan.From, scan.To - scan.From);
    bytes.insert(bytes.end(), first.begin(), first.end());
  } else {
    bytes.resize(bytes.size() + (IsVarIntKind(Kind) ? 1 : KindSize(Kind)), 0);
  }
  // The count and the copy replace the old count; every old element follows the copy.
  Container->Splice(Position, scan.ElementsStart, bytes);
  ++Count;
  BodyVersion = Container->Version();
  return true;
}

bool TSetCntr::DeleteValue(std::int32_t index) {
  if (!IsCurrent() || index < 0 || index >= Count) return false;
  TArrayScan scan;
  try {
    scan = ScanArray(*this, index);
  } catch (const EReadError&) {
    return false;
  }
  // One splice from the count to the end of the deleted element: the new count, then the elements
  // that stood before the deleted one.
  std::vector<std::uint8_t> bytes;
  WriteVarInt(bytes, static_cast<std::uint32_t>(Count - 1));
  const auto before =
      Container->Bytes().subspan(scan.ElementsStart, scan.From - scan.ElementsStart);
  bytes.insert(bytes.end(), before.begin(), before.end());
  Container->Splice(Position, scan.To, bytes);
  --Count;
  BodyVersion = Container->Version();
  return true;
}

}  // namespace dravik
