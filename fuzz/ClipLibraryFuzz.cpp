// Fuzz target of the clip-library body: the input is the body of a clip library in a document with
// a few strings. In an edition that always stores track counts and in one that does not, the class
// tree lists it, and a library the animation reader takes is written back and read again as the
// same clips.
//
// Seeds: libraries written by the library's own writer, and one with the compact track lists the
// writer does not make, built byte by byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzDocument.h"
#include "FuzzTarget.h"
#include "animation/AnimClips.h"
#include "document/Errors.h"
#include "document/ZypLib.h"
#include "schema/ClipLibraryLayout.h"
#include "schema/SchemaWalk.h"

using namespace dravik;

namespace {

const std::vector<std::string> kStrings = {"", "lib", "root|body|hip", "arm", "Base", "walk"};

struct TLibraryDoc {
  TZyp doc;
  TContainer* library = nullptr;

  explicit TLibraryDoc(std::vector<std::uint8_t> body) {
    fuzz::InitEmptyDocument(doc);
    doc.Strings = kStrings;
    auto c = std::make_unique<TContainer>(&doc.Containers, 1);
    c->Type = XTypes::XAnimClipLibrary;
    c->LoadFromStream(std::move(body));
    library = c.get();
    doc.Containers.Add(std::move(c));
    doc.Header.SetContainerCount(1);
  }
};

bool SameClips(const TAnimClips& a, const TAnimClips& b) {
  if (a.LibraryName != b.LibraryName || a.Count() != b.Count()) return false;
  for (std::int32_t i = 0; i < a.Count(); ++i) {
    const TAnimClip& x = *a.GetClip(i);
    const TAnimClip& y = *b.GetClip(i);
    if (x.Name != y.Name || std::memcmp(&x.Duration, &y.Duration, 4) != 0 ||
        x.Tracks.size() != y.Tracks.size())
      return false;
    for (std::size_t t = 0; t < x.Tracks.size(); ++t) {
      const TKeyData& p = x.Tracks[t];
      const TKeyData& q = y.Tracks[t];
      if (p.TypeKey != q.TypeKey || p.Keys.size() != q.Keys.size() ||
          (!p.Keys.empty() &&
           std::memcmp(p.Keys.data(), q.Keys.data(), p.Keys.size() * sizeof(TAnimKey)) != 0))
        return false;
    }
  }
  return true;
}

}  // namespace

// As for the clip file: track objects, read in two editions, written back and read again.
const fuzz::THeapBound fuzz::kHeapBound{128, std::size_t{1} << 20};

void fuzz::FuzzInput(std::span<const std::uint8_t> input) {
  for (Edition e : {Edition::Q3D, Edition::QC}) {
    TLibraryDoc f(std::vector<std::uint8_t>(input.begin(), input.end()));
    f.doc.SetEdition(TEdition(e));  // the edition of the layout test of track lists
    BuildClassTree(f.doc, f.library, RunClassTree());

    TAnimClips clips;
    try {
      clips.LoadFromContainer(f.doc, *f.library);
    } catch (const EReadError&) {
      continue;
    }
    try {
      clips.SaveToContainer();
    } catch (const ERangeError&) {
      continue;
    }
    TAnimClips again;
    again.LoadFromContainer(f.doc, *f.library);
    if (!SameClips(clips, again)) Broken("a library written back reads as other clips");
  }
}

std::vector<fuzz::TFuzzSeed> fuzz::FuzzSeeds() {
  using fuzz::PutU16;
  using fuzz::PutU32;
  // An empty library (its name, no channels, no clips) for the writer to fill.
  TLibraryDoc f({1, 0, 0, 0, 0, 0, 0, 0, 0});
  TAnimClips clips;
  clips.LoadFromContainer(f.doc, *f.library);
  auto base = std::make_unique<TAnimClip>();
  base->Name = "Base";
  base->Tracks.push_back({{"hip", false, MakeKeyType(kkPos, 1)}, {NewKey(0, 1)}});
  auto walk = std::make_unique<TAnimClip>();
  walk->Name = "walk";
  walk->Duration = 1.5f;
  walk->Tracks.push_back({{"hip", true, MakeKeyType(kkPos, 1)}, {NewKey(0, 1), NewKey(1, 2)}});
  walk->Tracks.push_back({{"arm", false, MakeKeyType(kkRotation, 2)}, {NewKey(0.5f, 3)}});
  walk->Tracks.push_back({{"arm", false, kkChilds}, {}});
  clips.AddClip(std::move(base));
  clips.AddClip(std::move(walk));
  clips.SaveToContainer();
  const auto written = f.library->Bytes();

  // Two channels, and a clip whose track list has no count: an empty track, then a full one.
  std::vector<std::uint8_t> compact{1};
  PutU32(compact, 2);
  PutU32(compact, 0x102);
  compact.push_back(2);
  PutU32(compact, 0x01000103);
  compact.push_back(3);
  PutU32(compact, 1);
  PutU32(compact, 0x40000000);  // 2.0 seconds
  compact.push_back(4);
  PutU16(compact, 0x100);
  compact.resize(compact.size() + 14, 0xEE);
  PutU32(compact, 0x101);
  PutU16(compact, 2);
  PutU16(compact, 0);
  PutU32(compact, 0);
  PutU32(compact, 1);
  for (float v : {1.0f, 0.0f, 1.0f, 0.0f, 0.5f, 3.0f}) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutU32(compact, bits);
  }
  return {{"written.lib", std::vector<std::uint8_t>(written.begin(), written.end())},
          {"compact.lib", compact}};
}
