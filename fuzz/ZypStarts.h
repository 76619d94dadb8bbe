// What the two container targets share: the edition an input is read in and the containers the
// walk starts from. A header may claim thousands of containers, and walking from each of them in
// every edition made one input take a tenth of a second; so an input is read in one edition,
// picked by a hash of its file header (mutations of the bodies keep it, mutations of the header
// move the input to the other editions), and the walk starts from the root, the first
// kFirstStarts containers and kSampledStarts more picked by the input's hash.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "FuzzTarget.h"
#include "document/ZypLib.h"

namespace dravik::fuzz {

inline Edition InputEdition(std::span<const std::uint8_t> input) {
  static const Edition kEditions[] = {Edition::Q3D, Edition::QUT, Edition::QB, Edition::Q4,
                                      Edition::QP,  Edition::QC,  Edition::QS, Edition::QGC};
  const auto header = input.first(std::min(input.size(), kHeaderSize));
  return kEditions[InputHash(header) % std::size(kEditions)];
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

// A class tree's node budget, as the window's is, but smaller: a repeat-heavy input still ends in
// a fraction of a second.
inline constexpr std::size_t kFuzzNodeBudget = 200000;

}  // namespace dravik::fuzz
