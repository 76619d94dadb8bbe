// Scripts of render states, materials, shaders and uniforms.
#include "document/Format.h"
#include "schema/CountedSkips.h"
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {

namespace {

// A value of unknown meaning, shown without an edit handle; the script passes it with the skip
// after. It is only looked at here, so it must be there whole.
void EnvironmentMapUnknown(TWalkState& st) {
  const auto value = static_cast<std::int32_t>(st.Cursor.PeekU32());
  AddPlainNode(st, Format("Unknown = [%d]", {value}));
}

}  // namespace

// The scripts are laid out by hand, one step a line.
// clang-format off
void RegisterRenderStateScripts(TScriptSet& set) {
  set.Add({XTypes::XMaterial}, Image(18), {
      Field("Diffuse", vkVector4),
      Field("Ambient", vkVector4),
      Field("Specular", vkVector4),
      Field("Emissive", vkVector4),
      If(Ed(kQUT), {
        Field("Fresnel", vkVector4)}),
      Names(MaterialColorSourceNames, 2),
      Field("DiffuseSource", vkEnum32),
      Field("AmbientSource", vkEnum32),
      Field("SpecularSource", vkEnum32),
      Field("EmissiveSource", vkEnum32),
      Field("Power", vkFloat),
      If(Ed(kQUT), {
        Field("FresnelPower", vkFloat)})});
  set.Add({XTypes::XAlphaTest}, Image(18), {
      Field("Enable", vkBool),
      Names(CompareFunctionNames, 7),
      Field("CompareFunction", vkEnum32),
      Field("RefValue", vkFloat)});
  set.Add({XTypes::XDepthTest}, Image(18), {
      Names(CompareFunctionNames, 7),
      Field("CompareFunction", vkEnum32),
      Field("Enable", vkBool),
      Field("NearZ", vkFloat),
      Field("FarZ", vkFloat)});
  set.Add({XTypes::XCullFace}, Image(18), {
      Names(CullModeNames, 4),
      Field("CullMode", vkEnum32)});
  set.Add({XTypes::XBlendModeGL}, Image(18), {
      Names(BlendFactorNames, 11),
      Field("SourceFactor", vkEnum32),
      Field("DestFactor", vkEnum32)});
  set.Add({XTypes::XLightingEnable}, Image(18), {
      Field("Enable", vkBool),
      Field("TwoSided", vkBool),
      Field("LocalViewer", vkBool),
      Names(NormalizeNames, 2),
      Field("Normalize", vkEnum32),
      Field("AmbientColor", vkVector4)});
  set.Add({XTypes::XZBufferWriteEnable}, Image(18), {
      Field("Enable", vkBool)});
  set.Add({XTypes::XAttrPass}, Image(11), {
      List("TextureStages", 16),
      List("Attributes", 18),
      Field("VertexShaderFourCC", vkFourCC),
      Field("FourCC", vkFourCC),
      Array("SetParameterFourCCs", vkFourCC),
      Array("SetParameterValues", vkFourCC)});
  // The shaders read their own name last; the node, made with "XShader::" alone, then gets
  // "XShader::" and the container caption with that name.
  set.Add({XTypes::XSimpleShader}, TextLiteral(11, "XShader::"), {
      List("TextureStages", 16),
      List("Attributes", 18),
      Skip(4),
      NameString()});
  set.Add({XTypes::XCustomShader}, TextLiteral(11, "XShader::"), {
      List("Techniques", 0),
      Field("ActiveTechnique", vkInt32),
      Field("LODSwitchFourCC", vkFourCC),
      List("VertexShaders", 0),
      List("TextureStages", 16),
      List("Attributes", 18),
      List("DataStreamDecl", 0),
      Array("ParameterNames", vkFourCC),
      Array("ParameterValues", vkInt32),
      Skip(4),
      NameString()});
  set.Add({XTypes::XMultiTexShader}, TextLiteral(0, "XShader::"), {
      List("Attributes", 18),
      Ref(),
      Ref(),
      Skip(4),
      NameString()});
  // XEnvironmentMapShader (text "XShader::"): ->; ->; skip 1; ->; special: the 32-bit integer at
  // the cursor shown as "Unknown = [%d]"; skip 8 (that integer and 4 more bytes); name string.
  set.Add({XTypes::XEnvironmentMapShader}, TextLiteral(0, "XShader::"), {
      Ref(),
      Ref(),
      Skip(1),
      Ref(),
      DRAVIK_SPECIAL_SYNTH(EnvironmentMapUnknown, NoBytes),
      Skip(8),
      NameString()});
  set.Add({XTypes::XTechnique}, Image(0), {
      Field("FourCC", vkFourCC),
      Field("LODValid", vkInt32),
      List("Passes", 0),
      Array("RequiredStreamFourCCs", vkFourCC),
      Array("InvalidateOther", vkInt32)});
  set.Add({XTypes::XVertexShader}, Image(0), {
      Field("FourCC", vkFourCC),
      Field("Flags", vkInt32),
      Array("APIHandle", vkFourCC),
      Array("StreamFourCCs", vkFourCC),
      Array("StreamCompFourCCs", vkInt32),
      Array("StreamTargets", vkInt32)});
  set.Add({XTypes::XSlShader}, Image(0), {
      List("SlPrograms", 0)});
  set.Add({XTypes::XSlVertProg}, Image(0), {
      Field("ShaderProg", vkText)});
  set.Add({XTypes::XSlFragProg}, Image(0), {
      Field("ShaderProg", vkText)});
  set.Add({XTypes::XSlShaderInstance}, Image(11), {
      List("ShaderAttributes", 18),
      Ref(),
      List("Textures", 16),
      List("Attributes", 0),
      Ref(),
      Ref(),
      Field("LibraryName", vkString),
      Skip(4),
      NameString()});
  set.Add({XTypes::XPsShaderInstance}, Image(11), {
      List("ShaderAttributes", 18),
      Ref(),
      List("Textures", 16),
      List("Uniforms", 17),
      Field("LibraryName", vkString),
      Field("Version", vkFloat),
      Skip(4),
      NameString()});
  set.Add({XTypes::XPsShaderPrototype}, Image(0), {
      List("Programs", 0)});
  set.Add({XTypes::XPsProgReference}, Image(0), {
      Field("Name", vkString),
      Rename()});
  set.Add({XTypes::XNamedAttribute}, Image(0), {
      NameString(),
      Ref()});
  set.Add({XTypes::XUniformInstance}, Image(0), {
      Ref()});
  // The uniforms hold one value stored under its own name, which the container takes.
  set.Add({XTypes::XUniformFloat}, Image(17), {
      Named("", vkFloat),
      RenameFromLastName()});
  set.Add({XTypes::XUniformVector4f}, Image(17), {
      Named("", vkVector4),
      RenameFromLastName()});
  set.Add({XTypes::XUniformMatrixArray}, Image(17), {
      Skip(1),
      NameString()});
  set.Add({XTypes::XUniformShadowMatrix}, Image(17), {
      Named("", vkMatrix44),
      RenameFromLastName()});
  set.Add({XTypes::XUniformProxy}, Image(17), {
      NameString(),
      Ref()});
  set.Add({XTypes::XUniformTextureSize, XTypes::XUniformTime, XTypes::XUniformViewMatrix,
           XTypes::XUniformViewMatrixInverse, XTypes::XUniformWorldViewMatrix,
           XTypes::XUniformWorldViewProjectionMatrix}, Image(17), {
      NameString()});
}
// clang-format on

}  // namespace dravik
