/*
 * Builds the scene tree of TMesh nodes from a container graph. The free BuildMesh clears the root,
 * runs one TMeshBuilder from a container and turns the outcome into a TMeshBuild.
 * TMeshBuilder::BuildMesh enters a container, and Dispatch switches on its type. Structural types
 * put a new node in the slot and build their links onto it or into its children, while field types
 * (transforms, materials, render state, brick data) change the node already in the slot. A build
 * path set, a depth limit and a byte budget end cycles, deep nesting and oversized scenes. The
 * outermost call fits every node's arrays to its faces once the whole tree is built.
 */
#include "scenebuild/BuildMesh.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "animation/AnimationState.h"
#include "document/ByteReader.h"
#include "document/Errors.h"
#include "document/Format.h"
#include "document/ZypLib.h"
#include "exchange/UVData.h"
#include "scene/NodeDrawData.h"
#include "schema/SchemaWalk.h"

namespace dravik {

namespace {

// The edition is read here and nowhere else in scene building.
struct TBuildEdition {
  bool QC = false;  // editions QC and QS: their layouts, "(Shadow)" shapes and "_BASE" groups
  bool QS = false;  // image bodies carry the edition block
};
TBuildEdition EditionOf(const TZyp& doc) { return {doc.IsQC(), doc.IsQS()}; }

// XSkeletonRoot is handled as a group, so it too goes through GroupRule and may be entered again
// while it is on the build path.
bool IsGroup(XTypes t) { return t == XTypes::XGroup || t == XTypes::XSkeletonRoot; }

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// A cursor on a body's first field, after its 3 header bytes.
ByteReader Fields(const TContainer& c) { return c.Reader(TContainer::Body()); }

TVec3 ReadVec3(ByteReader& r) {
  const float x = r.F32();
  const float y = r.F32();
  const float z = r.F32();
  return {x, y, z};
}

TFColor ReadColor(ByteReader& r) {
  TFColor c;
  c.R = r.F32();
  c.G = r.F32();
  c.B = r.F32();
  c.A = r.F32();
  return c;
}

TMatrix ReadMatrix44(ByteReader& r) {
  TMatrix m;
  for (float& e : m) e = r.F32();
  return m;
}

TMatrix ReadMatrix43(ByteReader& r) {
  std::array<float, 12> m43;
  for (float& e : m43) e = r.F32();
  return WidenMatrix43(m43);
}

// A link index past the list gives null, which Enter takes as nothing to build, so rules may ask
// for links a container lacks.
TContainer* LinkAt(const TContainer& c, std::size_t i) {
  return i < c.Childs.size() ? c.Childs[i] : nullptr;
}

// The first node of the tree, in FindByIndex's order, built from a container, other than `self`.
TMesh* FindOtherByIndex(TMesh* root, std::int32_t index, const TMesh* self) {
  if (!root) return nullptr;
  std::vector<TMesh*> stack{root};
  while (!stack.empty()) {
    TMesh* node = stack.back();
    stack.pop_back();
    // Skipping `self` lets a node that was just made look for an earlier node with its own Id
    // without finding itself.
    if (node != self && node->Index == index) return node;
    for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
      if (*it) stack.push_back(it->get());
  }
  return nullptr;
}

// Keeps a container on the build path for the life of one call.
class TPathEntry {
 public:
  // added_ records whether this entry did the insert, so an inner entry for a container already on
  // the path does not erase it when it ends.
  TPathEntry(std::unordered_set<const TContainer*>& path, const TContainer* c)
      : path_(path), c_(c), added_(path.insert(c).second) {}
  ~TPathEntry() {
    if (added_) path_.erase(c_);
  }
  TPathEntry(const TPathEntry&) = delete;
  TPathEntry& operator=(const TPathEntry&) = delete;

 private:
  std::unordered_set<const TContainer*>& path_;
  const TContainer* c_;
  bool added_;
};

// Texture references that lead to a texture the view shows; the others build nothing.
constexpr std::array<std::string_view, 7> kShownTextureNames = {
    "Diffuse", "Texture0", "Texture1", "Texture2", "Skygrad", "Animatedtexture", "SpriteTexture"};

// The texture map's address-mode value that selects clamping; only the low 16 bits of the field
// are compared with it.
constexpr std::uint32_t kAddressModeClamp = 3;

// ---- Field effects on the slot node -------------------------------------------------------------

void TransformEffect(TMesh& n, const TContainer& c) {
  ByteReader r = Fields(c);
  const TVec3 position = ReadVec3(r);
  const TVec3 rotation = ReadVec3(r);
  const TVec3 scale = ReadVec3(r);
  n.Position = position;
  n.Rotation = rotation;
  n.Scale = scale;
  n.LocalMatrix = MakeTransformMatrix(n.Position, n.Rotation, n.Scale);
  // Kind 2 means position, rotation and scale make up the transform; a later XMatrix overwrites
  // LocalMatrix and sets kind 1.
  n.TransformKind = 2;
}

void MatrixEffect(TMesh& n, const TContainer& c) {
  ByteReader r = Fields(c);
  // Twelve floats widened to a 4x4 matrix; Position, Rotation and Scale keep whatever they held.
  n.LocalMatrix = ReadMatrix43(r);
  n.TransformKind = 1;
}

void TexturePlacementEffect(TMesh& n, const TContainer& c) {
  ByteReader r = Fields(c);
  n.Attr.TextureMatrix = ReadMatrix44(r);
  n.Attr.HasTextureMatrix = true;
}

// The stored order is diffuse, ambient, specular, emissive; the node takes them as ambient,
// diffuse, specular, emission, and the geometry write-back stores them back in the same order.
void MaterialEffect(TMesh& n, const TContainer& c) {
  ByteReader r = Fields(c);
  const TFColor first = ReadColor(r);
  const TFColor second = ReadColor(r);
  const TFColor third = ReadColor(r);
  const TFColor fourth = ReadColor(r);
  TMaterial& m = n.Attr.Material;
  m.HasMaterial = true;
  m.Ambient = first;
  m.Diffuse = second;
  m.Specular = third;
  m.Emission = fourth;
}

void AlphaTestEffect(TMesh& n, const TContainer& c) {
  ByteReader r = Fields(c);
  const bool enable = r.U8() != 0;
  r.Skip(4);  // CompareFunction: the test is always greater-or-equal
  const float ref = r.F32();
  n.Attr.AlphaTest = enable;
  // A stored reference of exactly 0 becomes 1, so 0.0 gives AlphaRef 1.0; every other value is
  // kept.
  n.Attr.AlphaRef = ref == 0.0f ? 1.0f : ref;
}

void BlendModeEffect(TMesh& n, const TContainer& c) {
  ByteReader r = Fields(c);
  const std::int32_t src = r.I32();
  const std::int32_t dst = r.I32();
  n.Attr.Blend = true;
  // Blending moves the node to the transparent pass; a later XZBufferWriteEnable on the same node
  // can set depth writes back on.
  n.Attr.DepthWrite = false;
  n.Attr.BlendSrc = src;
  n.Attr.BlendDst = dst;
}

void CullFaceEffect(TMesh& n, const TContainer& c) {
  ByteReader r = Fields(c);
  // Only the lowest byte of the 32-bit field counts: 0x100 reads as no culling and 0x01 as
  // culling.
  n.Attr.CullFace = (r.U32() & 0xFF) != 0;
}

void DepthTestEffect(TMesh& n, const TContainer& c) {
  ByteReader r = Fields(c);
  n.Attr.DepthFunc = r.I32();
}

void ZWriteEffect(TMesh& n, const TContainer& c) {
  ByteReader r = Fields(c);
  n.Attr.DepthWrite = r.U8() != 0;
}

void JointEffect(TMesh& n, const TContainer& c) {
  ByteReader r = Fields(c);
  const TVec3 rotOrient = ReadVec3(r);
  const TVec3 rot = ReadVec3(r);
  const TVec3 pos = ReadVec3(r);
  const TVec3 jointOrient = ReadVec3(r);
  const TVec3 size = ReadVec3(r);
  // Four bytes between the five vectors and the stored matrix are passed over.
  r.Skip(4);
  const TMatrix matrix = ReadMatrix43(r);
  n.Kind = "BG";
  n.Position = pos;
  n.Rotation = rot;
  n.JointOrient = jointOrient;
  n.RotOrient = rotOrient;
  n.Scale = size;
  n.TransformKind = 3;
  n.BoneMatrix = matrix;
  n.LocalMatrix = MakeJointMatrix(n.Position, n.Rotation, n.JointOrient, n.RotOrient, n.Scale);
  // The joint's box runs from -pos/2 to +pos/2; pos (2, 0, 4) gives (-1, 0, -2) to (1, 0, 2), so
  // an offset joint adds to the world bounds.
  n.BoundsMin = ScaleVec(pos, -0.5f);
  n.BoundsMax = ScaleVec(pos, 0.5f);
}

void BrickDetailsEffect(TMesh& n, const TContainer& c) {
  ByteReader r = Fields(c);
  r.Skip(4);  // TeamColour
  const std::uint64_t count = ReadVarIntCount(r);
  // The body must hold 12 bytes per offset before the vector is sized from the count.
  r.Need(count * 12);
  AVer offsets(static_cast<std::size_t>(count));
  for (TVec3& p : offsets) p = ReadVec3(r);
  n.BrickOffsets = std::move(offsets);
}

// Moves each vertex by the brick offset its index names; vertices and offsets the set names but
// the node does not have are passed over.
void BrickIndexEffect(TMesh& n, const TContainer& c) {
  // Without vertices or offsets the set has nothing to move, and the node's bounds stay as they
  // were.
  if (n.Vertices.empty() || n.BrickOffsets.empty()) return;
  ByteReader r = Fields(c);
  const std::uint64_t count = ReadVarIntCount(r);
  r.Need(count);  // a byte each at least
  // Bounds are rebuilt from the moved vertices only; vertices the set does not reach do not count
  // toward them.
  n.ResetBounds();
  for (std::uint64_t i = 0; i < count; ++i) {
    // Every entry is read, even one that is then skipped, so the cursor stays in step with the
    // list.
    const auto j = static_cast<std::uint32_t>(ReadVarInt(r));
    if (i >= n.Vertices.size() || j >= n.BrickOffsets.size()) continue;
    TVec3& v = n.Vertices[static_cast<std::size_t>(i)];
    v = AddVec(v, n.BrickOffsets[j]);
    n.AddBoundsPoint(v);
  }
}

// The bytes of the arrays of a node that reading its containers fills.
std::size_t NodeDataBytes(const TMesh& n) {
  // Counts element bytes only; vector capacity is not counted, and NewNode charges the node object
  // itself.
  std::size_t bytes =
      (n.Vertices.size() + n.SkinnedVertices.size() + n.Normals.size() + n.BrickOffsets.size()) *
          sizeof(TVec3) +
      n.Faces.size() * sizeof(TFace) + n.Colors.size() * sizeof(TUColor) +
      n.FColors.size() * sizeof(TFColor) +
      (n.TexCoords1.size() + n.TexCoords2.size()) * sizeof(TTCoord);
  // Each weight row also counts its own vector object.
  for (const auto& row : n.Weights) bytes += sizeof(row) + row.size() * sizeof(row[0]);
  return bytes;
}

std::size_t UploadBytes(const TTextureUpload& upload) {
  std::size_t bytes = 0;
  for (const TTextureLevel& level : upload.Levels) bytes += level.Bytes.size();
  return bytes;
}

// "<shape> is not shown: its faces use 31 vertices, but it has 24", or "<shape> is drawn without
// its normals and texture coordinates: its faces use 24 vertices, and it has 20 normals and 0
// texture coordinates".
std::string LeftOutMessage(const TMesh& node, const TArrayFit& fit) {
  const TContainer* c = node.ContainerAt(node.Index);
  const std::string name = c ? ContainerCaption(*c) : Format("\"%s\"", {node.Name});
  // When the faces name a missing vertex the whole node is left out, so no list of arrays follows.
  if (fit.LeftOut & kLeftOutFaces)
    return Format("%s is not shown: its faces use %d vertices, but it has %d",
                  {name, fit.Used, node.Vertices.size()});
  std::string what, held;
  for (std::size_t i = 0; i < fit.Short.size(); ++i) {
    // None before the first item, " and " before the last, ", " otherwise: three short arrays read
    // "a, b and c".
    const char* joint = i == 0 ? "" : i + 1 == fit.Short.size() ? " and " : ", ";
    what += joint;
    what += fit.Short[i].What;
    held += joint;
    held += Format("%d %s", {fit.Short[i].Count, fit.Short[i].What});
  }
  return Format("%s is drawn without its %s: its faces use %d vertices, and it has %s",
                {name, what, fit.Used, held});
}

}  // namespace

std::size_t SceneByteBudget(const TZyp& doc) {
  // The larger of the fixed floor and a multiple of the file size, so a large file gets a
  // proportionally larger budget.
  return std::max(kSceneByteBudget, kSceneBytesPerFileByte * doc.FileBuffer.size());
}

TMeshBuilder::TMeshBuilder(TZyp& doc, TSceneRoot& root, IMeshHost& host, TTextureUploads& textures,
                           TAnimationState* animation, std::size_t byteBudget)
    : doc_(doc), root_(root), host_(host), textures_(textures), animation_(animation),
      byteBudget_(byteBudget), indexed_(root.Mesh() == nullptr) {
  const TBuildEdition edition = EditionOf(doc);
  editionQC_ = edition.QC;
}

void TMeshBuilder::SpendNodeData(const TMesh& node, std::size_t before) {
  const std::size_t after = NodeDataBytes(node);
  // Only growth is charged; arrays that shrink give nothing back.
  if (after > before) bytesSpent_ += after - before;
}

TMesh& TMeshBuilder::NewNode(Slot& slot, const TContainer& c, const char* kind) {
  // The node object is charged up front, so a build of many empty nodes still reaches the budget.
  bytesSpent_ += sizeof(TMesh);
  TMesh* const replaced = slot.get();
  // The old slot node is kept before Put replaces it, and the index is given both the old node and
  // the new one.
  TMesh* node = root_.Put(slot, root_.NewNode(c.Id));
  node->Index = c.Id;
  node->Kind = kind;
  if (indexed_) built_.Made(*node, replaced, slotInTree_);
  return *node;
}

TMesh* TMeshBuilder::FindBuilt(std::int32_t index, const TMesh* except) {
  // With the index, lookups go by Id in the tree's order; without it, the whole tree under the
  // root is searched.
  if (indexed_) return built_.First(index, except);
  return FindOtherByIndex(root_.Mesh(), index, except);
}

void TMeshBuilder::BuildLink(const TContainer& c, std::size_t link, Slot& slot) {
  BuildMesh(LinkAt(c, link), slot);
}

void TMeshBuilder::BuildLinks(const TContainer& c, Slot& slot) {
  for (std::size_t i = 0; i < c.Childs.size(); ++i) BuildLink(c, i, slot);
}

void TMeshBuilder::BuildChild(TMesh& node, const TContainer& c, std::size_t link, std::size_t i) {
  const bool outer = slotInTree_;
  // Tells the index whether the child slot hangs in the indexed tree; it is saved and restored so
  // each nesting level sees its own value.
  slotInTree_ = !indexed_ || built_.InTree(node);
  BuildLink(c, link, node.Children[i]);
  slotInTree_ = outer;
}

void TMeshBuilder::BuildChildren(TMesh& node, const TContainer& c, std::size_t firstLink,
                                 std::size_t count) {
  // Sizing first gives each child a fixed slot, and a link that builds nothing leaves its slot
  // null.
  node.Children.resize(count);
  for (std::size_t i = 0; i < count; ++i) BuildChild(node, c, firstLink + i, i);
}

void TMeshBuilder::BuildMesh(TContainer* container, Slot& slot) {
  // Only the outermost call fits arrays; nested calls, made while the path is not empty, go
  // straight to Enter.
  if (!path_.empty()) {
    Enter(container, slot);
    return;
  }
  // A build that ends with a reader's error leaves what it built to be drawn as well.
  try {
    Enter(container, slot);
  } catch (...) {
    FitArraysToFaces(slot);
    throw;
  }
  FitArraysToFaces(slot);
}

void TMeshBuilder::Enter(TContainer* container, Slot& slot) {
  if (!container) return;
  // Nodes built into any other slot than the root's are not made in the tree's order.
  if (path_.empty() && &slot != &root_.Slot()) indexed_ = false;
  const bool onPath = path_.contains(container);
  // A container already on the path is a cycle and ends here, except a group, which GroupRule
  // turns into a named leaf.
  if (onPath && !IsGroup(container->Type)) return;
  // At kMaxBuildDepth containers deep nothing more is entered, and the flag becomes the build's
  // error message.
  if (path_.size() >= kMaxBuildDepth) {
    tooDeep_ = true;
    return;
  }
  // The budget is checked on entry, so the container that crosses it finishes and every container
  // entered after it is skipped.
  if (bytesSpent_ >= byteBudget_) {
    tooLarge_ = true;
    return;
  }
  // Keeps this container on the path until Dispatch returns or throws.
  TPathEntry entry(path_, container);
  Dispatch(*container, slot, onPath);
}

void TMeshBuilder::Dispatch(TContainer& c, Slot& slot, bool onPath) {
  TMesh* const held = slot.get();  // the slot node, for the handlers that change it
  const std::size_t links = c.Childs.size();
  switch (c.Type) {
    case XTypes::BrickBuildingCtr: BrickBuildingRule(c, slot); break;
    case XTypes::XBinModifier: {
      TMesh& node = NewNode(slot, c, "BM");
      BuildLink(c, 0, slot);
      // Link 0 builds onto the modifier node itself; each further link becomes one child.
      BuildChildren(node, c, 1, links > 0 ? links - 1 : 0);
      node.Name = c.Name;
      break;
    }
    case XTypes::XBinSelector: {
      NewNode(slot, c, "BN");
      BuildLink(c, 0, slot);
      if (TMesh* n = slot.get()) {
        n->TransformKind = 1;
        n->LocalMatrix[5] = 0.5f;  // element (1, 1): the second local axis at half length
      }
      break;
    }
    case XTypes::XBone: {
      ByteReader r = Fields(c);
      // The bind pose is read before NewNode, so a body too short for it throws before a node
      // takes the slot.
      const TMatrix pose = ReadMatrix44(r);
      TMesh& node = NewNode(slot, c, "BO");
      node.BindMatrix = pose;
      BuildChildren(node, c, 0, links);
      node.Name = c.Name;
      break;
    }
    case XTypes::XBuildingShape: {
      TMesh& node = NewNode(slot, c, "BH");
      // All three links build onto this node rather than into children.
      for (std::size_t i = 0; i < 3; ++i) BuildLink(c, i, slot);
      node.Name = c.Name;
      break;
    }
    case XTypes::XChildSelector:
      if (held) held->Kind = "CS";
      break;
    case XTypes::XCollisionData: {
      TMesh& node = NewNode(slot, c, "CD");
      node.Children.resize(links);
      // Link 0 is not built: child slot 0 stays null, and links 1 onward fill the child at the
      // same index.
      for (std::size_t i = 1; i < links; ++i) BuildChild(node, c, i, i);
      node.Name = c.Name;
      break;
    }
    case XTypes::XCollisionGeometry: {
      TMesh* node = held;
      // Collision geometry fills the slot node when a parent made one, retagging it; otherwise it
      // makes its own node.
      if (!node) {
        node = &NewNode(slot, c, "CG");
      } else {
        node->Index = c.Id;
        node->Kind = "CG";
        // The index is told the node's Id changed, so Id lookups find it under the new Id.
        if (indexed_) built_.Reindexed(*node);
      }
      const std::size_t before = NodeDataBytes(*node);
      TGeometryDamage damage;
      node->ReadCollisionGeometry(&c, host_.Camera(), &damage);
      ReportDamage(damage);
      SpendNodeData(*node, before);
      node->Name = c.Name;
      break;
    }
    case XTypes::XGroup:
    case XTypes::XSkeletonRoot: GroupRule(c, slot, onPath); break;
    case XTypes::XIndexedCustomTriangleSet:
    case XTypes::XIndexedCustomTriangleStripSet:
    case XTypes::XIndexedTriangleSet:
    case XTypes::XIndexedTriangleStripSet:
    case XTypes::XPsGeoSet: {
      TMesh* node = held;
      if (!node) {
        node = &NewNode(slot, c, "OB");
        // A set with no node above gets a made-up name, so Id 42 gives "ZypMesh#42"; a set filling
        // a shape keeps the shape's name.
        node->Name = Format("ZypMesh#%d", {c.Id});
      }
      const std::size_t before = NodeDataBytes(*node);
      TGeometryDamage damage;
      node->ReadGeometry(&c, doc_.GetEdition(), &damage);
      ReportDamage(damage);
      // Kind "SS" is set by SkinShapeRule before it builds this link, so only skin shapes take the
      // copy.
      if (node->Kind == "SS") node->SkinnedVertices = node->Vertices;
      SpendNodeData(*node, before);
      break;
    }
    case XTypes::XInteriorNode: {
      TMesh& node = NewNode(slot, c, "IN");
      BuildChildren(node, c, 0, links);
      node.Name = c.Name;
      // Records that the container selected in the host produced a mesh in the scene.
      if (host_.SelectedContainer() == &c) flags_.MeshShown = true;
      break;
    }
    case XTypes::XShape:
    case XTypes::XPsShape: {
      // In QC editions a shadow shape makes no node, and the slot keeps what it held.
      if (editionQC_ && Contains(c.Name, "(Shadow)")) break;
      TMesh& node = NewNode(slot, c, "SH");
      BuildLink(c, 0, slot);
      BuildLink(c, 1, slot);
      node.Name = c.Name;
      break;
    }
    case XTypes::XSkinShape:
    case XTypes::XPsSkinShape: SkinShapeRule(c, slot); break;
    case XTypes::XSkin: {
      TMesh& node = NewNode(slot, c, "SK");
      BuildChildren(node, c, 0, links);
      node.Name = c.Name;
      break;
    }
    // Field containers only change the node already in the slot; with an empty slot they are
    // ignored.
    case XTypes::XJointTransform:
      if (held) JointEffect(*held, c);
      break;
    case XTypes::XTransform:
      if (held) TransformEffect(*held, c);
      break;
    case XTypes::XMatrix:
      if (held) MatrixEffect(*held, c);
      break;
    case XTypes::XTexturePlacement2D:
      if (held) TexturePlacementEffect(*held, c);
      break;
    case XTypes::XMaterial:
      if (held) MaterialEffect(*held, c);
      break;
    case XTypes::XAlphaTest:
      if (held) AlphaTestEffect(*held, c);
      break;
    case XTypes::XBlendModeGL:
      if (held) BlendModeEffect(*held, c);
      break;
    case XTypes::XCullFace:
      if (held) CullFaceEffect(*held, c);
      break;
    case XTypes::XDepthTest:
      if (held) DepthTestEffect(*held, c);
      break;
    case XTypes::XZBufferWriteEnable:
      if (held) ZWriteEffect(*held, c);
      break;
    case XTypes::XOglTextureMap: TextureMapRule(c, slot); break;
    case XTypes::XMultiTexShader: MultiTextureRule(c, slot); break;
    case XTypes::XCustomShader:
    case XTypes::XSimpleShader:
      BuildLinks(c, slot);
      // A shader names the material only if something built under it set one, such as a material
      // or a texture map.
      if (TMesh* n = slot.get(); n && n->Attr.Material.HasMaterial) n->Attr.Material.Name = c.Name;
      break;
    case XTypes::XDataBank:
    case XTypes::XPfxEmitterGeom:
    case XTypes::XPsShaderInstance: BuildLinks(c, slot); break;
    case XTypes::XEnvironmentMapShader:
      for (std::size_t i = 0; i < 3; ++i) BuildLink(c, i, slot);
      break;
    case XTypes::XBrickGeometry:
      BuildLink(c, 0, slot);
      BuildLink(c, 1, slot);
      break;
    case XTypes::XBitmapDescriptor:
    case XTypes::XContainerResourceDetails:
    case XTypes::XMeshDescriptor:
    case XTypes::XSpriteSetDescriptor: BuildLink(c, 0, slot); break;
    case XTypes::XPsProxyTexture:
    case XTypes::XPsTextureReference: TextureReferenceRule(c, slot); break;
    case XTypes::XBrickDetails:
      if (held) {
        const std::size_t before = NodeDataBytes(*held);
        BrickDetailsEffect(*held, c);
        SpendNodeData(*held, before);
      }
      break;
    case XTypes::XBrickIndexSet:
      if (held) BrickIndexEffect(*held, c);
      break;
    case XTypes::XGraphSet:
      // The graph set's first link is built before its clip library is looked at.
      if (links >= 1) BuildLink(c, 0, slot);
      ClipLibraryRule(c);
      break;
    case XTypes::XImage: ImageRule(c); break;
    case XTypes::XPsTexFont:
    case XTypes::XTexFont: TextureFontRule(c, slot); break;
    default: break;
  }
}

void TMeshBuilder::ReportDamage(const TGeometryDamage& damage) {
  for (const TDamagedContainer& d : damage)
    if (reported_.insert(d.Message).second) host_.ReportDamage(d.Message);
}

// The drawing reads a node's arrays only once the node is complete: a shape's shader may come
// after its geometry, and a later reference built onto the same slot may texture it. So the tree
// is fitted as a whole when the build is done.
void TMeshBuilder::FitArraysToFaces(Slot& top) {
  std::vector<TMesh*> nodes{top.get()};
  while (!nodes.empty()) {
    TMesh* node = nodes.back();
    nodes.pop_back();
    // Null entries come from empty child slots or an empty top slot.
    if (!node) continue;
    const TArrayFit fit = dravik::FitArraysToFaces(*node);
    node->LeftOut = fit.LeftOut;
    // Every node that leaves something out is reported, with a message built from its fit.
    if (fit.LeftOut != 0) host_.ReportLeftOut(LeftOutMessage(*node, fit));
    for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
      nodes.push_back(it->get());
  }
}

// A group met again, anywhere in the tree built so far or on its own build path, is a leaf named
// like the first; the first appearance builds fully.
void TMeshBuilder::GroupRule(TContainer& c, Slot& slot, bool onPath) {
  TMesh& node = NewNode(slot, c, "GR");
  // The node is made before the search, and passing it as the exception keeps the search from
  // finding the group's own new node.
  const TMesh* earlier = FindBuilt(c.Id, &node);
  if (earlier || onPath) {
    // An ancestor on the build path has no name yet: the leaf takes the one it will get.
    node.Name = earlier && !onPath ? earlier->Name : c.Name;
    return;
  }
  TContainer* transform = LinkAt(c, 0);
  if (transform) BuildMesh(transform, slot);
  else node.Kind = "GS";

  const std::size_t links = c.Childs.size();
  std::size_t count = links > 0 ? links - 1 : 0;
  // Of a level-of-detail switch only the first level is shown.
  if (transform && transform->Type == XTypes::XDetailSwitch && links > 2) count = 1;
  node.Children.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    BuildChild(node, c, i + 1, i);
    const TMesh* child = node.Children[i].get();
    if (!child) continue;
    if (i == 0) {
      if (child->Kind == "GS") node.Kind = "GO";
      // In QC editions a first child named with "_BASE" ends the loop, leaving the later child
      // slots null.
      if (editionQC_ && Contains(child->Name, "_BASE")) break;
    } else if (child->Kind == "BM" && node.Children[i - 1]) {
      // A modifier child turns off depth writes on the sibling before it: with children A then BM,
      // A moves to the transparent pass.
      node.Children[i - 1]->Attr.DepthWrite = false;
    }
  }
  node.Name = c.Name;
}

void TMeshBuilder::SkinShapeRule(TContainer& c, Slot& slot) {
  if (editionQC_ && Contains(c.Name, "(Shadow)")) return;
  ByteReader r = Fields(c);
  const std::uint64_t stored = ReadVarIntCount(r);
  // The bone count is capped by the link count, so a stored count larger than the list never reads
  // past it.
  const auto bones = static_cast<std::size_t>(std::min<std::uint64_t>(stored, c.Childs.size()));
  TMesh& node = NewNode(slot, c, "SS");
  node.Bones.resize(bones);
  for (std::size_t i = 0; i < bones; ++i) {
    const TContainer* bone = LinkAt(c, i);
    // A bone is found only if a node was built from it earlier in this build; otherwise its entry
    // stays null.
    node.Bones[i] = bone ? FindBuilt(bone->Id, nullptr) : nullptr;
  }
  // The geometry set, which fills this node, and the shader.
  BuildLink(c, bones, slot);
  BuildLink(c, bones + 1, slot);
  node.Name = c.Name;
}

void TMeshBuilder::TextureMapRule(TContainer& c, Slot& slot) {
  TContainer* image = LinkAt(c, 0);
  BuildMesh(image, slot);
  if (TMesh* node = slot.get()) {
    ByteReader r = Fields(c);
    r.Skip(4 + 16);              // Blend, BlendColor
    ReadVarInt(r);               // the image
    r.Skip(4 + 1);               // MaxAnisotropy, Enable
    if (!editionQC_) r.Skip(1);  // TexCoordIndex
    // Only the low 16 bits of the address-mode word are compared with the clamp value.
    const bool clamp = (r.U32() & 0xFFFF) == kAddressModeClamp;

    node->Attr.Material.HasMaterial = true;
    if (image) {
      TTextureLoad load = LoadTexture(*image, doc_.GetEdition());
      // Outside QC editions the image decides the pass: an image without alpha keeps depth writes
      // on.
      if (!editionQC_ && load.NoAlpha) node->Attr.DepthWrite = *load.NoAlpha;
      if (load.Upload) {
        // Texture pixels are charged to the byte budget, and the upload is keyed by the map's Id,
        // which the node keeps as its Texture.
        bytesSpent_ += UploadBytes(*load.Upload);
        load.Upload->Name = c.Id;
        load.Upload->Clamp = clamp;
        textures_.Queue(std::move(*load.Upload));
      }
    }
    node->Attr.ImageIndex = image ? image->Id : 0;
    node->Attr.Texture = c.Id;
    node->Attr.Clamp = clamp;
  }
  // A second link, if present, is built after the texture state is set.
  if (c.Childs.size() > 1) BuildLink(c, 1, slot);
}

void TMeshBuilder::TextureReferenceRule(TContainer& c, Slot& slot) {
  // A reference with any other name builds nothing and leaves the node as it is.
  if (std::find(kShownTextureNames.begin(), kShownTextureNames.end(), c.Name) ==
      kShownTextureNames.end())
    return;
  if (TMesh* n = slot.get()) {
    // Depth writes are turned on again even when an earlier texture keeps the image.
    n->Attr.DepthWrite = true;
    if (n->Attr.ImageIndex != 0) return;  // the first texture reached wins
  }
  BuildLink(c, 0, slot);
}

// The attribute list, then the two textures. With fewer links than that, the texture names are
// taken only after the references that are there.
void TMeshBuilder::MultiTextureRule(TContainer& c, Slot& slot) {
  if (TMesh* n = slot.get()) n->Attr.MultiTexture = true;
  ByteReader r = Fields(c);
  const std::size_t links = c.Childs.size();
  const std::size_t attributes =
      static_cast<std::size_t>(std::min<std::uint64_t>(ReadVarIntCount(r), links));
  for (std::size_t i = 0; i < attributes; ++i) BuildLink(c, i, slot);
  if (attributes < links) {
    BuildLink(c, attributes, slot);
    // Each texture link sets Attr.Texture, so it is copied out at once, before the second link
    // overwrites it.
    if (TMesh* n = slot.get()) n->Attr.Texture1 = n->Attr.Texture;
  }
  if (attributes + 1 < links) {
    BuildLink(c, attributes + 1, slot);
    if (TMesh* n = slot.get()) n->Attr.Texture2 = n->Attr.Texture;
  }
  if (TMesh* n = slot.get(); n && n->Attr.Material.HasMaterial) n->Attr.Material.Name = c.Name;
}

// One child per brick shape; the shapes' links follow the brick linkage and collision lists.
void TMeshBuilder::BrickBuildingRule(TContainer& c, Slot& slot) {
  ByteReader r = Fields(c);
  const std::uint64_t linkage = ReadVarIntCount(r);
  SkipVarInts(r, linkage);
  r.Skip(16);  // BoundingSphere
  const std::uint64_t collision = ReadVarIntCount(r);
  SkipVarInts(r, collision);
  const std::uint64_t shapes = ReadVarIntCount(r);

  TMesh& node = NewNode(slot, c, "BC");
  // Shape links follow the linkage and collision entries: 2 linkage and 3 collision entries put
  // the first shape at link 5.
  const std::uint64_t first = linkage + collision;
  const std::uint64_t links = c.Childs.size();
  // The stored shape count, capped by the links that are left; 0 when those lists already use
  // every link.
  const std::uint64_t count = first < links ? std::min(shapes, links - first) : 0;
  BuildChildren(node, c, static_cast<std::size_t>(first), static_cast<std::size_t>(count));
}

void TMeshBuilder::ClipLibraryRule(TContainer& c) {
  // Needs an animation state, a second link and a host that asks for the clip box to be refilled.
  if (!animation_ || c.Childs.size() <= 1 || !host_.RefillClipBox()) return;
  TContainer* library = LinkAt(c, 1);
  if (!library || library->Type != XTypes::XAnimClipLibrary || !host_.HasClipBox()) return;
  // A library that cannot be read leaves none behind, and an empty clip box.
  animation_->Clips.Clear();
  host_.SetClipNames({});
  const std::int32_t clips = animation_->LoadLibrary(doc_, *library);
  // Animation counts as present only when the library gave at least one clip.
  flags_.AnimPresent = clips > 0;
  host_.SetClipNames(animation_->Clips.Names);
}

void TMeshBuilder::ImageRule(TContainer& c) {
  // Images are shown only when the host has a class tree.
  if (!host_.HasClassTree()) return;
  if (host_.SelectedContainer() == &c) flags_.ImageShown = true;
  host_.SetCurrentImage(c);
  host_.ShowImage(c);
}

void TMeshBuilder::TextureFontRule(TContainer& c, Slot& slot) {
  ByteReader r = Fields(c);
  const std::uint64_t origins = ReadVarIntCount(r);
  r.Need(origins * 8);
  TUVData rects;
  // The size pairs go into Sizes only as far as SetCount sized it; further stored pairs are read
  // and dropped.
  rects.SetCount(static_cast<std::int32_t>(origins));
  for (TUVPoint& p : rects.Origins) {
    p.U = r.F32();
    p.V = r.F32();
  }
  const std::uint64_t sizes = ReadVarIntCount(r);
  r.Need(sizes * 8);
  for (std::uint64_t i = 0; i < sizes; ++i) {
    const float u = r.F32();
    const float v = r.F32();
    if (i < rects.Sizes.size()) rects.Sizes[static_cast<std::size_t>(i)] = {u, v};
  }
  host_.SetUVRects(rects);
  BuildLinks(c, slot);
  if (host_.ShowUVTicked()) host_.DrawUVRects();
}

TMeshBuild BuildMesh(TZyp& doc, TSceneRoot& root, IMeshHost& host, TTextureUploads& textures,
                     TContainer& container, TAnimationState* animation,
                     std::optional<std::size_t> byteBudget) {
  // Clearing first leaves the root empty, so the builder starts with the build index on.
  root.Clear();
  const std::size_t budget = byteBudget.value_or(SceneByteBudget(doc));
  TMeshBuilder builder(doc, root, host, textures, animation, budget);
  TMeshBuild out;
  // Any exception a reader throws becomes the result's error; whatever was built is still kept for
  // drawing.
  try {
    builder.BuildMesh(&container, root.Slot());
  } catch (const std::exception& e) {
    out.ErrorClass = ErrorClassName(e);
    out.Error = e.what();
    out.Failed = true;
  }
  root.ReleaseSpareArrays();
  // A thrown error comes first, then the depth limit, then the budget, and only one message is
  // kept.
  if (out.Error.empty() && builder.TooDeep()) {
    out.ErrorClass = "ERangeError";
    out.Error = Format(
        "The references are nested more than %d deep; deeper containers are not "
        "shown",
        {kMaxBuildDepth});
  }
  if (out.Error.empty() && builder.TooLarge()) {
    out.ErrorClass = "ERangeError";
    out.Error = Format("The scene takes more than %d MiB; the containers after that are not shown",
                       {budget >> 20});
  }
  const TMeshBuildFlags& flags = builder.Flags();
  out.ImageShown = flags.ImageShown;
  out.MeshShown = flags.MeshShown;
  out.AnimPresent = flags.AnimPresent;
  // Scene facts and world bounds are filled only when the build left a root node.
  if (const TMesh* mesh = root.Mesh()) {
    out.HasScene = true;
    out.SceneChildren = static_cast<int>(mesh->Children.size());
    mesh->GetWorldBounds(out.BoundsMin, out.BoundsMax);
  }
  return out;
}

}  // namespace dravik
