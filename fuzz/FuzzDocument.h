// The container documents of the fuzz targets: an input read as the window reads a container file
// (in the edition its header picks, with the containers the walks start from), a new empty
// document, and the sample document as the window would open it.
//
// A header may claim thousands of containers, and walking from each of them in every edition made
// one input take a tenth of a second; so an input is read in one edition, picked by a hash of its
// file header (mutations of the bodies keep it, mutations of the header move the input to the
// other editions), and the walks start from the root, the first kFirstStarts containers and
// kSampledStarts more picked by the input's hash, sharing one node budget.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "FuzzClassTree.h"
#include "FuzzTarget.h"
#include "SampleDocument.h"
#include "document/Errors.h"
#include "document/UiLinks.h"
#include "document/ZypLib.h"
#include "schema/SchemaWalk.h"

namespace dravik::fuzz {

inline constexpr Edition kEditions[] = {Edition::Q3D, Edition::QUT, Edition::QB, Edition::Q4,
                                        Edition::QP,  Edition::QC,  Edition::QS, Edition::QGC};
inline constexpr const char* kEditionCodes[] = {"q3d", "qut", "qb", "q4", "qp", "qc", "qs", "qgc"};

inline Edition InputEdition(std::span<const std::uint8_t> input) {
  const auto header = input.first(std::min(input.size(), kHeaderSize));
  return kEditions[InputHash(header) % std::size(kEditions)];
}

// Reads the input as a container file into the document, as the window opens one: false when the
// loader refuses it before any container (the document is then not to be used).
inline bool LoadInput(TZyp& doc, std::span<const std::uint8_t> input) {
  TUiLinks quiet;
  try {
    doc.LoadZypBuffer(std::vector<std::uint8_t>(input.begin(), input.end()), InputEdition(input),
                      false, quiet);
  } catch (const EFileError&) {
    return false;
  }
  return true;
}

inline constexpr std::int32_t kFirstStarts = 64;
inline constexpr int kSampledStarts = 16;

// The Ids the walk starts from: the root, the first containers and a sample of the others.
inline std::vector<std::int32_t> StartIds(const TZyp& doc, std::span<const std::uint8_t> input) {
  std::vector<std::int32_t> ids;
  if (doc.Root) ids.push_back(doc.Root->Id);
  const std::int32_t count = doc.Containers.Count();
  for (std::int32_t id = 1; id < count && id <= kFirstStarts; ++id) ids.push_back(id);
  if (count > kFirstStarts + 1) {
    const auto rest = static_cast<std::uint64_t>(count - 1 - kFirstStarts);
    std::uint64_t hash = InputHash(input);
    for (int k = 0; k < kSampledStarts; ++k) {
      hash = hash * 6364136223846793005ull + 1442695040888963407ull;
      ids.push_back(kFirstStarts + 1 + static_cast<std::int32_t>((hash >> 33) % rest));
    }
  }
  return ids;
}

// The class-tree walk as the window runs it, but with one node budget shared by the walks of an
// input: a file whose containers list each other repeatedly spends a walk's budget from every
// container it starts from, and with 200,000 nodes a walk one such file of 3 KB took a minute.
inline constexpr std::size_t kInputNodeBudget = 400000;
inline TWalkOptions WalkOptions(std::size_t walks) {
  TWalkOptions options;
  options.nodeBudget = kInputNodeBudget / std::max<std::size_t>(walks, 1);
  return options;
}

// What a new document starts as: its header, the empty string and the placeholder container.
inline void InitEmptyDocument(TZyp& doc) {
  doc.InitHeader();
  doc.Strings.emplace_back();
  doc.Containers.Add(std::make_unique<TContainer>(&doc.Containers, 0));
}

inline std::vector<std::uint8_t> EmptyFileBytes() {
  TZyp doc;
  InitEmptyDocument(doc);
  return doc.SaveToBytes();
}

inline std::vector<std::uint8_t> SampleFileBytes() {
  TZyp doc;
  BuildSampleDocument(doc);
  return doc.SaveToBytes();
}

// The first container of a type; null when the document has none.
inline TContainer* FirstOfType(const TZyp& doc, XTypes type) {
  for (std::int32_t id = 1; id < doc.Containers.Count(); ++id)
    if (TContainer* c = doc.Containers[id]; c && c->Type == type) return c;
  return nullptr;
}

// The file with its header's opaque bytes changed so that InputEdition reads it in `edition`; the
// reader keeps those bytes and looks at nothing else in them.
inline std::vector<std::uint8_t> InEdition(std::vector<std::uint8_t> file, Edition edition) {
  constexpr std::size_t kOpaque = 8;
  for (int b = 0; b < 256 && InputEdition(file) != edition; ++b)
    file[kOpaque] = static_cast<std::uint8_t>(b);
  if (InputEdition(file) != edition) Broken("no opaque header byte reads the file in the edition");
  return file;
}

// The seeds of the targets that read container files: an empty document, and the sample read in
// each edition.
inline std::vector<TFuzzSeed> ContainerFileSeeds() {
  std::vector<TFuzzSeed> seeds{{"empty.zyp", EmptyFileBytes()}};
  const std::vector<std::uint8_t> sample = SampleFileBytes();
  for (std::size_t i = 0; i < std::size(kEditions); ++i)
    seeds.push_back(
        {std::string("sample_") + kEditionCodes[i] + ".zyp", InEdition(sample, kEditions[i])});
  return seeds;
}

// The sample file as the window opens it: read in edition Q3D, and the class tree of its root
// walked, which gives every container it reaches its links.
inline void OpenSample(TZyp& doc) {
  static const std::vector<std::uint8_t> kSample = SampleFileBytes();
  TUiLinks quiet;
  doc.LoadZypBuffer(kSample, TEdition(Edition::Q3D), false, quiet);
  BuildClassTree(doc, doc.Root, RunClassTree());
}

}  // namespace dravik::fuzz
