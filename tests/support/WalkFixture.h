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

// The 3 header bytes that start most bodies.
inline Bytes Header() { return Bytes{0, 0, 0}; }

inline std::vector<std::string> DefaultStrings() { return {"", "alpha", "beta", "gamma"}; }

struct WalkDoc {
  TZyp doc;
  TClassTree tree;  // of the last Walk

  explicit WalkDoc(std::vector<std::string> strings = DefaultStrings(),
                   const TEdition& edition = {}) {
    doc.InitHeader();
    doc.SetEdition(edition);
    doc.Strings = std::move(strings);
    doc.Containers.Add(std::make_unique<TContainer>(&doc.Containers, 0));
  }
  explicit WalkDoc(const TEdition& edition, std::vector<std::string> strings = DefaultStrings())
      : WalkDoc(std::move(strings), edition) {}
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
