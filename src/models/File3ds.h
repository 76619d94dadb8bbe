// 3DS files: one mesh of the shown model written with at most one material and its texture beside
// it, and the first material and object of a 3DS file read back into a scratch node that the
// geometry write-back stores into the containers behind the shown model.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "exchange/TgaFile.h"
#include "models/GeometryWriteBack.h"
#include "scene/ZypMeshLib.h"

namespace dravik {

class TContainers;
class TUiLinks;
class TZyp;

inline constexpr const char* kBad3ds = "Bad format 3DS!!!";

// The material record of the writer. Colours are packed red in the low byte, then green, blue and
// alpha, each round(c x 255) held to 0..255.
struct T3dsMaterial {
  std::string Name = "mat";
  std::uint32_t NameSize = 4;  // length + 1
  std::uint32_t Ambient = 0;
  std::uint32_t Diffuse = 0;
  std::uint32_t Specular = 0;
  std::uint16_t Transparency = 0;
  std::uint32_t TextureChunk = 0;  // 0, or the map name's length + 21
  std::string MapName;
  std::uint32_t MapNameSize = 0;  // length + 1
  // The length of the material block.
  std::uint32_t Size() const { return NameSize + 71 + TextureChunk; }
};
std::uint32_t Pack3dsColor(const TFColor& c);
// The record of a node's material, with a texture map when mapName is not empty.
T3dsMaterial Make3dsMaterial(const TMaterial& material, const std::string& mapName);

// The object name: the node's name cut to 10 characters, every blank made "_".
std::string ObjectName3ds(const std::string& name);
// "#%d.tga" with the image container's index.
std::string TextureName3ds(std::int32_t imageIndex);

struct T3dsEncoding {
  std::vector<std::uint8_t> Bytes;
  std::int32_t Image = 0;  // the image the file names as its texture, 0 for none
};
// The file of one node (its children are not written). Refused (ERefused) for more than 65535
// vertices or faces and for a face naming a vertex the node does not have.
T3dsEncoding Encode3ds(const TMesh& node);

// "Export 3DS": the texture as "#%d.tga" in the file's folder (reported through `ui` when it cannot
// be written), then the 3DS file. Refusals go to `ui` under "Error" and write nothing.
bool Export3ds(const TMesh& node, const TZyp& doc, const std::string& fileName, TUiLinks& ui);

// Reads the first material and the first object that holds a mesh into a scratch node (name,
// vertices, texture coordinates cut or padded to the vertex count, faces with the 3DS face flags in
// their flag word, material colours and texture file name) and computes its vertex normals.
// Chunks are walked within their parents' bounds; only main, editor, material (its name, colours
// and texture map), object and mesh chunks are entered, all others passed over by their length.
// Refused (ERefused, kBad3ds) for a chunk length below 6 or beyond its parent, a file without an
// editor chunk or without an object with a mesh, a count beyond its chunk and a face index at or
// above the vertex count.
void Read3ds(TMesh& scratch, std::span<const std::uint8_t> file);

// Vertex normals: each vertex takes the average of the unit normals of the faces that use it;
// faces of zero area add nothing, a vertex without such faces gets (0, 0, 0), and the average is
// not made unit length again.
void ComputeVertexNormals(TMesh& node);

// "Import 3DS": reads the file and writes it back into the container of the shown root node
// (WriteBackMesh), textures looked up in the file's folder. A file that cannot be read or is
// refused is reported under "Error"; the document is then as it was.
TWriteBack Import3ds(TZyp& doc, const TMesh& shownRoot, const std::string& fileName,
                     const TAskYesNo& ask, TUiLinks& ui);

}  // namespace dravik
