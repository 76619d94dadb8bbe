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

// A track of 7 bytes (an empty name, its code and no keys) is a track object of a few dozen.
const fuzz::THeapBound fuzz::kHeapBound{64, std::size_t{1} << 20};

void fuzz::FuzzInput(std::span<const std::uint8_t> file) {
  TAnimClip clip;
  try {
    clip = DecodeClipFile(file);
  } catch (const EReadError&) {
    return;
  }
  const std::vector<std::uint8_t> again = EncodeClipFile(clip);
  if (!std::equal(again.begin(), again.end(), file.begin(), file.end()))
    Broken("a clip read from a file is written back otherwise");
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
