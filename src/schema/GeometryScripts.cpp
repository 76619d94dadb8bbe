// Scripts of geometry, vertex data and streams.
#include "schema/CountedSkips.h"
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

namespace {

void BrickIndex(TWalkState& st) { ShowVarInt(st, "BrickIndex = %d"); }

// The details of a brick are not shown one by one: 12 bytes each, after a node with their number.
void BrickDetailEntries(TWalkState& st) { ShowCountAndSkip(st, "Details[%d]", 12); }
void SkipFourPerUnit(TWalkState& st) { SkipCounted(st, st.LastVarInt, 4); }
void SkipOnePerUnit(TWalkState& st) { SkipCounted(st, st.LastVarInt, 1); }

}  // namespace

// The scripts are laid out by hand, one step a line.
// clang-format off
void RegisterGeometryScripts(TScriptSet& set) {
  set.Add({XTypes::XIndexedTriangleSet}, CaptionLiteral("XGeometry::"), {
      Ref(),
      Field("Flags", vkInt32),
      Field("PrimitiveCount", vkInt32),
      Ref(),
      Ref(),
      Ref(),
      Ref(),
      Ref(),
      Group(AddBoundBox)});
  set.Add({XTypes::XIndexedTriangleStripSet}, CaptionLiteral("XGeometry::"), {
      Array("StripLength", vkInt16),
      Ref(),
      Field("Flags", vkInt32),
      Field("PrimitiveCount", vkInt32),
      Ref(),
      Ref(),
      Ref(),
      Ref(),
      Ref(),
      Group(AddBoundBox)});
  set.Add({XTypes::XIndexedCustomTriangleSet}, CaptionLiteral("XGeometry::"), {
      Ref(),
      Field("PrimitiveCount", vkInt32),
      Ref(),
      Group(AddBoundBox)});
  set.Add({XTypes::XIndexedCustomTriangleStripSet}, CaptionLiteral("XGeometry::"), {
      Array("StripLength", vkInt16),
      Ref(),
      Field("PrimitiveCount", vkInt32),
      Ref(),
      Group(AddBoundBox)});
  set.Add({XTypes::XPsGeoSet}, {
      Field("PrimitiveCount", vkInt32),
      List("VertexData", kImgPlain),
      Ref(),
      Field("Type", vkInt32),
      Group(AddBoundBox)});
  set.Add({XTypes::XSlGeoSet}, {
      Field("Flags", vkInt32),
      Field("PrimitiveCount", vkInt32),
      List("VertexData", kImgPlain),
      Ref(),
      List("Attributes", kImgPlain),
      Array("StripLength", vkInt16),
      Field("Type", vkInt32),
      Group(AddBoundBox)});
  set.Add({XTypes::XMultiIndexSet}, {
      Ref(),
      Ref(),
      Ref(),
      Ref()});
  // The index, vertex and weight sets show only their node; their bulk data is read by the 3D
  // view from the bodies directly.
  set.Add({XTypes::XIndexSet}, CaptionLiteral("XIndexArray::"), {});
  set.Add({XTypes::XIndexSet8}, CaptionLiteral("XIndexArray::"), {});
  set.Add({XTypes::XCoord3fSet}, CaptionLiteral("XVertexDataSet::XCoordSet::"), {});
  set.Add({XTypes::XCoord3sSet_1uScale}, CaptionLiteral("XVertexDataSet::XCoordSet::"), {});
  set.Add({XTypes::XNormal3fSet}, CaptionLiteral("XVertexDataSet::XNormalSet::"), {});
  set.Add({XTypes::XNormal3sSet_1uScale}, CaptionLiteral("XVertexDataSet::XNormalSet::"), {});
  set.Add({XTypes::XColor4ubSet}, CaptionLiteral("XVertexDataSet::XColorSet::"), {});
  set.Add({XTypes::XConstColorSet}, CaptionLiteral("XVertexDataSet::XColorSet::"), {});
  set.Add({XTypes::XTexCoord2fSet}, CaptionLiteral("XVertexDataSet::XTexCoordSet::"), {});
  set.Add({XTypes::XMultiTexCoordSet}, CaptionLiteral("XVertexDataSet::XTexCoordSet::"), {
      List("TexCoordSets", kImgPlain)});
  set.Add({XTypes::XBinormal3fSet}, CaptionLiteral("XVertexDataSet::XBinormalSet::"), {});
  set.Add({XTypes::XTangent3fSet}, CaptionLiteral("XVertexDataSet::XTangentSet::"), {});
  set.Add({XTypes::XWeightSet}, CaptionLiteral("XVertexDataSet::"), {});
  set.Add({XTypes::XPaletteWeightSet}, CaptionLiteral("XVertexDataSet::XWeightSet::"), {});
  set.Add({XTypes::XPsVertexDataSet}, {
      NameString()});
  set.Add({XTypes::XDataStreamDeclarator}, {
      Field("FourCC", vkFourCC),
      Field("FVF", vkInt32),
      Field("Type", vkInt32),
      Field("Stride", vkInt16),
      Field("ComponentRotationMask", vkInt32),
      Field("ComponentTranslationMask", vkInt32),
      Field("BoundsComponentOffset", vkInt32),
      Field("PureVirtual", vkBool),
      Array("Method", vkString),
      Array("Source", vkString),
      Array("Format", vkFloat),
      Array("ComponentFourCC", vkFourCC),
      Array("ComponentOffset", vkInt8)});
  // Data is shown as the Id it holds; the stream's data container is not walked from here.
  set.Add({XTypes::XSystemStream}, {
      Field("FourCC", vkFourCC),
      Field("Stride", vkInt16),
      Field("FVF", vkInt32),
      Field("VertexCount", vkInt32),
      Array("ComponentFourCC", vkFourCC),
      Array("ComponentOffset", vkInt8),
      Field("BoundsComponentOffset", vkInt32),
      Field("ComponentRotationMask", vkInt32),
      Field("ComponentTranslationMask", vkInt32),
      Field("Data", vkRef)});
  set.Add({XTypes::XVertexStream}, {});
  set.Add({XTypes::XStreamSet}, {
      List("SystemStreams", kImgPlain),
      List("VertexStreams", kImgPlain),
      Ref()});
  set.Add({XTypes::XPositionData}, {});
  set.Add({XTypes::XBrickGeometry}, {
      Ref(),
      Ref(),
      Group(AddBoundBox)});
  set.Add({XTypes::XBrickIndexSet}, {
      DRAVIK_SPECIAL_SYNTH(BrickIndex, OneEmptyCount)});
  // XBrickDetails: TeamColour vkInt32; varint n shown as "Details[%d]" (no children); skip 12 x n;
  // varint m; skip 4 x m; varint k; skip k; bHasChanged vkBool.
  set.Add({XTypes::XBrickDetails}, {
      Field("TeamColour", vkInt32),
      DRAVIK_SPECIAL_SYNTH(BrickDetailEntries, OneEmptyCount),
      VarInt(),
      DRAVIK_SPECIAL_SYNTH(SkipFourPerUnit, NoBytes),
      VarInt(),
      DRAVIK_SPECIAL_SYNTH(SkipOnePerUnit, NoBytes),
      Field("bHasChanged", vkBool)});
}
// clang-format on

}  // namespace dravik
