// The edit handle of one list of container references (a count varint, then the entries). It
// holds its place as an offset into the body together with the body's version, so a handle whose
// body has since been rewritten elsewhere is recognised as stale instead of writing through an old
// address.
#pragma once

#include <cstdint>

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
};

}  // namespace dravik
