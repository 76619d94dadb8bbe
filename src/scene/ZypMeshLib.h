// The scene node: what the 3D view knows of one container (geometry, transform, render state,
// bounds, bones and children), the operations that belong to the node itself, and the readers that
// fill a node from the geometry containers. Nothing here draws; the view reads these records.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/Edition.h"
#include "scene/SceneMath.h"
#include "scene/ViewCamera.h"

namespace dravik {

class TContainer;
class TContainers;

// ---- Arrays -------------------------------------------------------------------------------------
struct TFace {
  std::uint16_t a = 0, b = 0, c = 0;
  // 0 when read from a container; the strip builder sets 0xFFFF on every face it has taken.
  std::uint16_t flag = 0;
  friend bool operator==(const TFace&, const TFace&) = default;
};
inline constexpr std::uint16_t kFaceTaken = 0xFFFF;

struct TTCoord {
  float u = 0, v = 0;
  friend bool operator==(const TTCoord&, const TTCoord&) = default;
};
// Packed vertex colour: R, G, B, A in this memory order.
struct TUColor {
  std::uint8_t R = 0, G = 0, B = 0, A = 0;
  friend bool operator==(const TUColor&, const TUColor&) = default;
};
struct TFColor {
  float R = 0, G = 0, B = 0, A = 0;
  friend bool operator==(const TFColor&, const TFColor&) = default;
};

using AVer = std::vector<TVec3>;             // points and vectors
using Aval = std::vector<float>;             // one row of weights
using AAval = std::vector<Aval>;             // weights by vertex, then by bone
using IFace = std::vector<std::uint16_t>;    // an index list (strip, index set)
using AFace = std::vector<TFace>;            // triangles
using ATCoord = std::vector<TTCoord>;        // texture coordinates
using AUColor = std::vector<TUColor>;        // packed vertex colours
using AFColor = std::vector<TFColor>;        // float vertex colours
using ATexures = std::vector<std::int32_t>;  // face numbers (3DS export)

// ---- Render state -------------------------------------------------------------------------------
struct TMaterial {
  std::string Name;          // the shader container that supplied it, or a 3DS material name
  bool HasMaterial = false;  // the colours are applied when drawing
  TFColor Ambient;
  TFColor Diffuse;
  TFColor Specular;
  TFColor Emission;  // kept for the model files; not applied when drawing
};

struct TAttribute {
  TMaterial Material;
  std::int32_t Texture = 0;     // GL texture name, 0 = untextured
  std::int32_t ImageIndex = 0;  // the XImage container the texture came from
  bool Clamp = false;
  bool HasTextureMatrix = false;
  TMatrix TextureMatrix{};     // zero until a texture placement sets it
  std::int32_t DepthFunc = 1;  // stored compare function 0..7; GL function = 0x200 + value
  bool CullFace = true;
  bool DepthWrite = true;  // also the pass: opaque when true, transparent when false
  bool MultiTexture = false;
  bool AlphaTest = false;
  float AlphaRef = 0;
  bool Blend = false;
  std::int32_t Texture1 = 0;
  std::int32_t Texture2 = 0;
  std::int32_t BlendSrc = 0;  // stored blend-factor numbers 0..7
  std::int32_t BlendDst = 0;
  std::string TextureFile;  // texture of an imported 3DS material
};

// ---- Damage -------------------------------------------------------------------------------------
// A container a reading found damaged, with the message that names it and says how.
struct TDamagedContainer {
  const TContainer* Container = nullptr;
  std::string Message;
};
using TGeometryDamage = std::vector<TDamagedContainer>;

// What the drawing of a node leaves out (TMesh::LeftOut): its faces name a vertex the node does
// not have, or an array the drawing would read holds fewer entries than the faces use.
enum TLeftOut : std::uint8_t {
  kLeftOutFaces = 1,       // the node's geometry is not drawn at all
  kLeftOutNormals = 2,     // drawn unlit
  kLeftOutColors = 4,      // drawn without vertex colours
  kLeftOutTexCoords = 8,   // drawn untextured
  kLeftOutTexCoords2 = 16  // the second texture takes the first one's coordinates
};

// ---- The node -----------------------------------------------------------------------------------
// The single 3.4e38 that empties a box, not the largest single.
inline constexpr float kEmptyBoundsLimit = 3.4e38f;

class TMesh {
 public:
  // A node with the defaults and the container list it looks containers up in (may be null for a
  // node that reads nothing).
  explicit TMesh(TContainers* containers);
  // Frees the children (every non-null one, with its subtree); bones are not freed, they are
  // nodes of the same tree.
  ~TMesh();
  TMesh(const TMesh&) = delete;
  TMesh& operator=(const TMesh&) = delete;

  std::int32_t Index = 0;          // container the node was built from; its pick id
  std::int32_t ColorSetIndex = 0;  // colour set of an indexed set, for colour write-back
  std::string Name = "dummy";
  std::string Name3ds;
  std::string Kind;  // two-letter kind code, set by scene building
  AVer Vertices;
  // A skinned shape's positions while no pose has skinned it (the view's pose holds the skinned
  // ones): scene building copies Vertices.
  AVer SkinnedVertices;
  AAval Weights;
  AVer Normals;
  AFace Faces;
  AVer BrickOffsets;
  std::array<std::int32_t, 9> Scratch3ds{};  // face count and chunk sizes of the 3DS writer
  std::vector<ATexures> MaterialFaces;
  std::vector<std::string> MaterialNames;
  AUColor Colors;
  AFColor FColors;
  ATCoord TexCoords1;
  ATCoord TexCoords2;
  std::uint8_t TransformKind = 0;  // 0 none, 1 matrix, 2 position/rotation/scale, 3 joint
  TVec3 Position;
  TVec3 Rotation;     // radians, about x, y, z
  TVec3 RotOrient;    // third rotation of a joint
  TVec3 JointOrient;  // second rotation of a joint
  TVec3 Scale{1, 1, 1};
  TMatrix LocalMatrix = IdentityMatrix();
  TAttribute Attr;
  // What the drawing leaves out (TLeftOut bits), set by scene building from the arrays and faces
  // the node was built with.
  std::uint8_t LeftOut = 0;
  std::vector<std::uint8_t> RGBAScratch;
  TMatrix BoneMatrix{};  // a joint's stored matrix; a bone's world matrix is the pose's
  TMatrix BindMatrix{};
  TVec3 BoundsMin;
  TVec3 BoundsMax;
  std::vector<TMesh*> Bones;                     // weight-column order; not owned
  std::vector<std::unique_ptr<TMesh>> Children;  // owned; entries may be null
  TContainers* Containers = nullptr;

  // The first node of the subtree, depth first (a node before its children, an earlier child's
  // whole subtree before a later child), whose Name is exactly the name; null when none.
  TMesh* FindByName(std::string_view name);
  const TMesh* FindByName(std::string_view name) const;
  // The same search on Index.
  TMesh* FindByIndex(std::int32_t index);
  const TMesh* FindByIndex(std::int32_t index) const;

  void ResetBounds();
  void AddBoundsPoint(const TVec3& p);
  // Grows a box by the node's box corners BoundsMin and BoundsMax (only these two) in world
  // coordinates, for the node and its subtree; `modelview` is the matrix above the node. A node
  // whose six bound values are all 0 adds nothing, but its children still do.
  void GetWorldBounds(TVec3& boxMin, TVec3& boxMax,
                      const TMatrix& modelview = IdentityMatrix()) const;

  // Fills the node from a geometry container (XPsGeoSet, XIndexedCustomTriangleSet,
  // XIndexedCustomTriangleStripSet, XIndexedTriangleSet, XIndexedTriangleStripSet) and the
  // containers it reads (GeometrySources). A container of an unexpected type met on the way ends
  // the reading; what was read stays. A body that ends before its count gives what it holds; a
  // damaged set of normals, colours, texture coordinates or weights ends no reading. The damage
  // the reading meets is added to `damage` (when given), each message once, as the open's check
  // of the document names it (NameGeometrySetDamage). Faces are kept as stored, even where they
  // name a vertex the node does not have: scene building leaves such a node out of the drawing.
  // The edition picks the layout of palette weights.
  void ReadGeometry(const TContainer* container, const TEdition& edition,
                    TGeometryDamage* damage = nullptr);
  // Fills faces and vertices from an XCollisionGeometry container and frames the camera on them;
  // a body that ends before its counts is read and reported as above.
  void ReadCollisionGeometry(const TContainer* container, TViewCamera& camera,
                             TGeometryDamage* damage = nullptr);
  // The indices of an XIndexSet8 (bytes widened) or an XIndexSet: as many as its body holds;
  // empty for other types and for Ids naming no container.
  IFace ReadIndexList(std::int32_t index) const;

  // The container with an Id in the node's list; null for 0, for an Id outside the list and for
  // an empty slot.
  const TContainer* ContainerAt(std::int32_t index) const;
};

// The indices of an index set (see TMesh::ReadIndexList); `complete` tells whether its body held
// all its count claims.
IFace ReadIndexList(const TContainer* container, bool* complete = nullptr);

// One triangle strip covering all faces, joined by repeated indices; greedy, from the first face.
// Marks every face of the array with kFaceTaken. Degenerate faces (two equal indices) are marked
// but not chained: they draw nothing, and chaining them could go on for ever.
IFace FacesToStrip(AFace& faces);
// The triangles of a strip: every window of three, odd windows reversed, keeping those whose middle
// index differs from both ends. Flags are 0.
AFace StripToFaces(std::span<const std::uint16_t> strip);

}  // namespace dravik
