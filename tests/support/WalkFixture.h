// A small in-memory document for tests of the container scripts: containers added in order with
// Ids from 1, a few strings, and the walk's class tree as text.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/ZypLib.h"
#include "schema/SchemaWalk.h"
#include "support/ZypFileBuilder.h"

namespace dravik::test {

// Sets an edition's flags for the scope and restores the eight flags as they were.
struct EditionScope {
  bool saved[8] = {IsQ3D, IsQUT, IsQB, IsQ4, IsQP, IsQC, IsQS, IsQGC};
  explicit EditionScope(Edition e) { SetEditionFlags(e); }
  EditionScope(const EditionScope&) = delete;
  EditionScope& operator=(const EditionScope&) = delete;
  ~EditionScope() {
    IsQ3D = saved[0], IsQUT = saved[1], IsQB = saved[2], IsQ4 = saved[3];
    IsQP = saved[4], IsQC = saved[5], IsQS = saved[6], IsQGC = saved[7];
  }
};

// The 3 header bytes that start most bodies.
inline Bytes Header() { return Bytes{0, 0, 0}; }

struct WalkDoc {
  TZyp doc;
  TClassTree tree;  // of the last Walk

  explicit WalkDoc(std::vector<std::string> strings = {"", "alpha", "beta", "gamma"}) {
    doc.InitHeader();
    doc.Strings = std::move(strings);
    doc.Containers.Add(std::make_unique<TContainer>(&doc.Containers, 0));
  }
  // Appends a container; its Id is its place, from 1.
  TContainer* Add(XTypes type, Bytes body) {
    auto c = std::make_unique<TContainer>(&doc.Containers, doc.Containers.Count());
    c->Type = type;
    c->LoadFromStream(std::move(body));
    TContainer* raw = c.get();
    doc.Containers.Add(std::move(c));
    doc.Header.SetContainerCount(static_cast<std::uint32_t>(doc.Containers.Count() - 1));
    return raw;
  }
  // Builds the class tree of a container as the window does and returns it as text.
  std::string Walk(TContainer* c, const TWalkOptions& options = {}) {
    BuildClassTree(doc, c, tree, options);
    return DumpClassTree(tree);
  }
};

}  // namespace dravik::test
