// Fuzz target of the schema walk in remap mode, which rewrites the references it reads as an
// export or a merge does: loads the input as a container file, walks from the root and from a
// bounded number of containers (FuzzDocument.h) in remap mode, then saves. A body must stay
// consistent through the rewriting.
//
// Seeds: an empty document, and the sample document read in every edition.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzDocument.h"
#include "FuzzTarget.h"

using namespace dravik;

// As for the container reader (ZypFuzz.cpp).
const fuzz::THeapBound fuzz::kHeapBound{512, std::size_t{64} << 20};

void fuzz::FuzzInput(std::span<const std::uint8_t> input) {
  TZyp doc;
  if (!LoadInput(doc, input)) return;
  const std::vector<std::string> strings = doc.Strings;
  TRemapContext remap(doc, strings);
  TClassTree& tree = RunClassTree();
  const std::vector<std::int32_t> starts = StartIds(doc, input);
  TWalkOptions options = WalkOptions(starts.size());
  options.remap = &remap;
  for (std::int32_t id : starts) {
    tree.Clear();
    AddClassTree(doc, doc.Containers[id], tree, nullptr, options);
  }
  try {
    doc.SaveToBytes();
  } catch (const ERangeError&) {
  }
}

std::vector<fuzz::TFuzzSeed> fuzz::FuzzSeeds() { return ContainerFileSeeds(); }
