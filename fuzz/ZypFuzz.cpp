// Fuzz target of the container reader and the schema walk as the window shows a tree: loads the
// input as a container file and builds the class tree from the root and from a bounded number of
// containers (ZypStarts.h), then saves. Remap mode has its own target (ZypRemapFuzz.cpp).
//
// Seeds: an empty document from this target, and the sample file of make-sample beside it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzTarget.h"
#include "ZypStarts.h"
#include "schema/SchemaWalk.h"

using namespace dravik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  TUiLinks quiet;
  TZyp doc;
  try {
    doc.LoadZypBuffer(std::vector<std::uint8_t>(input.begin(), input.end()),
                    fuzz::InputEdition(input), false, quiet);
  } catch (const EFileError&) {
    return 0;
  }
  TWalkOptions options;
  options.nodeBudget = fuzz::kFuzzNodeBudget;
  // One tree for every walk, as the window keeps one: each walk clears it and keeps its first
  // blocks.
  TClassTree tree;
  for (std::int32_t id : fuzz::StartIds(doc, input))
    BuildClassTree(doc, doc.Containers[id], tree, options);
  try {
    doc.SaveToBytes();
  } catch (const ERangeError&) {
  }
  return 0;
}

std::vector<fuzz::TFuzzSeed> fuzz::FuzzSeeds() {
  TZyp doc;
  doc.InitHeader();
  doc.Strings.emplace_back();
  doc.Containers.Add(std::make_unique<TContainer>(&doc.Containers, 0));
  return {{"empty.zyp", doc.SaveToBytes()}};
}
