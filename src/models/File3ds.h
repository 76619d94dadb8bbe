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
  // What the file leaves out of the node, and why, as the end of a sentence ("the texture #15.tga
  // of XShape [10] \"Crate\": its faces use 24 vertices, and it has 0 texture coordinates");
  // empty when the file holds all of it.
  std::string LeftOut;
};
// The file of one node (its children are not written). A textured node whose texture coordinates
// do not reach every vertex its faces use (or that has none at all) is written with its material
// but without its texture: a file naming a texture for corners without coordinates would be
// textured at random by whoever reads it. Normals, colours and the second texture's coordinates
// are not part of the file, whatever they hold. Refused (ERefused) for more than 65535 vertices or
// faces and for a face naming a vertex the node does not have.
T3dsEncoding Encode3ds(const TMesh& node);

// "Export 3DS": the 3DS file, then the texture as "#%d.tga" in its folder (reported through `ui`
// when it cannot be written). A node the format cannot hold, or a file that cannot be written, is
// reported under "Error" and writes nothing, a texture neither. What the written file leaves out
// is reported under "Warning!!!", naming the file, the node's container and what is missing.
// `texture`, when given, gets the image the file names as its texture (0 for none).
bool Export3ds(const TMesh& node, const TZyp& doc, const std::string& fileName, TUiLinks& ui,
               std::int32_t* texture = nullptr);

// Reads the first material and the first object that holds a mesh into a scratch node (name,
// vertices, texture coordinates cut or padded to the vertex count, faces with the 3DS face flags in
// their flag word, material colours and texture file name) and computes its vertex normals.
// Chunks are walked within their parents: a length past its parent (or past the end of the file)
// is cut to it; only main, editor, material (its name, colours and texture map), object and mesh
// chunks are entered, all others passed over by their length. A chunk whose length is below its
// 6-byte header refuses the file until the object is read, and afterwards only ends the walk.
// Refused (ERefused, its message saying what was wrong in the file) as well for a file without an
// editor chunk or without an object with a mesh, a count beyond its chunk, a face index at or above
// the vertex count and a coordinate that is not a finite number.
void Read3ds(TMesh& scratch, std::span<const std::uint8_t> file);

// Vertex normals: each vertex takes the average of the unit normals of the faces that use it;
// faces of zero area add nothing, a vertex without such faces gets (0, 0, 0), and the average is
// not made unit length again.
void ComputeVertexNormals(TMesh& node);

// "Import 3DS": reads the file and writes it back into a container (WriteBackMesh), textures
// looked up in the file's folder; the window passes the container of the shown root node, or the
// selected one when its model could not be shown at all. A target that takes no mesh (other than
// an XShape or an XCollisionGeometry), a file that cannot be read or is refused are reported under
// "Error" (a refused file as "Bad format 3DS!!!" with the file's name and what was wrong on a
// second line); the document is then as it was. A file without texture coordinates gives a shape
// with a set of them as many zero pairs as it has vertices.
TWriteBack Import3ds(TZyp& doc, TContainer& target, const std::string& fileName,
                     const TAskYesNo& ask, TUiLinks& ui);

// Whether a container of this type takes a mesh from a 3DS file: an XShape or an
// XCollisionGeometry.
bool Takes3dsImport(XTypes type);

}  // namespace dravik
