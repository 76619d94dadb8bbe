/*
 * Checks the render-state scripts. It covers that XMaterial gains a Fresnel vector and power in
 * QUT, that shaders, uniforms and programs take their names from the string table, and that a
 * value cut short ends the script with a read error. Bodies are written with the Put helpers in
 * the order the scripts read them. Each case compares the walk's dump, and where given the number
 * of container links, against the expected lines.
 */
#include <gtest/gtest.h>

#include "document/Format.h"
#include "schema/SchemaWalk.h"
#include "support/ScriptProbes.h"
#include "support/WalkFixture.h"

namespace dravik {
namespace {

using test::Bytes;
using test::ExpectScriptReads;
using test::Header;
using test::PutF32;
using test::PutI32;
using test::PutTag;
using test::PutVar;
using test::WalkDoc;

// Writes four floats counting up from first, so PutVector4(b, 10) writes 10, 11, 12 and 13, which
// makes each vector easy to find in the dump.
void PutVector4(Bytes& b, float first) {
  for (int i = 0; i < 4; ++i) PutF32(b, first + static_cast<float>(i));
}

TEST(RenderStateScripts, MaterialHasTwoFresnelFieldsInQUT) {
  struct Case {
    Edition edition;
    std::size_t bodySize;
    std::string dump;
  };
  // The sizes are 3 header bytes, four 16-byte vectors, four 32-bit sources and the power, 87
  // bytes in all. QUT adds a 16-byte vector and a 4-byte power, 20 more.
  const Case cases[] = {
      {Edition::Q3D, 3 + 64 + 16 + 4,
       "XMaterial [1]\n"
       "  Diffuse = <0.00; 1.00; 2.00; 3.00>\n"
       "  Ambient = <10.00; 11.00; 12.00; 13.00>\n"
       "  Specular = <20.00; 21.00; 22.00; 23.00>\n"
       "  Emissive = <30.00; 31.00; 32.00; 33.00>\n"
       "  DiffuseSource = kMaterialColorSourceMaterial\n"
       "  AmbientSource = kMaterialColorSourceColor1\n"
       "  SpecularSource = kMaterialColorSourceColor2\n"
       "  EmissiveSource = [OUT]3\n"
       "  Power = 8.00\n"},
      {Edition::QUT, 3 + 64 + 16 + 4 + 20,
       "XMaterial [1]\n"
       "  Diffuse = <0.00; 1.00; 2.00; 3.00>\n"
       "  Ambient = <10.00; 11.00; 12.00; 13.00>\n"
       "  Specular = <20.00; 21.00; 22.00; 23.00>\n"
       "  Emissive = <30.00; 31.00; 32.00; 33.00>\n"
       "  Fresnel = <40.00; 41.00; 42.00; 43.00>\n"
       "  DiffuseSource = kMaterialColorSourceMaterial\n"
       "  AmbientSource = kMaterialColorSourceColor1\n"
       "  SpecularSource = kMaterialColorSourceColor2\n"
       "  EmissiveSource = [OUT]3\n"
       "  Power = 8.00\n"
       "  FresnelPower = 0.50\n"},
  };
  for (const Case& k : cases) {
    const bool qut = k.edition == Edition::QUT;
    Bytes b = Header();
    for (float first : {0.f, 10.f, 20.f, 30.f}) PutVector4(b, first);
    if (qut) PutVector4(b, 40.f);
    // Sources 0 to 2 show by name; 3 has none here and shows as [OUT]3.
    for (int source = 0; source < 4; ++source) PutI32(b, source);
    PutF32(b, 8.f);
    if (qut) PutF32(b, 0.5f);
    // Keeps the builder in step with the sizes the cases state.
    ASSERT_EQ(b.size(), k.bodySize);
    WalkDoc d(k.edition);
    TContainer* c = d.Add(XTypes::XMaterial, b);
    EXPECT_EQ(d.Walk(c), k.dump);
    // The material's node is expected to get image 18 in both editions.
    EXPECT_EQ(d.tree.Root.Children()[0]->ImageIndex, 18);
  }
}

TEST(RenderStateScripts, ShadersAndUniformsNameThemselves) {
  struct Case {
    XTypes type;
    Bytes body;
    std::string dump;
    std::size_t links;
  };
  Bytes uniform = Header();
  PutF32(uniform, 0.5f);
  PutVar(uniform, 1);

  Bytes vector = Header();
  PutVector4(vector, 1.f);
  PutVar(vector, 2);

  Bytes simple = Header();
  PutVar(simple, 1);  // TextureStages
  PutVar(simple, 2);
  PutVar(simple, 0);  // Attributes: none
  PutI32(simple, -1);
  // Name index 3, so the shader is named gamma.
  PutVar(simple, 3);

  Bytes environment = Header();
  PutVar(environment, 2);
  PutVar(environment, 0);
  environment.push_back(0xEE);
  PutVar(environment, 2);
  PutI32(environment, -5);  // shown, then passed with the 4 bytes after
  PutI32(environment, 0x7EEEEEEE);
  // Name index 1, so the shader is named alpha.
  PutVar(environment, 1);

  Bytes multiTex = Header();
  PutVar(multiTex, 1);
  PutVar(multiTex, 2);
  PutVar(multiTex, 2);
  PutVar(multiTex, 0);
  PutI32(multiTex, 0);
  PutVar(multiTex, 2);

  Bytes program = Header();
  // Index 4 is the shader source. The dump shows its first 20 characters followed by "...".
  PutVar(program, 4);

  Bytes reference = Header();
  PutVar(reference, 3);

  Bytes proxy = Header();
  PutVar(proxy, 2);
  PutVar(proxy, 2);

  Bytes instance = Header();
  PutVar(instance, 1);  // ShaderAttributes
  PutVar(instance, 2);
  PutVar(instance, 0);
  PutVar(instance, 0);  // Textures
  PutVar(instance, 1);  // Uniforms
  PutVar(instance, 2);
  // LibraryName is index 1 (alpha). A float follows, shown as Version 2.00, then a passed int and
  // the name index 3.
  PutVar(instance, 1);
  PutF32(instance, 2.f);
  PutI32(instance, 0);
  PutVar(instance, 3);

  Bytes pass = Header();
  PutVar(pass, 0);
  PutVar(pass, 1);
  PutVar(pass, 2);
  // Four-character codes are shown reversed: "1SV_" reads as _VS1, "SSAP" as PASS and "RMOB" as
  // BOMR.
  PutTag(pass, "1SV_");
  PutTag(pass, "SSAP");
  PutVar(pass, 1);
  PutTag(pass, "RMOB");
  PutVar(pass, 0);

  Bytes alpha = Header();
  // The byte 1 shows Enable = True, and the 6 shows kCompareFunctionGreaterEqual.
  alpha.push_back(1);
  PutI32(alpha, 6);
  PutF32(alpha, 0.25f);

  Bytes depth = Header();
  // The 3 shows kCompareFunctionLessEqual, and the zero byte after it shows Enable = False.
  PutI32(depth, 3);
  depth.push_back(0);
  PutF32(depth, 0.f);
  PutF32(depth, 1.f);

  const Case cases[] = {
      {XTypes::XUniformFloat, uniform, "XUniformFloat [1] \"alpha\"\n  alpha = 0.50\n", 0},
      {XTypes::XUniformVector4f, vector,
       "XUniformVector4f [1] \"beta\"\n  beta = <1.00; 2.00; 3.00; 4.00>\n", 0},
      {XTypes::XSimpleShader, simple,
       "XShader::XSimpleShader [1] \"gamma\"\n"
       "  TextureStages [1]\n"
       "    XNone [2]\n",
       1},
      {XTypes::XEnvironmentMapShader, environment,
       "XShader::XEnvironmentMapShader [1] \"alpha\"\n"
       "  XNone [2]\n"
       "  XNone [2]\n"
       "  Unknown = [-5]\n",
       3},
      {XTypes::XMultiTexShader, multiTex,
       "XShader::XMultiTexShader [1] \"beta\"\n"
       "  Attributes [1]\n"
       "    XNone [2]\n"
       "  XNone [2]\n",
       3},
      {XTypes::XSlVertProg, program,
       "XSlVertProg [1]\n  ShaderProg = \"void main() { gl_Pos...\"\n", 0},
      {XTypes::XPsProgReference, reference, "XPsProgReference [1] \"gamma\"\n  Name = gamma\n", 0},
      {XTypes::XUniformProxy, proxy, "XUniformProxy [1] \"beta\"\n  XNone [2]\n", 1},
      {XTypes::XPsShaderInstance, instance,
       "XPsShaderInstance [1] \"gamma\"\n"
       "  ShaderAttributes [1]\n"
       "    XNone [2]\n"
       "  Uniforms [1]\n"
       "    XNone [2]\n"
       "  LibraryName = alpha\n"
       "  Version = 2.00\n",
       3},
      {XTypes::XAttrPass, pass,
       "XAttrPass [1]\n"
       "  Attributes [1]\n"
       "    XNone [2]\n"
       "  VertexShaderFourCC = _VS1\n"
       "  FourCC = PASS\n"
       "  SetParameterFourCCs [1]\n"
       "    SetParameterFourCCs = BOMR\n",
       1},
      {XTypes::XAlphaTest, alpha,
       "XAlphaTest [1]\n"
       "  Enable = True\n"
       "  CompareFunction = kCompareFunctionGreaterEqual\n"
       "  RefValue = 0.25\n",
       0},
      {XTypes::XDepthTest, depth,
       "XDepthTest [1]\n"
       "  CompareFunction = kCompareFunctionLessEqual\n"
       "  Enable = False\n"
       "  NearZ = 0.00\n"
       "  FarZ = 1.00\n",
       0},
  };
  for (const Case& k : cases) {
    // In this string table, index 0 is empty, 1 to 3 are alpha, beta and gamma, and 4 is the
    // shader source.
    WalkDoc d(Edition::Q3D,
              {"", "alpha", "beta", "gamma", "void main() { gl_Position = ftransform(); }"});
    ExpectScriptReads(d, k.type, k.body, k.dump, k.links, XTypeName(k.type));
  }
}

TEST(RenderStateScripts, TheUnknownValueMustBeThereWhole) {
  // Two bytes where the shader's unknown 32-bit value should be: the script ends with a read
  // error before it shows anything of it.
  Bytes b = Header();
  PutVar(b, 0);
  PutVar(b, 0);
  b.push_back(0);
  PutVar(b, 0);
  // Only 2 of the 4 bytes that the value needs.
  b.insert(b.end(), {1, 2});
  WalkDoc d;
  TContainer* c = d.Add(XTypes::XEnvironmentMapShader, b);
  // The caption stops at XShader:: because the name index that completes it would come after the
  // value.
  EXPECT_EQ(d.Walk(c),
            "XShader::\n"
            "  error: Error \"EReadError\" in AddClassTree() on XEnvironmentMapShader [1] \n");
}

}  // namespace
}  // namespace dravik
