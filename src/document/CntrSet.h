// The edit handle of one list of container references (a count varint, then the entries). It
// holds its place as an offset into the body together with the body's version, so a handle whose
// body has since been rewritten elsewhere is recognised as stale instead of writing through an old
// address.
//
// Two entry layouts follow the count: a plain list of Id varints, and the entries of a graph set
// (16 GUID bytes, an Id varint, a name-index varint). Every operation returns false and leaves the
// body alone when the handle has no container, is stale, or the list does not fit in the body.
// Inserting and removing never touch the count: the caller adjusts it, and only on success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace dravik {

class TContainer;

class TCntrSet {
 public:
  TCntrSet(TContainer* container, std::size_t position, std::int32_t count);

  TContainer* Container = nullptr;
  std::size_t Position = 0;  // offset of the count varint in the body
  std::int32_t Count = 0;
  std::uint32_t BodyVersion = 0;

  // The body has not changed under the handle since it last read or wrote it.
  bool IsCurrent() const;

  // Rewrites the count varint (it may grow or shrink). Counts outside 0..268,435,455 are refused:
  // the reader could not read them back.
  bool SetCount(std::int32_t count);
  bool IncCount();
  bool DecCount();
  // Removes the first reference equal to the Id; false when none is.
  bool DeleteRef(std::int32_t id);
  // Removes the first graph entry with the Id (GUID and both varints); false when none has it.
  bool DeleteEntry(std::int32_t id);
  // Inserts a graph entry just before the first entry whose Id is `beforeId`; false when none has.
  bool InsertEntry(std::int32_t beforeId, std::int32_t newId, std::int32_t nameIndex,
                   std::span<const std::uint8_t, 16> guid);

 private:
  bool Remove(std::int32_t id, bool entries);
  void Moved();
};

}  // namespace dravik
