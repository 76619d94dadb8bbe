// Scripts of the scene graph: groups and skeleton roots, bones, skins and shapes, selectors,
// transforms and matrices, lights, cameras, collision data, info nodes and graph sets.
#include "document/Format.h"
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

namespace {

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
    const std::int32_t id = st.Doc->ReadContainerRef(st.Cursor, st.Container);
    std::string name;
    st.Doc->ReadStringRef(st.Cursor, st.Container, name);
    if (i > 0 && deep && !st.Doc->RemapMode) {
      st.Container->AddChild(id);
      continue;
    }
    TClassNode* entry = st.ContainerNode->Add(Format("<%s>", {name}));
    WalkChildId(st, id, entry);
  }
}

void EmptyCount(std::vector<std::uint8_t>& body, std::uint8_t) { body.push_back(0); }

}  // namespace

void RegisterSceneGraphScripts(TScriptSet& set) {
  set.Add({XTypes::XGroup, XTypes::XSkeletonRoot}, NoCaption(5), {
      Ref(),
      If(Ed(kQC), {
        Skip(1)}),
      List("childs", 0),
      Group(AddNodeBounds)});
  set.Add({XTypes::XShape}, TextLiteral(15, "XCore::"), {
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
  set.Add({XTypes::XTransform}, CaptionLiteral(17, "XMatrix::"), {
      Field("Translate", vkVector3),
      Field("Rotate", vkAngles3),
      Field("Scale", vkVector3),
      Names(RotateOrderNames, 5),
      Field("RotateOrder", vkEnum32),
      Field("Matrix", vkMatrix43)});
  set.Add({XTypes::XGraphSet}, Image(4), {
      DRAVIK_SPECIAL_SYNTH(GraphSetEntries, EmptyCount)});
}

}  // namespace dravik
