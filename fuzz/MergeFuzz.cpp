// Fuzz target of taking containers from another container file: loads the input as the other
// document, in the edition of the sample document it goes into, and, when it loads as completely
// as "Import Zyp" and "Merge Zyp" ask, appends it to the sample and, separately, merges it in place
// of the sample's crate shape. A document the operation changed must still be consistent (every
// container in the run of its type, the counts and the root as the header states) and save.
//
// Seeds: an empty document, the sample document, and the sample's crate shape exported as a
// document of its own.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzDocument.h"
#include "FuzzTarget.h"
#include "document/ZypRemap.h"
#include "schema/ExportMerge.h"

using namespace dravik;

// As for the container reader (ZypFuzz.cpp), with the sample document and its working copies.
const fuzz::THeapBound fuzz::kHeapBound{512, std::size_t{64} << 20};

namespace {

void CheckChanged(const TZyp& doc, const TEditResult& result) {
  if (!result.Done()) return;
  if (!CheckDocumentConsistency(doc).empty()) fuzz::Broken("a merge left an inconsistent document");
  try {
    doc.SaveToBytes();
  } catch (const ERangeError&) {
  }
}

}  // namespace

void fuzz::FuzzInput(std::span<const std::uint8_t> input) {
  TZyp other;
  TUiLinks quiet;
  try {
    if (!other.LoadZypBuffer(std::vector<std::uint8_t>(input.begin(), input.end()),
                             TEdition(Edition::Q3D), false, quiet))
      return;
  } catch (const EFileError&) {
    return;
  }
  const TWalkOptions options = WalkOptions(2);
  {
    TZyp doc;
    OpenSample(doc);
    CheckChanged(doc, AppendDocument(doc, other, options));
  }
  TZyp doc;
  OpenSample(doc);
  CheckChanged(
      doc, MergeDocument(doc, other, FirstOfType(doc, XTypes::XShape), nullptr, false, options));
}

std::vector<fuzz::TFuzzSeed> fuzz::FuzzSeeds() {
  TZyp doc;
  OpenSample(doc);
  const TExportResult crate = ExportContainer(doc, FirstOfType(doc, XTypes::XShape), false);
  if (!crate.Done()) Broken("the sample's crate shape does not export");
  return {{"empty.zyp", EmptyFileBytes()},
          {"sample.zyp", SampleFileBytes()},
          {"crate.zyp", crate.Document->SaveToBytes()}};
}
