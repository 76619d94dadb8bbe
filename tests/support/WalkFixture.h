// A small in-memory document for tests of the container scripts: containers added in order with
// Ids from 1, a few strings, and the walk's class tree as text.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/ZypLib.h"
#include "document/ZypRemap.h"
#include "schema/SchemaWalk.h"
#include "support/ZypFileBuilder.h"

namespace dravik::test {

// The 3 header bytes that start most bodies.
inline Bytes Header() { return Bytes{0, 0, 0}; }

inline std::vector<std::string> DefaultStrings() { return {"", "alpha", "beta", "gamma"}; }

struct WalkDoc {
  TZyp doc;
  TClassTree tree;     // of the last Walk
  TWalkVisits visits;  // of the last Walk that was given no visits of its own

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
  std::string Walk(TContainer* c, TWalkOptions options = {}) {
    if (!options.visits) options.visits = &visits;
    BuildClassTree(doc, c, tree, options);
    return DumpClassTree(tree);
  }
  // Walks a container in remap mode into `into`, as an export or a merge does: string indices are
  // read in `strings` (a copy of the document's table when null) and rewritten for the document's
  // table, container Ids for the containers' OldId. Returns what AddClassTree returns.
  TClassNode* RemapWalk(TContainer* c, TClassTree& into, TWalkOptions options = {},
                        const std::vector<std::string>* strings = nullptr) {
    const std::vector<std::string> own = strings ? *strings : doc.Strings;
    TRemapContext remap(doc, own);
    options.remap = &remap;
    return AddClassTree(doc, c, into, nullptr, options);
  }
};

}  // namespace dravik::test
