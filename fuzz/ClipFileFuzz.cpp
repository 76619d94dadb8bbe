// Fuzz target of the clip file reader: a clip the reader takes is written back byte for byte, as
// the file holds nothing the clip does not keep.
//
// Seeds: clips written by the clip file's own writer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzTarget.h"
#include "animation/AnimKeys.h"
#include "document/Errors.h"

using namespace dravik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  TAnimClip clip;
  try {
    clip = DecodeClipFile(file);
  } catch (const EReadError&) {
    return 0;
  }
  const std::vector<std::uint8_t> again = EncodeClipFile(clip);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data))
    fuzz::Broken("a clip read from a file is written back otherwise");
  return 0;
}

std::vector<fuzz::TFuzzSeed> fuzz::FuzzSeeds() {
  TAnimClip empty;
  empty.Name = "still";
  TAnimClip walk;
  walk.Name = "walk";
  walk.Duration = 1.5f;
  walk.Tracks.push_back({{"hip", false, MakeKeyType(kkPos, 1)},
                         {NewKey(0, 1), NewKey(0.5f, 2), {0.5f, 0.1f, 2, -0.2f, 1.5f, 0}}});
  walk.Tracks.push_back({{"arm", false, MakeKeyType(kkRotation, 2)}, {NewKey(0, 0)}});
  walk.Tracks.push_back({{"body", false, kkChilds}, {}});
  return {{"still.zac", EncodeClipFile(empty)}, {"walk.zac", EncodeClipFile(walk)}};
}
