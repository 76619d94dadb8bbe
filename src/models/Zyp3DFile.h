// The program's own model file (.zyp3d): the scene-node tree of a shown model with its geometry,
// colours, transforms, materials, texture names and skin weights, records nested as the nodes are.
// Writing stores a tree and the textures beside it; reading makes a scratch tree and the labelled
// tree the comparison dialog shows beside the structure of the container it is to be written into;
// the write-back stores the imported data into those containers when the two trees are equal.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "exchange/TgaFile.h"
#include "models/StagedEdits.h"
#include "scene/ZypMeshLib.h"
#include "schema/ExportMerge.h"

namespace dravik {

class TContainer;
class TContainers;
class TUiLinks;
class TZyp;

inline constexpr char kZyp3DMagic[4] = {'Z', '3', 'D', '\0'};
// Records nest at most this deep (the root record is level 1); deeper files are refused.
inline constexpr std::size_t kZyp3DMaxDepth = 256;
inline constexpr const char* kBadZyp3D = "Bad format Zyp3D!!!";
// The most nodes a container tree is built with; an imported tree larger than the container tree
// it is compared with can never equal it.
inline constexpr std::size_t kZyp3DMaxLabels = std::size_t{1} << 20;

// What a node of the comparison trees stands for.
enum class TLabelData {
  None,
  FaceCount,    // "Obj"
  Faces,        // "Face"
  Vertices,     // "Vert"
  Normals,      // "Norm"
  Colors,       // "Color"
  TexCoords,    // "TextCoord"
  Weights,      // "Weight"
  Material,     // "Material": the material name
  TextureFile,  // "Texture": the texture file name
  Transform,    // "Matrix", "Bone"
};

// One node of the two trees the comparison dialog shows. In the tree read from a model file the
// data lies in Mesh (the scratch node the record made); in the container tree Container is the
// container the node stands for (for "Texture" the image of the texture map).
struct TTreeLabel {
  std::string Text;
  TLabelData Data = TLabelData::None;
  const TMesh* Mesh = nullptr;
  TContainer* Container = nullptr;
  std::vector<TTreeLabel> Children;
};
// A tree view's top-level nodes.
using TLabelForest = std::vector<TTreeLabel>;

// ---- Writing ------------------------------------------------------------------------------------

// The name a bone's record gives it: its node's name without the last five characters.
std::string Zyp3DBoneName(const std::string& nodeName);
// "XTexture#%d.tga" with the image container's index.
std::string Zyp3DTextureName(std::int32_t imageIndex);

struct TZyp3DEncoding {
  std::vector<std::uint8_t> Bytes;
  std::vector<std::int32_t> Images;  // the image containers the file names, each once
};
// The file of a tree. Refused (ERefused) before anything is made for what the format cannot hold:
// more than 65535 faces, vertices, children or bones, a face naming a vertex the node does not
// have, a node without a two-letter kind, a transform kind above 3, a name holding a zero byte, a
// tree nested deeper than a reader takes.
TZyp3DEncoding EncodeZyp3D(const TMesh& root);

struct TZyp3DSave {
  bool Saved = false;
  std::vector<std::string> Textures;  // the TGA files written beside the model, as paths
};
// "Export Zyp3D": writes the model file (replacing an old one only when the new one is complete),
// then every texture of the tree as "XTexture#%d.tga" in its folder (a texture that cannot be
// written is reported through `ui`; the file names it all the same). A tree the format cannot
// hold, or a model file that cannot be written, is reported under "Error" and nothing is written,
// no texture either.
TZyp3DSave SaveZyp3D(const TMesh& root, const TZyp& doc, const std::string& fileName, TUiLinks& ui);

// ---- Reading ------------------------------------------------------------------------------------

struct TZyp3DModel {
  std::unique_ptr<TMesh> Root;            // null when the root record is an empty slot
  std::vector<std::string> TextureNames;  // a node's ImageIndex is its name's place here
  TLabelForest Labels;                    // the imported tree
  std::string Error;                      // kBadZyp3D when the file is refused
  std::string Reason;                     // what was wrong with a refused file
  // The reading stopped where the tree outgrew its limit: the tree ends there in a node saying so,
  // which no container tree holds.
  bool Cut = false;
  bool Ok() const { return Error.empty(); }
};
// Reads a model file into scratch nodes bound to a container list. The whole file is checked
// first, keeping no more than one node a level: every count against the bytes left before anything
// is allocated for it, every face index against the vertex count and every coordinate, normal,
// texture coordinate, transform value and weight for being a finite number; a refused file gives
// Error, Reason and no tree. Then the tree is built, as far as a container tree of `maxLabels`
// nodes could match it: past that many labels (or twice as many records) it ends in a node saying
// so and Cut is set, so that a file of a great many small records costs no more than the tree it
// is compared with.
TZyp3DModel LoadZyp3D(std::span<const std::uint8_t> file, TContainers* containers,
                      std::size_t maxLabels = kZyp3DMaxLabels);

// The number of nodes of a tree.
std::size_t CountLabels(const TLabelForest& forest);

// ---- Comparing and writing back -----------------------------------------------------------------

// The structure tree of a container from its child links (as the class-tree walk left them).
TLabelForest BuildMeshStructTree(TContainer& container);

struct TTreeComparison {
  bool Equal = false;
  // Where the first difference shows in the imported tree: child positions from its first
  // top-level node (empty: that node itself). Empty too when either tree is empty.
  std::vector<std::size_t> FirstDifference;
};
// The first top-level nodes compared: the same text (exactly) and as many children, the children
// equal pair by pair in order. Further top-level nodes are not looked at.
TTreeComparison CompareTrees(const TLabelForest& imported, const TLabelForest& containers);

// Writes the imported data into the containers of the container tree, pairwise from the first
// top-level nodes (see the write-back table of the model commands). Refused under "Error", the
// document unchanged, when the trees are not equal or a body cannot take its data. Textures are
// imported from `modelFolder` by the base name of their file name (an empty name imports nothing);
// a texture that cannot be imported keeps its image and is reported by the TGA import's message,
// and the rest is still written.
TEditResult WriteBackZyp3D(TZyp& doc, const TLabelForest& imported, const TLabelForest& containers,
                           const std::string& modelFolder, const TAskYesNo& ask, TUiLinks& ui);

}  // namespace dravik
