// Fuzz target of the vertex-colour import: takes the input as a .vc file. A file the reader takes
// gives three corner colours a face and faces that name only its vertices; its colours are then
// stored on the faces of the sample model that lie on its faces, as "Import Vertex Color..." does,
// and the model builds again with a colour for every vertex.
//
// Seeds: built byte by byte (the program writes no .vc files): the faces of the sample's crate
// with their corners as the crate lists them and turned by one corner, and a file of no faces.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzDocument.h"
#include "FuzzScene.h"
#include "FuzzTarget.h"
#include "models/GeometryWriteBack.h"

using namespace dravik;

// A face of 6 bytes and its colours of 9 are a face and three colours of 4; the import adds the
// sample document.
const fuzz::THeapBound fuzz::kHeapBound{16, std::size_t{4} << 20};

namespace {

// The sample's model, built as the window shows it.
struct TShownModel {
  TZyp doc;
  TSceneRoot scene{&doc.Containers};
  TShownModel() {
    fuzz::OpenSample(doc);
    fuzz::BuildScene(doc, scene, *fuzz::FirstOfType(doc, XTypes::XGroup));
  }
};

// The number of colours of every node of a tree, depth first.
void ColorCounts(const TMesh* node, std::vector<std::size_t>& counts) {
  if (!node) return;
  counts.push_back(node->Colors.size());
  for (const auto& child : node->Children) ColorCounts(child.get(), counts);
}

}  // namespace

void fuzz::FuzzInput(std::span<const std::uint8_t> input) {
  TMesh scratch(nullptr);
  try {
    LoadVertexColors(scratch, input);
  } catch (const ERefused&) {
    return;
  }
  const std::size_t v = scratch.Vertices.size();
  for (const TFace& f : scratch.Faces)
    if (f.a >= v || f.b >= v || f.c >= v) Broken("a face names a vertex the file lacks");
  if (scratch.Colors.size() != 3 * scratch.Faces.size()) Broken("not three colours a face");

  TShownModel model;
  std::vector<std::size_t> before;
  ColorCounts(model.scene.Mesh(), before);
  TStagedEdits edits(model.doc);
  ApplyVertexColors(edits, *model.scene.Mesh(), scratch);
  edits.Commit();
  TSceneRoot again(&model.doc.Containers);
  const TMeshBuild build = BuildScene(model.doc, again, *FirstOfType(model.doc, XTypes::XGroup));
  std::vector<std::size_t> after;
  ColorCounts(again.Mesh(), after);
  if (!build.Error.empty() || after != before)
    Broken("the model does not build with as many colours after the import");
}

namespace {

void PutF32(std::vector<std::uint8_t>& b, float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  fuzz::PutU32(b, bits);
}

// The crate's vertices and faces, each corner coloured by its vertex, the corners listed from the
// corner `turn`.
std::vector<std::uint8_t> CrateColors(const TMesh& crate, int turn) {
  std::vector<std::uint8_t> b;
  fuzz::PutU32(b, static_cast<std::uint32_t>(crate.Vertices.size()));
  for (const TVec3& p : crate.Vertices)
    for (float f : {p.x, p.y, p.z}) PutF32(b, f);
  const auto faces = static_cast<std::uint32_t>(crate.Faces.size());
  const auto corners = [&](const TFace& f) {
    const std::uint16_t c[3] = {f.a, f.b, f.c};
    return std::vector<std::uint16_t>{c[turn % 3], c[(turn + 1) % 3], c[(turn + 2) % 3]};
  };
  fuzz::PutU32(b, faces);
  for (const TFace& f : crate.Faces)
    for (std::uint16_t i : corners(f)) fuzz::PutU16(b, i);
  fuzz::PutU32(b, faces);
  for (const TFace& f : crate.Faces)
    for (std::uint16_t i : corners(f))
      for (int k = 0; k < 3; ++k) b.push_back(static_cast<std::uint8_t>(40 * i + 90 * k));
  return b;
}

}  // namespace

std::vector<fuzz::TFuzzSeed> fuzz::FuzzSeeds() {
  TShownModel model;
  const TMesh& crate = *model.scene.Mesh()->Children.front();
  std::vector<std::uint8_t> empty;
  for (int i = 0; i < 3; ++i) PutU32(empty, 0);
  return {{"crate.vc", CrateColors(crate, 0)},
          {"crate_turned.vc", CrateColors(crate, 1)},
          {"empty.vc", empty}};
}
