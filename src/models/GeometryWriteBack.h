// The write-back of an imported mesh into the containers behind a shown model (a collision
// geometry, or a shape with its shader and geometry), and the vertex-colour import (.vc files):
// colours of faces found at the same positions copied onto the shown tree and stored into its
// colour sets.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "exchange/TgaFile.h"
#include "models/StagedEdits.h"
#include "scene/ZypMeshLib.h"
#include "schema/ExportMerge.h"

namespace dravik {

class TContainer;
class TUiLinks;
class TZyp;

// The name a texture named in a model file is looked up by in the model file's folder: its last
// part after any '/' or '\' ("" for an empty name and for "." and "..", which import nothing).
std::string TextureBaseName(const std::string& name);

// A texture to import into an image once the geometry of a command has been staged.
struct TTextureJob {
  TContainer* Image = nullptr;
  std::string Name;  // as the model file names it
};
// Stages the TGA imports of the jobs (an image named twice takes the last). A job whose base name
// is empty imports nothing; a file that cannot be read or is refused keeps its image, the TGA
// import's message going to `ui`.
void StageTextures(TStagedEdits& edits, const std::vector<TTextureJob>& jobs,
                   const std::string& folder, const TAskYesNo& ask, TUiLinks& ui);

// Stages the write-back of a scratch node into a target: an XCollisionGeometry gets the faces and
// vertices; an XShape its textures (as jobs), material colours, faces (a strip for a strip set),
// vertices, normals, white colours or zero vectors in the third set, and texture coordinates (a
// zero pair for each vertex when the scratch node has none).
// False for a target of another type (nothing staged). Refused (ERefused) when a body cannot take
// its data: more than 65536 vertices or a strip longer than 65535, a collision geometry without
// indices or with a stride other than 3 or 4, a strip set without exactly one strip length, a body
// shorter than its fields.
bool StageWriteBackMesh(TStagedEdits& edits, const TMesh& scratch, TContainer& target,
                        std::vector<TTextureJob>& textures);

// The whole write-back of a scratch node into a target, all or nothing (refusals under "Error").
// Changed says whether there was anything to write into.
struct TWriteBack : TEditResult {
  bool Changed = false;
};
TWriteBack WriteBackMesh(TZyp& doc, const TMesh& scratch, TContainer& target,
                         const std::string& textureFolder, const TAskYesNo& ask, TUiLinks& ui);

// ---- Vertex colours -----------------------------------------------------------------------------

// The first line of the message of a vertex-colour file that is refused; the file's name and what
// was wrong with it follow on a second line.
inline constexpr const char* kVertexColorsRefused = "Can not import the vertex colours";

// A .vc file in a scratch node: its vertices, its faces and 3 corner colours per face in Colors
// (face f's corners at 3f, 3f+1, 3f+2; alpha 255). Refused (ERefused, its message saying what was
// wrong in the file) when the file is shorter than its counts, its colour-face count is not its
// face count, a corner names no vertex or a coordinate is not a finite number.
void LoadVertexColors(TMesh& scratch, std::span<const std::uint8_t> file);

// Whether corner positions lie on each other: each of x, y and z less than 0.001 apart.
bool CornersMatch(const TVec3& a, const TVec3& b);

// Stages the colours of the .vc scratch node on the faces of a shown tree that lie on its faces
// (the node itself and, recursively, all its children): a node with colours whose faces matched
// gets its whole colour list stored into its colour set (ColorSetIndex, an XColor4ubSet). The
// shown tree is not changed. Faces naming a vertex or colour the node does not have are passed
// over. Returns the number of nodes whose colour sets were staged.
int ApplyVertexColors(TStagedEdits& edits, const TMesh& node, const TMesh& scratch);

}  // namespace dravik
