// Probes for the tests of the container scripts: how many bytes a script reads, the labels of the
// fields it shows, and the checks the script tests share.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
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

// One row of a table of what a script reads from a body of zero values in an edition.
struct TReadLength {
  XTypes type;
  Edition edition;
  int length;
};

inline void ExpectReadLengths(std::initializer_list<TReadLength> rows,
                              int (*measure)(XTypes, const TEdition&)) {
  for (const TReadLength& r : rows)
    EXPECT_EQ(measure(r.type, r.edition), r.length)
        << XTypeName(r.type) << " in edition " << static_cast<int>(r.edition);
}
// Each length counts the body's 3 header bytes (ZeroBodyLength).
inline void ExpectZeroBodyLengths(std::initializer_list<TReadLength> rows) {
  ExpectReadLengths(rows, [](XTypes t, const TEdition& e) { return ZeroBodyLength(t, e); });
}
// Each length counts the field bytes alone (FieldBytes).
inline void ExpectFieldBytes(std::initializer_list<TReadLength> rows) {
  ExpectReadLengths(rows,
                    [](XTypes t, const TEdition& e) { return static_cast<int>(FieldBytes(t, e)); });
}

// Walks `body` as container 1 of `type` in `d` (with a container of no type as container 2, for
// the references the bodies make) and checks the tree it shows and its child links, then `more`
// when given; then that the body holds exactly what the script reads: one byte less ends the walk
// with a read error. `what` names the case in a failure.
inline void ExpectScriptReads(WalkDoc& d, XTypes type, const Bytes& body, const std::string& dump,
                              std::size_t links, std::string_view what,
                              const std::function<void(const TContainer&)>& more = {}) {
  TContainer* c = d.Add(type, body);
  d.Add(XTypes::XNone, Header());
  EXPECT_EQ(d.Walk(c), dump) << what;
  EXPECT_EQ(c->Childs.size(), links) << what;
  if (more) more(*c);
  Bytes shorter = body;
  shorter.pop_back();
  c->LoadFromStream(shorter);
  d.Walk(c);
  EXPECT_EQ(d.tree.Errors.size(), 1u) << what;
}

}  // namespace dravik::test
