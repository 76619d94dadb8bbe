// Fuzz target of the schema walk in remap mode, which rewrites the references it reads as an
// export or a merge does: loads the input as a container file, walks from the root and from a
// bounded number of containers (ZypStarts.h) in remap mode, then saves. A body must stay
// consistent through the rewriting.
//
// Seeds: an empty document from this target, and the sample file of make-sample beside it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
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
  const std::vector<std::string> strings = doc.Strings;
  TRemapContext remap(doc, strings);
  TWalkOptions options;
  options.nodeBudget = fuzz::kFuzzNodeBudget;
  options.remap = &remap;
  TClassTree tree;  // one tree for every walk, cleared before each, its first blocks kept
  for (std::int32_t id : fuzz::StartIds(doc, input)) {
    tree.Clear();
    AddClassTree(doc, doc.Containers[id], tree, nullptr, options);
  }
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
