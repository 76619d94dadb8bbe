// Checks over the whole schema: one script per type, every group and name table as the scripts
// name them, container images and bare bodies as the type table gives them, and every script
// consuming exactly the body it describes in every edition.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>

#include "document/Format.h"
#include "document/ZypLib.h"
#include "schema/FieldGroups.h"
#include "schema/SchemaWalk.h"

namespace dravik {
namespace {

// Calls f on each step depth-first, before that step's then and otherwise branches; a group's body
// is walked only the first time its pointer enters seen, so a group reached from many places is
// visited once and a group that reaches itself cannot recurse forever.
template <typename F>
void ForEachStep(const Steps& steps, F&& f, std::set<const FieldGroup*>& seen) {
  for (const Step& s : steps) {
    f(s);
    ForEachStep(s.then, f, seen);
    ForEachStep(s.otherwise, f, seen);
    if (s.op == Op::Group && seen.insert(s.group).second) ForEachStep(s.group->Body(), f, seen);
  }
}

TEST(SchemaConsistency, EveryTypeHasOneScript) {
  EXPECT_TRUE(Scripts().Duplicates().empty());
  std::string missing;
  int count = 0;
  // Type numbers 0 and kXTypeCount - 1 are left out of this check and of the body check below.
  for (int t = 1; t < kXTypeCount - 1; ++t)
    if (!Scripts().Find(static_cast<XTypes>(t))) {
      missing += std::string(XTypeNames[t]) + " ";
      ++count;
    }
  // Missing types are gathered first so that one failure names all of them.
  EXPECT_EQ(count, 0) << "types without a script: " << missing;
}

TEST(SchemaConsistency, NameTablesAndGroupsAreThoseTheScriptsName) {
  std::set<const FieldGroup*> known;
  for (const FieldGroup* g : AllFieldGroups()) known.insert(g);
  // A single seen set serves both loops below, so a group body already walked from a script is not
  // walked again from the group list.
  std::set<const FieldGroup*> seen;
  auto check = [&](const Step& s) {
    if (s.op == Op::Names) {
      // The highest index must be the last entry of the table: a table of four names needs n == 3.
      EXPECT_EQ(s.n, static_cast<int>(s.table.size()) - 1) << "a names step's highest index";
    }
    if (s.op == Op::Group) {
      // A group reached from any script or group body must be one of those AllFieldGroups lists.
      EXPECT_TRUE(known.count(s.group)) << s.group->Name;
    }
    if (s.op == Op::Special) {
      // A special step must carry a function, and its name is printed when it does not.
      EXPECT_NE(s.special, nullptr) << s.specialName;
    }
  };
  for (const auto& script : Scripts().All()) ForEachStep(script->steps, check, seen);
  for (const FieldGroup* g : AllFieldGroups()) ForEachStep(g->Body(), check, seen);
}

TEST(SchemaConsistency, ContainerImagesFollowTheImageTable) {
  // Keys are image numbers, and each maps to the types that use that image; the loop at 96 inverts
  // this into a lookup by type.
  const std::map<int, std::vector<XTypes>> table = {
      {3, {XTypes::XImage}},
      {4, {XTypes::XGraphSet}},
      {5, {XTypes::XGroup, XTypes::XSkeletonRoot}},
      {10, {XTypes::XBone}},
      {11,
       {XTypes::XSlShaderInstance, XTypes::XPsShaderInstance, XTypes::XAttrPass,
        XTypes::XCustomShader, XTypes::XSimpleShader}},
      {12,
       {XTypes::XPfxEmitterGeom, XTypes::XIndexedCustomTriangleSet,
        XTypes::XIndexedCustomTriangleStripSet, XTypes::XPsGeoSet, XTypes::XSlGeoSet,
        XTypes::XIndexedTriangleSet, XTypes::XIndexedTriangleStripSet}},
      {13, {XTypes::XPsSkinShape, XTypes::XSkinShape}},
      {14, {XTypes::XSkin}},
      {15, {XTypes::XPsShape, XTypes::XShape, XTypes::XBuildingShape}},
      {16,
       {XTypes::XOglTextureStage, XTypes::XSlTextureMap, XTypes::XOglShadowSpotLight,
        XTypes::XOglTextureMap, XTypes::XPsTextureReference, XTypes::XSlShadowMap,
        XTypes::XSlProxyTexture, XTypes::XPsProxyTexture}},
      {17,
       {XTypes::XMatrix, XTypes::XJointTransform, XTypes::XTransform, XTypes::XUniformMatrixArray,
        XTypes::XUniformShadowMatrix, XTypes::XUniformProxy, XTypes::XUniformTextureSize,
        XTypes::XUniformTime, XTypes::XUniformViewMatrix, XTypes::XUniformViewMatrixInverse,
        XTypes::XUniformWorldViewMatrix, XTypes::XUniformWorldViewProjectionMatrix,
        XTypes::XUniformFloat, XTypes::XUniformVector4f}},
      {18,
       {XTypes::XBlendModeGL, XTypes::XAlphaTest, XTypes::XDepthTest, XTypes::XCullFace,
        XTypes::XLightingEnable, XTypes::XZBufferWriteEnable, XTypes::XMaterial}},
      {19, {XTypes::XInteriorNode}},
      {20,
       {XTypes::XSpriteSetDescriptor, XTypes::XNullDescriptor, XTypes::XTextDescriptor,
        XTypes::XMeshDescriptor, XTypes::XCustomDescriptor, XTypes::XBitmapDescriptor}},
      {25, {XTypes::XDirectMusicDescriptor, XTypes::XSampleData, XTypes::XStreamData}},
  };
  std::map<XTypes, int> expected;
  for (const auto& [image, types] : table)
    for (XTypes t : types) expected[t] = image;
  // Every type number is checked, so a type absent from the table must give image 0.
  for (int t = 0; t < kXTypeCount; ++t) {
    auto it = expected.find(static_cast<XTypes>(t));
    EXPECT_EQ(XTypeImage(static_cast<XTypes>(t)), it == expected.end() ? 0 : it->second)
        << XTypeNames[t];
  }
}

TEST(SchemaConsistency, HeaderlessTypesAreTheThirteenBareOnes) {
  const std::set<XTypes> bare = {
      XTypes::XGraphSet,         XTypes::XSpriteSetDescriptor, XTypes::XDirectMusicDescriptor,
      XTypes::XNullDescriptor,   XTypes::XTextDescriptor,      XTypes::XMeshDescriptor,
      XTypes::XCustomDescriptor, XTypes::XBitmapDescriptor,    XTypes::XSoundBank,
      XTypes::XSampleData,       XTypes::XInternalSampleData,  XTypes::XStreamData,
      XTypes::XAnimClipLibrary};
  // IsHeaderless must be true for exactly the thirteen types in bare and false for every other
  // type number.
  for (int t = 0; t < kXTypeCount; ++t)
    EXPECT_EQ(IsHeaderless(static_cast<XTypes>(t)), bare.count(static_cast<XTypes>(t)) == 1)
        << XTypeNames[t];
}

TEST(SchemaConsistency, EveryScriptConsumesExactlyItsSynthesisedBody) {
  const Edition editions[] = {Edition::Q3D, Edition::QUT, Edition::QB, Edition::Q4,
                              Edition::QP,  Edition::QC,  Edition::QS, Edition::QGC};
  std::string unchecked;
  for (int t = 1; t < kXTypeCount - 1; ++t) {
    const XTypes type = static_cast<XTypes>(t);
    const TScript* script = Scripts().Find(type);
    if (!script) continue;
    for (Edition e : editions) {
      bool complete = true;
      // complete comes back false when the script cannot be turned into bytes for this edition's
      // bits; only the Q3D pass records the type, so each type is named once in the final message.
      const auto body = SynthesizeBody(*script, type, TEdition(e).Bits(), complete);
      if (!complete) {
        if (e == Edition::Q3D) unchecked += std::string(XTypeNames[t]) + " ";
        continue;
      }
      // Builds a minimal document: one empty string, a placeholder container 0, and the type under
      // test as container 1 loaded from bytes, then returns how many errors walking it produced.
      auto walk = [&](const std::vector<std::uint8_t>& bytes) {
        TZyp doc;
        doc.SetEdition(e);
        doc.Strings = {""};
        doc.Containers.Add(std::make_unique<TContainer>(&doc.Containers, 0));
        auto c = std::make_unique<TContainer>(&doc.Containers, 1);
        c->Type = type;
        c->LoadFromStream(bytes);
        TContainer* raw = c.get();
        doc.Containers.Add(std::move(c));
        TClassTree tree;
        AddClassTree(doc, raw, tree);
        return tree.Errors.size();
      };
      EXPECT_EQ(walk(body), 0u) << XTypeNames[t] << " in edition " << static_cast<int>(e);
      // Removing the last byte must cause an error, which shows the script reads the whole body
      // and not just a prefix. A body no longer than its header has no script bytes to remove, so
      // it is skipped; headerless types count from 0.
      const std::size_t header = IsHeaderless(type) ? 0 : kBodyHeaderSize;
      if (body.size() > header) {
        auto shorter = body;
        shorter.pop_back();
        EXPECT_GT(walk(shorter), 0u)
            << XTypeNames[t] << " reads less than its script says, edition " << static_cast<int>(e);
      }
    }
  }
  // Types whose body could not be built are printed instead of failing, because they were not
  // checked.
  if (!unchecked.empty())
    std::cout << "Scripts with special steps not synthesised: " << unchecked << "\n";
}

}  // namespace
}  // namespace dravik
