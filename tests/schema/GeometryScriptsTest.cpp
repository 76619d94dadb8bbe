/*
 * Tests the geometry scripts by walking hand-built bodies and checking the text each one shows.
 * Data-set types are checked to read nothing and show only their class-path caption. Geometry
 * sets, streams and brick types are each given a body and compared through ExpectScriptReads
 * against an expected dump and a link count. PutBoundBox and kBoundBoxShown are a matching pair:
 * the bytes it writes at the end of several bodies produce the text appended to their
 * expectations. A last test checks that oversized brick detail counts end the walk with a single
 * read error.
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
using test::PutU16;
using test::PutVar;
using test::WalkDoc;

// A bound box from -1,-2,-3 to 1,2,3 and its mode.
void PutBoundBox(Bytes& b) {
  // Six floats, the minimum corner then the maximum, followed by the mode integer 1.
  for (float f : {-1.f, -2.f, -3.f, 1.f, 2.f, 3.f}) PutF32(b, f);
  PutI32(b, 1);
}
// The text PutBoundBox's bytes produce; mode 1 is shown as kUpdateModeDynamic.
const char* const kBoundBoxShown =
    "  BoundBox\n"
    "    MinVertex = <-1.00; -2.00; -3.00>\n"
    "    MaxVertex = <1.00; 2.00; 3.00>\n"
    "  BoundMode = kUpdateModeDynamic\n";

// Each data-set body holds a value 2 and 30 bytes of 0xFF, so any read would show fields or link
// container 2. The expected result is only the caption, no links and no errors.
TEST(GeometryScripts, DataSetsShowOnlyTheirNode) {
  struct Case {
    XTypes type;
    const char* prefix;
  };
  // The prefix is the class path shown before the type name. XWeightSet sits directly under
  // XVertexDataSet, while XPaletteWeightSet sits under XWeightSet.
  const Case cases[] = {
      {XTypes::XIndexSet, "XIndexArray::"},
      {XTypes::XIndexSet8, "XIndexArray::"},
      {XTypes::XCoord3fSet, "XVertexDataSet::XCoordSet::"},
      {XTypes::XCoord3sSet_1uScale, "XVertexDataSet::XCoordSet::"},
      {XTypes::XNormal3fSet, "XVertexDataSet::XNormalSet::"},
      {XTypes::XNormal3sSet_1uScale, "XVertexDataSet::XNormalSet::"},
      {XTypes::XColor4ubSet, "XVertexDataSet::XColorSet::"},
      {XTypes::XConstColorSet, "XVertexDataSet::XColorSet::"},
      {XTypes::XTexCoord2fSet, "XVertexDataSet::XTexCoordSet::"},
      {XTypes::XBinormal3fSet, "XVertexDataSet::XBinormalSet::"},
      {XTypes::XTangent3fSet, "XVertexDataSet::XTangentSet::"},
      {XTypes::XWeightSet, "XVertexDataSet::"},
      {XTypes::XPaletteWeightSet, "XVertexDataSet::XWeightSet::"},
      {XTypes::XVertexStream, ""},
      {XTypes::XPositionData, ""},
  };
  for (const Case& k : cases) {
    WalkDoc d;
    Bytes b = Header();
    PutVar(b, 2);  // would be a count or a reference to container 2 if anything were read
    b.insert(b.end(), 30, 0xFF);
    TContainer* c = d.Add(k.type, b);
    // Container 2 exists, so a stray reference would resolve and leave a visible node or link.
    d.Add(XTypes::XNone, Header());
    EXPECT_EQ(d.Walk(c), Format("%s%s [1]\n", {k.prefix, XTypeName(k.type)}));
    EXPECT_TRUE(c->Childs.empty());
    EXPECT_TRUE(d.tree.Errors.empty());
  }
}

TEST(GeometryScripts, GeometrySetsAndStreams) {
  struct Case {
    XTypes type;
    Bytes body;
    std::string dump;
    std::size_t links;
  };
  // Two 16-bit StripLength entries, 3 and 5, then a reference to container 2, Flags,
  // PrimitiveCount and five zero references that show no node.
  Bytes strips = Header();
  PutVar(strips, 2);
  PutU16(strips, 3);
  PutU16(strips, 5);
  PutVar(strips, 2);
  PutI32(strips, 1);  // Flags
  PutI32(strips, 6);  // PrimitiveCount
  for (int i = 0; i < 5; ++i) PutVar(strips, 0);
  PutBoundBox(strips);

  Bytes triangles = Header();
  // Six references in all, of which only the two equal to 2 show an XNone [2] node. The expected
  // link count is 6.
  PutVar(triangles, 0);
  PutI32(triangles, 4);
  PutI32(triangles, 12);
  for (std::uint32_t id : {2u, 0u, 0u, 0u, 2u}) PutVar(triangles, id);
  PutBoundBox(triangles);

  Bytes customStrips = Header();
  PutVar(customStrips, 1);
  // 0xFFFF is shown as StripLength = -1, so these entries are read as signed 16-bit values.
  PutU16(customStrips, 0xFFFF);
  PutVar(customStrips, 0);
  PutI32(customStrips, 9);
  PutVar(customStrips, 2);
  PutBoundBox(customStrips);

  // VertexData is a one-entry list holding container 2 and is shown as its own node. The zero that
  // follows leaves no line in the dump.
  Bytes sl = Header();
  PutI32(sl, 2);  // Flags
  PutI32(sl, 8);  // PrimitiveCount
  PutVar(sl, 1);  // VertexData
  PutVar(sl, 2);
  PutVar(sl, 0);
  PutVar(sl, 0);  // Attributes: none, no node
  PutVar(sl, 1);  // StripLength
  PutU16(sl, 4);
  PutI32(sl, 5);  // Type
  PutBoundBox(sl);

  // PrimitiveCount 3, then a zero and a reference to container 2. Only the reference shows a node,
  // and the expected link count is 1.
  Bytes ps = Header();
  PutI32(ps, 3);
  PutVar(ps, 0);
  PutVar(ps, 2);
  PutI32(ps, 1);
  PutBoundBox(ps);

  Bytes declarator = Header();
  PutTag(declarator, "ISOP");  // stored last character first
  // 0x142 is shown as FVF = 322.
  PutI32(declarator, 0x142);
  PutI32(declarator, 1);
  PutU16(declarator, 24);
  PutI32(declarator, 7);
  PutI32(declarator, 8);
  PutI32(declarator, 0);
  // A byte of 1 is shown as PureVirtual = True.
  declarator.push_back(1);
  PutVar(declarator, 1);  // Method
  PutVar(declarator, 1);
  PutVar(declarator, 0);  // Source: empty, no node
  PutVar(declarator, 2);  // Format
  PutF32(declarator, 0.5f);
  PutF32(declarator, 1.5f);
  PutVar(declarator, 1);  // ComponentFourCC
  // Stored reversed like the first tag, so "MRON" is shown as NORM.
  PutTag(declarator, "MRON");
  PutVar(declarator, 2);  // ComponentOffset
  // Two ComponentOffset bytes: 0xF4 is 244, shown as -12, so the entries are signed bytes.
  declarator.insert(declarator.end(), {12, 0xF4});

  // Tag, Stride 12, FVF 2, VertexCount 100, one component tag and one offset byte,
  // BoundsComponentOffset and the two masks. Data is read last.
  Bytes system = Header();
  PutTag(system, "ISOP");
  PutU16(system, 12);
  PutI32(system, 2);
  PutI32(system, 100);
  PutVar(system, 1);
  PutTag(system, "ISOP");
  PutVar(system, 1);
  system.push_back(0);
  PutI32(system, 0);
  PutI32(system, 1);
  PutI32(system, 2);
  PutVar(system, 2);  // Data: shown, not walked

  // One SystemStreams entry (container 2), a zero and a second reference to container 2. The
  // expected dump shows two XNone [2] nodes, and the link count is 2.
  Bytes streams = Header();
  PutVar(streams, 1);
  PutVar(streams, 2);
  PutVar(streams, 0);
  PutVar(streams, 2);

  Bytes brick = Header();
  PutVar(brick, 2);
  PutVar(brick, 0);
  PutBoundBox(brick);

  // TeamColour 3, then three counts (2, 3 and 5), each followed by 0xEE filler of 24, 12 and 5
  // bytes. Only the first count is shown, as Details[2]. The final byte 1 is shown as bHasChanged
  // = True.
  Bytes details = Header();
  PutI32(details, 3);
  PutVar(details, 2);
  details.insert(details.end(), 24, 0xEE);
  PutVar(details, 3);
  details.insert(details.end(), 12, 0xEE);
  PutVar(details, 5);
  details.insert(details.end(), 5, 0xEE);
  details.push_back(1);

  Bytes index = Header();
  // A count of 300 is shown as-is, as BrickIndex = 300, and no node is made per entry.
  PutVar(index, 300);

  Bytes named = Header();
  // Index 1 names the data set "alpha". The name appears only in the caption.
  PutVar(named, 1);

  Bytes multiIndex = Header();
  // Four references, two of them zero. Only the two nonzero ones show nodes, but the link count is
  // 4.
  for (std::uint32_t id : {2u, 0u, 2u, 0u}) PutVar(multiIndex, id);

  Bytes texCoords = Header();
  // A TexCoordSets count of 2, then two references to container 2.
  PutVar(texCoords, 2);
  PutVar(texCoords, 2);
  PutVar(texCoords, 2);

  const std::string box = kBoundBoxShown;
  const Case cases[] = {
      {XTypes::XIndexedTriangleStripSet, strips,
       "XGeometry::XIndexedTriangleStripSet [1]\n"
       "  StripLength [2]\n"
       "    StripLength = 3\n"
       "    StripLength = 5\n"
       "  XNone [2]\n"
       "  Flags = 1\n"
       "  PrimitiveCount = 6\n" +
           box,
       6},
      {XTypes::XIndexedTriangleSet, triangles,
       "XGeometry::XIndexedTriangleSet [1]\n"
       "  Flags = 4\n"
       "  PrimitiveCount = 12\n"
       "  XNone [2]\n"
       "  XNone [2]\n" +
           box,
       6},
      {XTypes::XIndexedCustomTriangleStripSet, customStrips,
       "XGeometry::XIndexedCustomTriangleStripSet [1]\n"
       "  StripLength [1]\n"
       "    StripLength = -1\n"
       "  PrimitiveCount = 9\n"
       "  XNone [2]\n" +
           box,
       2},
      {XTypes::XSlGeoSet, sl,
       "XSlGeoSet [1]\n"
       "  Flags = 2\n"
       "  PrimitiveCount = 8\n"
       "  VertexData [1]\n"
       "    XNone [2]\n"
       "  StripLength [1]\n"
       "    StripLength = 4\n"
       "  Type = 5\n" +
           box,
       2},
      {XTypes::XPsGeoSet, ps,
       "XPsGeoSet [1]\n"
       "  PrimitiveCount = 3\n"
       "  XNone [2]\n"
       "  Type = 1\n" +
           box,
       1},
      {XTypes::XDataStreamDeclarator, declarator,
       "XDataStreamDeclarator [1]\n"
       "  FourCC = POSI\n"
       "  FVF = 322\n"
       "  Type = 1\n"
       "  Stride = 24\n"
       "  ComponentRotationMask = 7\n"
       "  ComponentTranslationMask = 8\n"
       "  BoundsComponentOffset = 0\n"
       "  PureVirtual = True\n"
       "  Method [1]\n"
       "    Method = alpha\n"
       "  Format [2]\n"
       "    Format = 0.50\n"
       "    Format = 1.50\n"
       "  ComponentFourCC [1]\n"
       "    ComponentFourCC = NORM\n"
       "  ComponentOffset [2]\n"
       "    ComponentOffset = 12\n"
       "    ComponentOffset = -12\n",
       0},
      {XTypes::XSystemStream, system,
       "XSystemStream [1]\n"
       "  FourCC = POSI\n"
       "  Stride = 12\n"
       "  FVF = 2\n"
       "  VertexCount = 100\n"
       "  ComponentFourCC [1]\n"
       "    ComponentFourCC = POSI\n"
       "  ComponentOffset [1]\n"
       "    ComponentOffset = 0\n"
       "  BoundsComponentOffset = 0\n"
       "  ComponentRotationMask = 1\n"
       "  ComponentTranslationMask = 2\n"
       "  Data = #2\n",
       0},
      {XTypes::XStreamSet, streams,
       "XStreamSet [1]\n"
       "  SystemStreams [1]\n"
       "    XNone [2]\n"
       "  XNone [2]\n",
       2},
      {XTypes::XBrickGeometry, brick, "XBrickGeometry [1]\n  XNone [2]\n" + box, 2},
      {XTypes::XBrickDetails, details,
       "XBrickDetails [1]\n"
       "  TeamColour = 3\n"
       "  Details[2]\n"
       "  bHasChanged = True\n",
       0},
      {XTypes::XBrickIndexSet, index, "XBrickIndexSet [1]\n  BrickIndex = 300\n", 0},
      {XTypes::XPsVertexDataSet, named, "XPsVertexDataSet [1] \"alpha\"\n", 0},
      {XTypes::XMultiIndexSet, multiIndex, "XMultiIndexSet [1]\n  XNone [2]\n  XNone [2]\n", 4},
      {XTypes::XMultiTexCoordSet, texCoords,
       "XVertexDataSet::XTexCoordSet::XMultiTexCoordSet [1]\n"
       "  TexCoordSets [2]\n"
       "    XNone [2]\n"
       "    XNone [2]\n",
       2},
  };
  for (const Case& k : cases) {
    // Each case walks in the Q3D edition and is labelled with its type name in failures.
    WalkDoc d(Edition::Q3D);
    ExpectScriptReads(d, k.type, k.body, k.dump, k.links, XTypeName(k.type));
  }
}

TEST(GeometryScripts, BrickDetailSizesMustFitInTheBody) {
  // Each of the three counts, far too large for its body, ends the script with a read error.
  for (int which = 0; which < 3; ++which) {
    Bytes b = Header();
    PutI32(b, 0);
    for (int i = 0; i < 3; ++i) PutVar(b, i == which ? 0x0FFFFFFFu : 0u);
    b.insert(b.end(), 64, 0);
    WalkDoc d;
    TContainer* c = d.Add(XTypes::XBrickDetails, b);
    d.Walk(c);
    // Exactly one error is expected: the walk stops at the first oversized count.
    ASSERT_EQ(d.tree.Errors.size(), 1u) << which;
    EXPECT_EQ(d.tree.Errors[0].Message,
              "Error \"EReadError\" in AddClassTree() on XBrickDetails [1] ");
    const TClassNode& node = *d.tree.Root.Children()[0];
    // When the first count is the large one, the shown node carries it (Details[268435455]).
    // Otherwise the first count is 0 and is shown as Details[0].
    EXPECT_EQ(node.Children().back()->Caption(), which == 0 ? "Details[268435455]" : "Details[0]");
  }
}

}  // namespace
}  // namespace dravik
