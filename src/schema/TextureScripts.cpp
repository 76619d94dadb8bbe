// Scripts of textures, images, fonts and sprites.
#include "document/Format.h"
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"
#include "schema/XImageBody.h"

namespace dravik {

namespace {

// The image body after its name shows no values: the class tree only gets its size in the caption.
// The layout reader checks every list and the pixel data against the body before the cursor moves.
// The palette is linked (and walked) only when there is one.
void ImageBodyAndPalette(TWalkState& st) {
  const TXImageBody image = ReadXImageBody(st.Cursor.Bytes(), (st.Editions & kQS) != 0);
  st.Cursor.Seek(image.PaletteOffset);
  const std::int32_t palette = ReadContainerRef(st);
  if (st.ContainerNode) {
    AppendCaption(st.ContainerNode,
                  Format(" [%dx%d maps:%d size:%d]",
                         {image.Width, image.Height, image.MipLevels, image.DataSize}));
  }
  if (palette > 0) WalkChildId(st, palette, st.ContainerNode);
}

// Width, height, mip field, flags, the edition block, two empty lists, a format without
// compression, no pixel data and no palette.
void ImageBodyAndPaletteSynth(std::vector<std::uint8_t>& body, std::uint8_t editions) {
  body.insert(body.end(), 8, 0);
  if (editions & kQS) body.insert(body.end(), 4, 0);
  body.insert(body.end(), {0, 0});
  body.insert(body.end(), 4, 0);
  body.insert(body.end(), {0, 0});
}

// A font shown in the edition QP marks the node two levels up, where its shader stands.
void MarkGrandparentAsImage(TWalkState& st) { SetAncestorImage(st, 1, kImgImage); }

void NoBytes(std::vector<std::uint8_t>&, std::uint8_t) {}

}  // namespace

// The scripts are laid out by hand, one step a line.
// clang-format off
void RegisterTextureScripts(TScriptSet& set) {
  set.Add({XTypes::XImage}, {
      NameString(),
      DRAVIK_SPECIAL_SYNTH(ImageBodyAndPalette, ImageBodyAndPaletteSynth)});
  set.Add({XTypes::XPalette}, {});
  set.Add({XTypes::XOglTextureMap}, CaptionLiteral("XTextureMap::"), {
      Names(TextureBlendNames, 3),
      Field("Blend", vkEnum32),
      Field("BlendColor", vkVector4),
      Ref(),
      Field("MaxAnisotropy", vkFloat),
      Field("Enable", vkBool),
      If(!Ed(kQC), {
        Field("TexCoordIndex", vkInt8)}),
      Names(AddressModeNames, 4),
      Field("AddressModeS", vkEnum32),
      Field("AddressModeT", vkEnum32),
      Names(FilterModeNames, 4),
      Field("MagFilter", vkEnum32),
      Field("MinFilter", vkEnum32),
      Field("MipFilter", vkEnum32),
      If(!Ed(kQC), {
        Ref()})});
  set.Add({XTypes::XOglTextureStage}, CaptionLiteral("XTextureStage::"), {});
  set.Add({XTypes::XTextureStage}, {});
  set.Add({XTypes::XSlTextureMap}, {
      NameString(),
      Skip(21),
      Ref(),
      Skip(26)});
  set.Add({XTypes::XSlShadowMap}, {
      Ref(),
      NameString()});
  set.Add({XTypes::XSlProxyTexture}, {
      Named("", vkString),
      RenameFromLastName()});
  set.Add({XTypes::XPsProxyTexture}, {
      Named("", vkString),
      RenameFromLastName(),
      Ref(),
      If(Ed(kQS), {
        Ref()})});
  set.Add({XTypes::XPsTextureReference}, {
      NameString(),
      Ref()});
  set.Add({XTypes::XTexFont}, TextLiteral("XShader::"), {
      If(Ed(kQP), {
        DRAVIK_SPECIAL_SYNTH(MarkGrandparentAsImage, NoBytes)}),
      Array("CharCoords", vkVector2),
      Array("CharSizes", vkVector2),
      List("TextureStage", kImgTexture),
      List("Attributes", kImgRenderState),
      Skip(4),
      NameString()});
  set.Add({XTypes::XPsTexFont}, NoCaption(), {
      Array("CharCoords", vkVector2),
      Array("CharSizes", vkVector2),
      List("Attributes", kImgRenderState),
      Ref(),
      List("TextureStage", kImgTexture),
      Skip(10),
      NameString()});
  set.Add({XTypes::XMultiTexFont}, {
      List("Attributes", kImgRenderState),
      List("FontPages", kImgPlain),
      Array("AsciiMap", vkInt16),
      Array("CharacterMap", vkInt16),
      If(Ed(kQUT), {
        Field("DesignScale", vkVector2),
        Field("Ascent", vkFloat),
        Field("Descent", vkFloat),
        Array("Kerning", vkInt16)})});
  set.Add({XTypes::XMultiTexFontPage}, {
      Ref(),
      Array("CharacterMap", vkInt16),
      If(Ed(kQUT), {
        Array("GlyphCoords", vkVector2),
        Array("GlyphSizes", vkVector2),
        Array("Bearings", vkVector2),
        Array("Advances", vkFloat)}, {
        Array("CharCoords", vkVector2),
        Array("CharSizes", vkVector2),
        Array("CharKernLeft", vkInt8),
        Array("CharKernRight", vkInt8)})});
  set.Add({XTypes::XBillboardSpriteSet, XTypes::XPlaneAlignedSpriteSet, XTypes::XSpriteSet}, {});
}
// clang-format on

}  // namespace dravik
