// Scripts of the scene graph: groups and skeleton roots, bones, skins and shapes, selectors,
// transforms and matrices, lights, cameras, collision data, info nodes and graph sets.
#include "document/Format.h"
#include "schema/CountedSkips.h"
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

namespace {

// Under QP an interior node marks, besides the node it is shown under, that node's grandparent,
// so the tree shows where the interior lies two levels up. The tree's invisible root is no node.
void InteriorGrandparentImage(TWalkState& st) { SetAncestorImage(st, 2, kImgMesh); }

// The detail levels: 4 bytes for each level the varint before counts.
void DetailLevels(TWalkState& st) { SkipCounted(st, st.LastVarInt, 4); }

// The collision mesh itself is not shown: only its sizes, 2 bytes an index and 4 a vertex.
void CollisionIndices(TWalkState& st) { ShowCountAndSkip(st, "Indices = %d", 2); }
void CollisionVertices(TWalkState& st) { ShowCountAndSkip(st, "Vertices = %d", 4); }

// An info node's references have no list node of their own: each referenced container hangs
// directly under the info node. The count still gets its handle, for delete and merge.
void InfoNodeReferences(TWalkState& st) {
  const std::int32_t count = st.Doc->ReadSetCount(st.Cursor, st.Container);
  st.Count = count;
  for (std::int32_t i = 0; i < count; ++i) WalkChildRef(st, st.ContainerNode);
}

// The entry list of a graph set: a GUID, a reference and a name per entry, each entry shown as a
// node "<name>" with the referenced container under it. Deep in the tree only the first entry is
// shown, but every entry is still linked (and rewritten in remap mode), so that delete and export
// see every container the set reaches.
void GraphSetEntries(TWalkState& st) {
  const std::int32_t count = st.Doc->ReadSetCount(st.Cursor, st.Container);
  st.Count = count;
  if (count <= 0) return;
  const bool deep = NodeLevel(st.ContainerNode) > 6;
  for (std::int32_t i = 0; i < count; ++i) {
    st.Cursor.Skip(16);
    const std::int32_t id = ReadContainerRef(st);
    std::string name;
    ReadStringRef(st, name);
    if (i > 0 && deep && !st.Remap) {
      st.Container->AddChild(id);
      continue;
    }
    TClassNode* entry = st.ContainerNode->Add(Format("<%s>", {name}));
    WalkChildId(st, id, entry);
  }
}

}  // namespace

// The scripts are laid out by hand, one step a line.
// clang-format off
void RegisterSceneGraphScripts(TScriptSet& set) {
  // XGroup, XSkeletonRoot (image 5; no caption): ->; if IsQC: [skip 1]; childs ->[] (image 0);
  // group AddNodeBounds.
  set.Add({XTypes::XGroup, XTypes::XSkeletonRoot}, NoCaption(), {
      Ref(),
      If(Ed(kQC), {
        Skip(1)}),
      List("childs", kImgPlain),
      Group(AddNodeBounds)});
  set.Add({XTypes::XBone}, NoCaption(), {
      Field("PoseMatrix", vkMatrix44),
      Field("Transform", vkMatrix44),
      Field("Affine", vkString),
      List("BoneChilds", kImgBone),
      Group(AddNodeBounds)});
  set.Add({XTypes::XSkin}, NoCaption(), {
      Ref(),
      If(Ed(kQC), {
        Skip(1)}),
      List("shape", kImgPlain),
      Group(AddNodeBounds)});
  set.Add({XTypes::XSkinShape}, NoCaption(), {
      List("Bones", kImgBone),
      Field("Flags", vkInt32),
      Ref(),
      Ref(),
      Field("SortKey", vkInt32),
      If(!Ed(kQGC), {
        Ref()}),
      If(Ed(kQUT), {
        Ref(),
        Ref()}),
      Group(AddNodeBounds)});
  set.Add({XTypes::XPsSkinShape}, NoCaption(), {
      List("Bones", kImgBone),
      Skip(9),
      Ref(),
      Ref(),
      Skip(5),
      Group(AddNodeBounds)});
  // XShape (image 15; text "XCore::"): skip 4; ->; ->; if not IsQP: [skip 5]; if IsQGC: [skip -1];
  // if IsQUT: [skip 2]; group AddNodeBounds.
  set.Add({XTypes::XShape}, TextLiteral("XCore::"), {
      Skip(4),
      Ref(),
      Ref(),
      If(!Ed(kQP), {
        Skip(5)}),
      If(Ed(kQGC), {
        Skip(-1)}),
      If(Ed(kQUT), {
        Skip(2)}),
      Group(AddNodeBounds)});
  set.Add({XTypes::XPsShape}, {
      Skip(9),
      Ref(),
      Ref(),
      Skip(5),
      Group(AddNodeBounds)});
  set.Add({XTypes::XBuildingShape}, TextLiteral("XCore::"), {
      Ref(),
      Ref(),
      Skip(9),
      Ref(),
      Skip(6),
      Group(AddNodeBounds)});
  // XInteriorNode (image 19; text "XNode::"): if IsQP: [special: the caller's grandparent gets
  // image 2]; parent image 2; Children ->[] (image 0); group AddNodeBounds.
  set.Add({XTypes::XInteriorNode}, TextLiteral("XNode::"), {
      If(Ed(kQP), {
        DRAVIK_SPECIAL_SYNTH(InteriorGrandparentImage, NoBytes)}),
      ParentImage(kImgMesh),
      List("Children", kImgPlain),
      Group(AddNodeBounds)});
  set.Add({XTypes::XBinModifier}, NoCaption(), {
      Field("OpaqueModifier", vkInt8),
      Field("TransparentModifier", vkInt8),
      Ref(),
      List("childs", kImgPlain),
      Group(AddNodeBounds)});
  set.Add({XTypes::XBinSelector}, {
      If(Ed(kQP), {
        ParentImage(kImgMesh)}),
      Field("OpaqueBin", vkInt8),
      Field("TransparentBin", vkInt8),
      Ref()});
  set.Add({XTypes::XChildSelector}, {});
  // XDetailSwitch: skip 12; varint; special: skip 4 bytes per unit of that varint; skip 8.
  set.Add({XTypes::XDetailSwitch}, {
      Skip(12),
      VarInt(),
      DRAVIK_SPECIAL_SYNTH(DetailLevels, NoBytes),
      Skip(8)});
  set.Add({XTypes::XTransform}, CaptionLiteral("XMatrix::"), {
      Field("Translate", vkVector3),
      Field("Rotate", vkAngles3),
      Field("Scale", vkVector3),
      Names(RotateOrderNames, 5),
      Field("RotateOrder", vkEnum32),
      Field("Matrix", vkMatrix43)});
  set.Add({XTypes::XJointTransform}, CaptionLiteral("XMatrix::"), {
      Field("RotOrient", vkAngles3),
      Field("Rot", vkAngles3),
      Field("Pos", vkVector3),
      Field("Joint Orient", vkAngles3),
      Field("Size", vkVector3),
      Skip(4),
      Field("Matrix", vkMatrix43)});
  set.Add({XTypes::XMatrix}, {
      Field("Matrix", vkMatrix43)});
  set.Add({XTypes::XTexturePlacement2D}, CaptionLiteral("XTextureGen::XTextureMatrix::"), {
      Field("Matrix", vkMatrix44)});
  // Three rows stored one after the other, all under one label.
  set.Add({XTypes::XPointLight}, TextLiteral("XLight::"), {
      Field("Pos", vkVector3),
      Field("Range", vkFloat),
      Field("ConstantAttenuation", vkFloat),
      Field("LinearAttenuation", vkVector2),
      Skip(2),
      Field("QuadraticAttenuation", vkVector3),
      Field("QuadraticAttenuation", vkVector3),
      Field("QuadraticAttenuation", vkVector3),
      Group(AddNodeBounds)});
  set.Add({XTypes::XOglShadowSpotLight}, {
      Ref()});
  set.Add({XTypes::XSceneCamera}, NoCaption(), {
      Field("FocalLength", vkFloat),
      Field("NearClip", vkFloat),
      Field("FarClip", vkFloat),
      Field("Aperture", vkVector2),
      Group(AddNodeBounds)});
  set.Add({XTypes::XCollisionData}, {
      ParentImage(kImgGroup),
      Ref(),
      Ref(),
      List("Geom", kImgPlain)});
  // XCollisionGeometry (no caption): Restitution, Friction, Mass vkFloat; varint shown as
  // "Indices = %d" (n), skip 2 x n; varint shown as "Vertices = %d" (m), skip 4 x m;
  // group AddNodeBounds.
  set.Add({XTypes::XCollisionGeometry}, NoCaption(), {
      Field("Restitution", vkFloat),
      Field("Friction", vkFloat),
      Field("Mass", vkFloat),
      DRAVIK_SPECIAL_SYNTH(CollisionIndices, OneEmptyCount),
      DRAVIK_SPECIAL_SYNTH(CollisionVertices, OneEmptyCount),
      Group(AddNodeBounds)});
  set.Add({XTypes::XZypInfoNode}, {
      DRAVIK_SPECIAL_SYNTH(InfoNodeReferences, OneEmptyCount)});
  set.Add({XTypes::XGraphSet}, {
      DRAVIK_SPECIAL_SYNTH(GraphSetEntries, OneEmptyCount)});
}
// clang-format on

}  // namespace dravik
