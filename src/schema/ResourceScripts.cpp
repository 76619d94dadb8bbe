// Scripts of resource descriptors, data banks and sound.
#include "document/Errors.h"
#include "document/Format.h"
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

namespace {

void NoBytes(std::vector<std::uint8_t>&, std::uint8_t) {}
void OneByte(std::vector<std::uint8_t>& body, std::uint8_t) { body.push_back(0); }

// The bitmap's size is shown beside the descriptor's name. It belongs to the bytes after the
// reference, which the descriptor does not own, so it is only looked at; they must be there.
void BitmapReferenceAndSize(TWalkState& st) {
  const std::int32_t id = ReadContainerRef(st);
  ByteReader peek = st.Cursor;
  const std::uint16_t width = peek.U16();
  const std::uint16_t height = peek.U16();
  AppendCaption(st.ContainerNode, Format(" [%dx%d]", {width, height}));
  WalkChildId(st, id, st.ContainerNode);
}

void BitmapReferenceAndSizeSynth(std::vector<std::uint8_t>& body, std::uint8_t) {
  body.insert(body.end(), 1 + 4, 0);
}

// The character table of a text font: its count lies inside the block that precedes the records.
// The records are sized from the count and checked against the body before any node is added.
void CharacterTable(TWalkState& st) {
  const std::uint16_t count = st.Cursor.PeekU16();
  st.Cursor.Skip((st.Editions & kQC) ? 23u : 4u);
  st.Cursor.Need(std::uint64_t{count} * 6);
  TClassNode* table = AddPlainNode(st, Format("NumChars [%d]", {count}));
  st.ListNode = table;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint16_t index = st.Cursor.U16();
    const std::uint16_t mapped = st.Cursor.U16();
    const std::uint16_t unicode = st.Cursor.U16();
    table->Add(Format("Index [%d] MappedVal [%d] Unicode [%x] ", {index, mapped, unicode}));
  }
}

void CharacterTableSynth(std::vector<std::uint8_t>& body, std::uint8_t editions) {
  body.insert(body.end(), (editions & kQC) ? 23u : 4u, 0);
}

void SectionSuffix(TWalkState& st) {
  AppendCaption(st.ContainerNode, Format(" Section #%d", {st.LastVarInt}));
}

// The referenced container comes first in the body but is shown after the name, so that the node
// is named before its child appears; the Id waits in the walk's varint slot until then.
void EarlyContainerRef(TWalkState& st) { st.LastVarInt = ReadContainerRef(st); }

void WalkEarlyContainerRef(TWalkState& st) { WalkChildId(st, st.LastVarInt, st.ContainerNode); }

void ShowVarInt(TWalkState& st) {
  st.LastVarInt = ReadVarInt(st.Cursor);
  AddPlainNode(st, Format("%d", {st.LastVarInt}));
}

void RenameAsExportAttribute(TWalkState& st) {
  RenameContainer(st, st.LastName, false);
  if (st.ContainerNode)
    st.ContainerNode->SetCaption("XExportAttribute::" + st.ContainerNode->Caption());
}

// The lip-sync data is passed over by the size stored just before it.
void SkipLipData(TWalkState& st) {
  const std::int32_t size = st.LastInt32;
  if (size < 0) throw EReadError(Format("a negative lip-sync size (%d)", {size}));
  st.Cursor.Skip(static_cast<std::uint64_t>(size));
}

}  // namespace

// The scripts are laid out by hand, one step a line.
// clang-format off
void RegisterResourceScripts(TScriptSet& set) {
  // The descriptors name themselves before their node is added, so the node shows the name at once.
  set.Add({XTypes::XSpriteSetDescriptor}, CaptionLiteral("XBaseResourceDescriptor::"), {
      ParentImage(kImgSpriteSet),
      NameString(),
      ContainerNode(),
      If(Ed(kQUT), {
        Skip(1)}),
      Skip(1),
      Ref()});
  set.Add({XTypes::XMeshDescriptor}, CaptionLiteral("XBaseResourceDescriptor::"), {
      ParentImage(kImgMesh),
      NameString(),
      ContainerNode(),
      If(Ed(kQUT), {
        Skip(1)}),
      Skip(1),
      Ref(),
      Skip(2)});
  set.Add({XTypes::XBitmapDescriptor}, CaptionLiteral("XBaseResourceDescriptor::"), {
      ParentImage(kImgImage),
      NameString(),
      ContainerNode(),
      If(Ed(kQUT), {
        Skip(1)}),
      Skip(1),
      DRAVIK_SPECIAL_SYNTH(BitmapReferenceAndSize, BitmapReferenceAndSizeSynth)});
  set.Add({XTypes::XTextDescriptor}, CaptionLiteral("XBaseResourceDescriptor::"), {
      NameString(),
      ContainerNode(),
      If(Ed(kQUT), {
        Skip(1)}),
      VarInt(),
      Ref(),
      If(Ed(kQC), {
        Skip(2)}),
      DRAVIK_SPECIAL_SYNTH(CharacterTable, CharacterTableSynth)});
  set.Add({XTypes::XCustomDescriptor}, CaptionLiteral("XBaseResourceDescriptor::"), {
      NameString(),
      ContainerNode(),
      If(Ed(kQUT), {
        Skip(1)}),
      Skip(3)});
  set.Add({XTypes::XNullDescriptor}, CaptionLiteral("XBaseResourceDescriptor::"), {
      NameString(),
      ContainerNode(),
      If(Ed(kQUT), {
        Skip(1)}),
      VarInt()});
  set.Add({XTypes::XDirectMusicDescriptor}, {
      NameString(),
      ContainerNode(),
      Field("str1", vkString),
      Field("Int1", vkInt32)});
  set.Add({XTypes::XDataBank}, {
      VarInt(),
      DRAVIK_SPECIAL_SYNTH(SectionSuffix, NoBytes),
      List(ResourceKindNames[0], kImgPlain),
      List(ResourceKindNames[1], kImgPlain),
      List(ResourceKindNames[2], kImgPlain),
      List(ResourceKindNames[3], kImgPlain),
      List(ResourceKindNames[4], kImgPlain),
      List(ResourceKindNames[5], kImgPlain),
      List(ResourceKindNames[6], kImgPlain),
      List(ResourceKindNames[7], kImgPlain)});
  set.Add({XTypes::XIntResourceDetails}, NoCaption(), {
      Named("", vkInt32),
      RenameFromLastName()});
  set.Add({XTypes::XUintResourceDetails}, NoCaption(), {
      Named("", vkInt32),
      RenameFromLastName()});
  set.Add({XTypes::XDataFloat, XTypes::XFloatResourceDetails}, NoCaption(), {
      Named("", vkFloat),
      RenameFromLastName()});
  set.Add({XTypes::XStringResourceDetails}, NoCaption(), {
      Named("", vkString),
      RenameFromLastName()});
  set.Add({XTypes::XVectorResourceDetails}, NoCaption(), {
      Named("", vkVector3),
      RenameFromLastName()});
  set.Add({XTypes::XColorResourceDetails}, NoCaption(), {
      Named("", vkColor4ub),
      RenameFromLastName()});
  set.Add({XTypes::XContainerResourceDetails}, NoCaption(), {
      DRAVIK_SPECIAL_SYNTH(EarlyContainerRef, OneByte),
      Field("Name", vkString),
      Rename(),
      DRAVIK_SPECIAL_SYNTH(WalkEarlyContainerRef, NoBytes),
      DRAVIK_SPECIAL_SYNTH(ShowVarInt, OneByte)});
  set.Add({XTypes::XDataMatrix4f}, NoCaption(), {
      Named("", vkMatrix44),
      RenameFromLastName()});
  set.Add({XTypes::XDataVector4f}, NoCaption(), {
      Named("", vkVector4),
      RenameFromLastName()});
  set.Add({XTypes::XExportAttributeString}, NoCaption(), {
      Named("", vkString),
      DRAVIK_SPECIAL_SYNTH(RenameAsExportAttribute, NoBytes)});
  set.Add({XTypes::XSoundBank}, NoCaption(), {
      List("Sounds", kImgPlain),
      Field("Name", vkString),
      Rename()});
  set.Add({XTypes::XSampleData}, NoCaption(), {
      Field("Name", vkString),
      Rename(),
      Ref(),
      Field("Loop", vkBool),
      Field("byte1", vkInt8),
      If(!Ed(kQP), {
        Field("byte2", vkInt8)}),
      Field("float1", vkFloat),
      Field("float2", vkFloat),
      Field("Frequency", vkInt32),
      Field("Priority", vkInt32),
      Field("float3", vkFloat),
      Field("float4", vkFloat),
      Field("float5", vkFloat),
      Field("int3", vkInt32),
      If(!Ed(kQP), {
        Field("int4", vkInt32),
        Field("int5", vkInt32),
        Field("int6", vkInt32)})});
  set.Add({XTypes::XInternalSampleData}, {
      Field("StreamSize", vkInt32)});
  set.Add({XTypes::XStreamData}, NoCaption(), {
      Field("Name", vkString),
      Rename(),
      Field("Filename", vkString),
      Field("Frequency", vkInt32),
      Field("Volume", vkFloat),
      Field("Priority", vkInt32),
      Field("Loop", vkBool),
      Field("FadeIn", vkFloat),
      Field("FadeOut", vkFloat),
      Field("MinDistance", vkFloat),
      Field("MaxDistance", vkFloat),
      Field("percent", vkFloat),
      Field("Channels", vkInt32),
      Field("int2", vkInt32),
      Field("int3", vkInt32),
      Field("LipSize", vkInt32),
      DRAVIK_SPECIAL_SYNTH(SkipLipData, NoBytes),
      Field("int5", vkInt32),
      Field("SampleSize", vkInt32)});
}
// clang-format on

}  // namespace dravik
