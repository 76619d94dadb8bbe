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
  set.Add({XTypes::XMaterial}, {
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
  set.Add({XTypes::XAlphaTest}, {
      Field("Enable", vkBool),
      Names(CompareFunctionNames, 7),
      Field("CompareFunction", vkEnum32),
      Field("RefValue", vkFloat)});
  set.Add({XTypes::XDepthTest}, {
      Names(CompareFunctionNames, 7),
      Field("CompareFunction", vkEnum32),
      Field("Enable", vkBool),
      Field("NearZ", vkFloat),
      Field("FarZ", vkFloat)});
  set.Add({XTypes::XCullFace}, {
      Names(CullModeNames, 4),
      Field("CullMode", vkEnum32)});
  set.Add({XTypes::XBlendModeGL}, {
      Names(BlendFactorNames, 11),
      Field("SourceFactor", vkEnum32),
      Field("DestFactor", vkEnum32)});
  set.Add({XTypes::XLightingEnable}, {
      Field("Enable", vkBool),
      Field("TwoSided", vkBool),
      Field("LocalViewer", vkBool),
      Names(NormalizeNames, 2),
      Field("Normalize", vkEnum32),
      Field("AmbientColor", vkVector4)});
  set.Add({XTypes::XZBufferWriteEnable}, {
      Field("Enable", vkBool)});
  set.Add({XTypes::XAttrPass}, {
      List("TextureStages", kImgTexture),
      List("Attributes", kImgRenderState),
      Field("VertexShaderFourCC", vkFourCC),
      Field("FourCC", vkFourCC),
      Array("SetParameterFourCCs", vkFourCC),
      Array("SetParameterValues", vkFourCC)});
  // The shaders read their own name last; the node, made with "XShader::" alone, then gets
  // "XShader::" and the container caption with that name.
  set.Add({XTypes::XSimpleShader}, TextLiteral("XShader::"), {
      List("TextureStages", kImgTexture),
      List("Attributes", kImgRenderState),
      Skip(4),
      NameString()});
  set.Add({XTypes::XCustomShader}, TextLiteral("XShader::"), {
      List("Techniques", kImgPlain),
      Field("ActiveTechnique", vkInt32),
      Field("LODSwitchFourCC", vkFourCC),
      List("VertexShaders", kImgPlain),
      List("TextureStages", kImgTexture),
      List("Attributes", kImgRenderState),
      List("DataStreamDecl", kImgPlain),
      Array("ParameterNames", vkFourCC),
      Array("ParameterValues", vkInt32),
      Skip(4),
      NameString()});
  set.Add({XTypes::XMultiTexShader}, TextLiteral("XShader::"), {
      List("Attributes", kImgRenderState),
      Ref(),
      Ref(),
      Skip(4),
      NameString()});
  // XEnvironmentMapShader (text "XShader::"): ->; ->; skip 1; ->; special: the 32-bit integer at
  // the cursor shown as "Unknown = [%d]"; skip 8 (that integer and 4 more bytes); name string.
  set.Add({XTypes::XEnvironmentMapShader}, TextLiteral("XShader::"), {
      Ref(),
      Ref(),
      Skip(1),
      Ref(),
      DRAVIK_SPECIAL_SYNTH(EnvironmentMapUnknown, NoBytes),
      Skip(8),
      NameString()});
  set.Add({XTypes::XTechnique}, {
      Field("FourCC", vkFourCC),
      Field("LODValid", vkInt32),
      List("Passes", kImgPlain),
      Array("RequiredStreamFourCCs", vkFourCC),
      Array("InvalidateOther", vkInt32)});
  set.Add({XTypes::XVertexShader}, {
      Field("FourCC", vkFourCC),
      Field("Flags", vkInt32),
      Array("APIHandle", vkFourCC),
      Array("StreamFourCCs", vkFourCC),
      Array("StreamCompFourCCs", vkInt32),
      Array("StreamTargets", vkInt32)});
  set.Add({XTypes::XSlShader}, {
      List("SlPrograms", kImgPlain)});
  set.Add({XTypes::XSlVertProg}, {
      Field("ShaderProg", vkText)});
  set.Add({XTypes::XSlFragProg}, {
      Field("ShaderProg", vkText)});
  set.Add({XTypes::XSlShaderInstance}, {
      List("ShaderAttributes", kImgRenderState),
      Ref(),
      List("Textures", kImgTexture),
      List("Attributes", kImgPlain),
      Ref(),
      Ref(),
      Field("LibraryName", vkString),
      Skip(4),
      NameString()});
  set.Add({XTypes::XPsShaderInstance}, {
      List("ShaderAttributes", kImgRenderState),
      Ref(),
      List("Textures", kImgTexture),
      List("Uniforms", kImgMatrix),
      Field("LibraryName", vkString),
      Field("Version", vkFloat),
      Skip(4),
      NameString()});
  set.Add({XTypes::XPsShaderPrototype}, {
      List("Programs", kImgPlain)});
  set.Add({XTypes::XPsProgReference}, {
      Field("Name", vkString),
      Rename()});
  set.Add({XTypes::XNamedAttribute}, {
      NameString(),
      Ref()});
  set.Add({XTypes::XUniformInstance}, {
      Ref()});
  // The uniforms hold one value stored under its own name, which the container takes.
  set.Add({XTypes::XUniformFloat}, {
      Named("", vkFloat),
      RenameFromLastName()});
  set.Add({XTypes::XUniformVector4f}, {
      Named("", vkVector4),
      RenameFromLastName()});
  set.Add({XTypes::XUniformMatrixArray}, {
      Skip(1),
      NameString()});
  set.Add({XTypes::XUniformShadowMatrix}, {
      Named("", vkMatrix44),
      RenameFromLastName()});
  set.Add({XTypes::XUniformProxy}, {
      NameString(),
      Ref()});
  set.Add({XTypes::XUniformTextureSize, XTypes::XUniformTime, XTypes::XUniformViewMatrix,
           XTypes::XUniformViewMatrixInverse, XTypes::XUniformWorldViewMatrix,
           XTypes::XUniformWorldViewProjectionMatrix}, {
      NameString()});
}
// clang-format on

}  // namespace dravik
