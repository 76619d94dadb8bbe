// A document for scene-building tests: containers get their links by hand, as the class-tree walk
// leaves them (one per reference in field order, null for a reference of 0), and the window is
// what scene building sees of it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "scene/SceneRoot.h"
#include "scenebuild/BuildMesh.h"
#include "scenebuild/TextureUpload.h"
#include "support/FakeMeshHost.h"
#include "support/WalkFixture.h"

namespace dravik::test {

// An XOglTextureMap of an image, in the layout of the edition (QC and QS have no TexCoordIndex
// and no trailing reference).
inline Bytes TextureMap(std::uint32_t image, std::uint32_t addressS, bool qcLayout) {
  Bytes b = Header();
  PutU32(b, 1);
  for (int i = 0; i < 4; ++i) PutF32(b, 1);
  PutVar(b, image);
  PutF32(b, 1);
  PutU8(b, 1);
  if (!qcLayout) PutU8(b, 0);
  PutU32(b, addressS);
  PutU32(b, 1);
  for (int i = 0; i < 3; ++i) PutU32(b, 2);
  if (!qcLayout) PutVar(b, 0);
  return b;
}

struct SceneFixture {
  explicit SceneFixture(const TEdition& edition = {}) : d(edition) {}

  WalkDoc d;
  TSceneRoot root{&d.doc.Containers};
  FakeMeshHost host;
  TTextureUploads textures;

  TContainer* Add(XTypes type, Bytes body, const std::string& name = {},
                  std::vector<TContainer*> links = {}) {
    TContainer* c = d.Add(type, std::move(body));
    c->Name = name;
    c->Childs = std::move(links);
    return c;
  }
};

}  // namespace dravik::test
