// Fuzz target of the container reader and the schema walk: loads the input as a container file
// and walks the class tree from the root and from a bounded number of containers, in display and
// in remap mode, then saves. A header may claim thousands of containers, and walking from each of
// them in every edition made one input take a tenth of a second; so the walk starts from the
// first kFirstStarts containers and kSampledStarts more picked by the input's hash, and the input
// is read in one edition, picked by a hash of its file header: mutations of the bodies keep it,
// mutations of the header move the input to the other editions.
//
// Seeds: an empty document from this target, and the sample file of make-sample beside it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "FuzzTarget.h"
#include "document/ZypLib.h"
#include "schema/SchemaWalk.h"

using namespace dravik;

namespace {

constexpr std::int32_t kFirstStarts = 64;
constexpr int kSampledStarts = 16;

// The Ids the walk starts from: the root, the first containers and a sample of the others.
std::vector<std::int32_t> StartIds(const TZyp& doc, std::uint64_t hash) {
  std::vector<std::int32_t> ids;
  if (doc.Root) ids.push_back(doc.Root->Id);
  const std::int32_t count = doc.Containers.Count();
  for (std::int32_t id = 1; id < count && id <= kFirstStarts; ++id) ids.push_back(id);
  if (count > kFirstStarts + 1) {
    const auto rest = static_cast<std::uint64_t>(count - 1 - kFirstStarts);
    for (int k = 0; k < kSampledStarts; ++k) {
      hash = hash * 6364136223846793005ull + 1442695040888963407ull;
      ids.push_back(kFirstStarts + 1 + static_cast<std::int32_t>((hash >> 33) % rest));
    }
  }
  return ids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Edition kEditions[] = {Edition::Q3D, Edition::QUT, Edition::QB, Edition::Q4,
                                      Edition::QP,  Edition::QC,  Edition::QS, Edition::QGC};
  const std::vector<std::uint8_t> input(data, data + size);
  const std::span<const std::uint8_t> header(data, std::min(size, kHeaderSize));
  const Edition edition = kEditions[fuzz::InputHash(header) % std::size(kEditions)];

  SetEditionFlags(edition);  // the edition of the load, the walk and the save
  TZyp doc;
  try {
    doc.LoadZypBuffer(input, false);
  } catch (const EFileError&) {
    return 0;
  }
  const std::vector<std::int32_t> starts = StartIds(doc, fuzz::InputHash(input));
  TWalkOptions options;
  options.nodeBudget = 200000;
  for (std::int32_t id : starts) {
    TClassTree tree;
    BuildClassTree(doc, doc.Containers[id], tree, options);
  }
  // Remap mode rewrites what it reads; a body must stay consistent through it.
  doc.RemapMode = true;
  for (std::int32_t id : starts) {
    TClassTree tree;
    AddClassTree(doc, doc.Containers[id], tree, nullptr, options);
  }
  doc.RemapMode = false;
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
