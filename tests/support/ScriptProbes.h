// Probes for the tests of the game-data container scripts: how many bytes a script reads, and the
// labels of the fields it shows.
#pragma once

#include <string>
#include <vector>

#include "support/WalkFixture.h"

namespace dravik::test {

// The length of the shortest body of zero bytes (its header bytes included) that a container of
// the type walks without an error in an edition: what its script reads when every value is 0 and
// every count empty. -1 when no body up to `limit` bytes will do.
inline int ZeroBodyLength(XTypes type, const TEdition& edition, int limit = 2048) {
  auto walks = [type, edition](int n) {
    WalkDoc d(edition);
    d.Walk(d.Add(type, Bytes(static_cast<std::size_t>(n), 0)));
    return d.tree.Errors.empty();
  };
  // Zeros read the same values whatever the body's length, so a body long enough stays long
  // enough as it grows: the shortest one can be searched for.
  if (!walks(limit)) return -1;
  int tooShort = -1, enough = limit;
  while (enough - tooShort > 1) {
    const int mid = tooShort + (enough - tooShort) / 2;
    (walks(mid) ? enough : tooShort) = mid;
  }
  return enough;
}

// The field bytes a script reads from a body of zeros: ZeroBodyLength without the 3 header bytes.
inline std::size_t FieldBytes(XTypes type, const TEdition& edition) {
  const int n = ZeroBodyLength(type, edition, 4096 + static_cast<int>(kBodyHeaderSize));
  return n < 0 ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(n) - kBodyHeaderSize;
}

// The label of a value node ("Label = value"), or the whole caption of any other node.
inline std::string LabelOf(const TClassNode& node) {
  const auto at = node.Caption().find(" = ");
  return at == std::string::npos ? node.Caption() : node.Caption().substr(0, at);
}

inline std::vector<std::string> ChildLabels(const TClassNode& node) {
  std::vector<std::string> labels;
  for (const auto& child : node.Children()) labels.push_back(LabelOf(*child));
  return labels;
}

inline std::vector<std::string> ChildCaptions(const TClassNode& node) {
  std::vector<std::string> captions;
  for (const auto& child : node.Children()) captions.push_back(child->Caption());
  return captions;
}

}  // namespace dravik::test
