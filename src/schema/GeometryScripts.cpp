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
  set.Add({XTypes::XIndexedTriangleSet}, CaptionLiteral(12, "XGeometry::"), {
      Ref(),
      Field("Flags", vkInt32),
      Field("PrimitiveCount", vkInt32),
      Ref(),
      Ref(),
      Ref(),
      Ref(),
      Ref(),
      Group(AddBoundBox)});
  set.Add({XTypes::XIndexedTriangleStripSet}, CaptionLiteral(12, "XGeometry::"), {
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
  set.Add({XTypes::XIndexedCustomTriangleSet}, CaptionLiteral(12, "XGeometry::"), {
      Ref(),
      Field("PrimitiveCount", vkInt32),
      Ref(),
      Group(AddBoundBox)});
  set.Add({XTypes::XIndexedCustomTriangleStripSet}, CaptionLiteral(12, "XGeometry::"), {
      Array("StripLength", vkInt16),
      Ref(),
      Field("PrimitiveCount", vkInt32),
      Ref(),
      Group(AddBoundBox)});
  set.Add({XTypes::XPsGeoSet}, Image(12), {
      Field("PrimitiveCount", vkInt32),
      List("VertexData", 0),
      Ref(),
      Field("Type", vkInt32),
      Group(AddBoundBox)});
  set.Add({XTypes::XSlGeoSet}, Image(12), {
      Field("Flags", vkInt32),
      Field("PrimitiveCount", vkInt32),
      List("VertexData", 0),
      Ref(),
      List("Attributes", 0),
      Array("StripLength", vkInt16),
      Field("Type", vkInt32),
      Group(AddBoundBox)});
  set.Add({XTypes::XMultiIndexSet}, Image(0), {
      Ref(),
      Ref(),
      Ref(),
      Ref()});
  // The index, vertex and weight sets show only their node; their bulk data is read by the 3D
  // view from the bodies directly.
  set.Add({XTypes::XIndexSet}, CaptionLiteral(0, "XIndexArray::"), {});
  set.Add({XTypes::XIndexSet8}, CaptionLiteral(0, "XIndexArray::"), {});
  set.Add({XTypes::XCoord3fSet}, CaptionLiteral(0, "XVertexDataSet::XCoordSet::"), {});
  set.Add({XTypes::XCoord3sSet_1uScale}, CaptionLiteral(0, "XVertexDataSet::XCoordSet::"), {});
  set.Add({XTypes::XNormal3fSet}, CaptionLiteral(0, "XVertexDataSet::XNormalSet::"), {});
  set.Add({XTypes::XNormal3sSet_1uScale}, CaptionLiteral(0, "XVertexDataSet::XNormalSet::"), {});
  set.Add({XTypes::XColor4ubSet}, CaptionLiteral(0, "XVertexDataSet::XColorSet::"), {});
  set.Add({XTypes::XConstColorSet}, CaptionLiteral(0, "XVertexDataSet::XColorSet::"), {});
  set.Add({XTypes::XTexCoord2fSet}, CaptionLiteral(0, "XVertexDataSet::XTexCoordSet::"), {});
  set.Add({XTypes::XMultiTexCoordSet}, CaptionLiteral(0, "XVertexDataSet::XTexCoordSet::"), {
      List("TexCoordSets", 0)});
  set.Add({XTypes::XBinormal3fSet}, CaptionLiteral(0, "XVertexDataSet::XBinormalSet::"), {});
  set.Add({XTypes::XTangent3fSet}, CaptionLiteral(0, "XVertexDataSet::XTangentSet::"), {});
  set.Add({XTypes::XWeightSet}, CaptionLiteral(0, "XVertexDataSet::"), {});
  set.Add({XTypes::XPaletteWeightSet}, CaptionLiteral(0, "XVertexDataSet::XWeightSet::"), {});
  set.Add({XTypes::XPsVertexDataSet}, Image(0), {
      NameString()});
  set.Add({XTypes::XDataStreamDeclarator}, Image(0), {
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
  set.Add({XTypes::XSystemStream}, Image(0), {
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
  set.Add({XTypes::XVertexStream}, Image(0), {});
  set.Add({XTypes::XStreamSet}, Image(0), {
      List("SystemStreams", 0),
      List("VertexStreams", 0),
      Ref()});
  set.Add({XTypes::XPositionData}, Image(0), {});
  set.Add({XTypes::XBrickGeometry}, Image(0), {
      Ref(),
      Ref(),
      Group(AddBoundBox)});
  set.Add({XTypes::XBrickIndexSet}, Image(0), {
      DRAVIK_SPECIAL_SYNTH(BrickIndex, OneEmptyCount)});
  // XBrickDetails: TeamColour vkInt32; varint n shown as "Details[%d]" (no children); skip 12 x n;
  // varint m; skip 4 x m; varint k; skip k; bHasChanged vkBool.
  set.Add({XTypes::XBrickDetails}, Image(0), {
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
