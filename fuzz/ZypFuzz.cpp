// Fuzz target of the container reader and the schema walk as the window shows a tree: loads the
// input as a container file and builds the class tree from the root and from a bounded number of
// containers (FuzzDocument.h), then saves. Remap mode has its own target (ZypRemapFuzz.cpp).
//
// Seeds: an empty document, and the sample document read in every edition.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzDocument.h"
#include "FuzzTarget.h"

using namespace dravik;

// A file of tiny containers holds one container object for every few bytes, and the walks may
// spend their whole node budget (kInputNodeBudget nodes of 64 bytes and their texts) on a small
// file.
const fuzz::THeapBound fuzz::kHeapBound{512, std::size_t{64} << 20};

void fuzz::FuzzInput(std::span<const std::uint8_t> input) {
  TZyp doc;
  if (!LoadInput(doc, input)) return;
  const std::vector<std::int32_t> starts = StartIds(doc, input);
  for (std::int32_t id : starts)
    BuildClassTree(doc, doc.Containers[id], RunClassTree(), WalkOptions(starts.size()));
  try {
    doc.SaveToBytes();
  } catch (const ERangeError&) {
  }
}

std::vector<fuzz::TFuzzSeed> fuzz::FuzzSeeds() { return ContainerFileSeeds(); }
