/*
 * Tests the scene-graph scripts. It checks how the body layouts of shapes, skin shapes and groups
 * change with the edition, and how a graph set is shown deep in the tree. It also checks which
 * counts and reference lists appear, that sizes read from a body must fit in it, and which images
 * a container sets on the nodes above it. Most bodies end with node bounds from PutNodeBounds, and
 * XNone containers serve as reference targets. The tests either compare dumps or look into the
 * class tree and the container's Childs.
 */
#include <gtest/gtest.h>

#include <optional>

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
using test::PutVar;
using test::WalkDoc;

// The node bounds that end most scene-graph bodies, then the name's string index. In QC the four
// floats go to the caption and a bound box, its mode and 4 passed bytes follow.
void PutNodeBounds(Bytes& b, bool qc, std::uint32_t name) {
  // Shown as a Bounds line outside QC and in the caption in QC.
  for (float f : {0.f, 1.f, 0.f, 2.5f}) PutF32(b, f);
  if (qc) {
    // QC: a zero bound box, mode 0 and -1 in the 4 passed bytes.
    for (int i = 0; i < 6; ++i) PutF32(b, 0);
    PutI32(b, 0);
    PutI32(b, -1);
  } else {
    // Mode 0 shows as kUpdateModeStatic.
    PutI32(b, 0);
  }
  PutVar(b, name);
}

// An edition of the matrix. Q3D has none of the layout flags these scripts test.
struct EditionCase {
  const char* name;
  Edition edition;
};
const EditionCase kQ3D{"Q3D", Edition::Q3D};
const EditionCase kQUT{"QUT", Edition::QUT};
const EditionCase kQP{"QP", Edition::QP};
const EditionCase kQGC{"QGC", Edition::QGC};
const EditionCase kQC{"QC", Edition::QC};

TEST(SceneGraphScripts, BodiesFollowTheEdition) {
  // `layout` is what differs between the editions: for XShape the bytes between its second
  // reference and its bounds, for XSkinShape the references after SortKey, for XGroup the bytes
  // after its first reference. Every reference points at container 2.
  struct Case {
    XTypes type;
    EditionCase edition;
    int layout;
    std::size_t links;
  };
  // The link counts follow the layout. A Q3D skin shape has 1 bone, 2 references and 1 layout
  // reference, 4 links; QUT's 3 give 6, and QGC's 0 give 3.
  const Case cases[] = {
      {XTypes::XShape, kQ3D, 5, 2},     {XTypes::XShape, kQUT, 7, 2},
      {XTypes::XShape, kQP, 0, 2},      {XTypes::XShape, kQGC, 4, 2},
      {XTypes::XShape, kQC, 5, 2},      {XTypes::XSkinShape, kQ3D, 1, 4},
      {XTypes::XSkinShape, kQUT, 3, 6}, {XTypes::XSkinShape, kQP, 1, 4},
      {XTypes::XSkinShape, kQGC, 0, 3}, {XTypes::XSkinShape, kQC, 1, 4},
      {XTypes::XGroup, kQ3D, 0, 2},     {XTypes::XGroup, kQUT, 0, 2},
      {XTypes::XGroup, kQP, 0, 2},      {XTypes::XGroup, kQGC, 0, 2},
      {XTypes::XGroup, kQC, 1, 2},
  };
  for (const Case& k : cases) {
    const bool qc = k.edition.edition == Edition::QC;
    Bytes b = Header();
    switch (k.type) {
      case XTypes::XShape:
        // XShape: 4 passed bytes and two references, then the edition's filler.
        b.insert(b.end(), 4, 0xEE);
        PutVar(b, 2);
        PutVar(b, 2);
        b.insert(b.end(), static_cast<std::size_t>(k.layout), 0xEE);
        break;
      case XTypes::XSkinShape:
        PutVar(b, 1);  // Bones
        PutVar(b, 2);
        PutI32(b, 7);  // Flags
        PutVar(b, 2);
        PutVar(b, 2);
        PutI32(b, 9);  // SortKey
        // Each layout entry is one more reference to container 2.
        for (int i = 0; i < k.layout; ++i) PutVar(b, 2);
        break;
      default:
        PutVar(b, 2);
        // XGroup: the edition's bytes after its first reference, then a child list of one.
        b.insert(b.end(), static_cast<std::size_t>(k.layout), 0xEE);
        PutVar(b, 1);  // childs
        PutVar(b, 2);
        break;
    }
    PutNodeBounds(b, qc, 1);
    WalkDoc d(k.edition.edition);
    TContainer* c = d.Add(k.type, b);
    d.Add(XTypes::XNone, Header());
    d.Walk(c);
    const std::string where = std::string(XTypeName(k.type)) + " in " + k.edition.name;
    EXPECT_TRUE(d.tree.Errors.empty()) << where << "\n" << DumpClassTree(d.tree);
    ASSERT_EQ(d.tree.Root.Children().size(), 1u) << where;
    const TClassNode& node = *d.tree.Root.Children()[0];
    const std::string caption = Format("%s [1] \"alpha\"", {XTypeName(k.type)});
    // In QC the bounds go into the caption instead of a Bounds line.
    EXPECT_EQ(node.Caption(), qc ? caption + " [0.00; 1.00; 0.00; 2.50]" : caption) << where;
    ASSERT_FALSE(node.Children().empty()) << where;
    // The name index is read last, so its line comes last in every layout.
    EXPECT_EQ(node.Children().back()->Caption(), "Name = alpha") << where;
    EXPECT_EQ(c->Childs.size(), k.links) << where;
    for (const TContainer* link : c->Childs) EXPECT_EQ(link, d.doc.Containers[2]) << where;
  }
}

TEST(SceneGraphScripts, GraphSetShowsOnlyItsFirstEntryDeepInTheTree) {
  struct Case {
    int level;
    std::vector<std::string> shown;
  };
  // At levels 0 and 6 both entries are shown; at level 7 only the first.
  const Case cases[] = {{0, {"<alpha>", "<beta>"}}, {6, {"<alpha>", "<beta>"}}, {7, {"<alpha>"}}};
  for (const Case& k : cases) {
    WalkDoc d;
    Bytes b;  // no header bytes
    PutVar(b, 2);
    // Each entry is a 16-byte GUID, a reference and a name index.
    for (std::uint32_t entry : {1u, 2u}) {
      b.insert(b.end(), 16, 0xAB);  // GUID
      PutVar(b, entry + 1);         // containers 2 and 3
      PutVar(b, entry);             // the entry's name
    }
    TContainer* set = d.Add(XTypes::XGraphSet, b);
    d.Add(XTypes::XNone, Header());
    d.Add(XTypes::XNone, Header());
    TClassNode* parent = &d.tree.Root;
    // Builds a chain of `level` plain nodes, so that the set is added at that depth.
    for (int i = 0; i < k.level; ++i) parent = parent->Add("level");
    TClassNode* node = AddClassTree(d.doc, set, d.tree, parent);
    // AddClassTree returns the set's own node, not the parent it was given.
    ASSERT_NE(node, parent);
    EXPECT_TRUE(d.tree.Errors.empty());
    EXPECT_EQ(node->Caption(), "XGraphSet [1]") << "the entries' names do not name the set";
    EXPECT_EQ(node->ImageIndex, 4);
    std::vector<std::string> entries;
    for (const auto& child : node->Children()) {
      entries.push_back(child->Caption());
      // Each entry node holds exactly one child, the container it refers to.
      ASSERT_EQ(child->Children().size(), 1u);
    }
    EXPECT_EQ(entries, k.shown) << "level " << k.level;
    EXPECT_EQ(node->Children()[0]->Children()[0]->Caption(), "XNone [2]");
    // Links are made for every entry, even when fewer entries are shown.
    ASSERT_EQ(set->Childs.size(), 2u) << "every entry is linked, level " << k.level;
    EXPECT_EQ(set->Childs[0], d.doc.Containers[2]);
    EXPECT_EQ(set->Childs[1], d.doc.Containers[3]);
  }
}

TEST(SceneGraphScripts, ShownCountsAndReferenceLists) {
  struct Case {
    const char* what;
    XTypes type;
    Bytes body;
    std::string dump;
    std::size_t links;
  };
  Bytes collision = Header();
  for (float f : {0.5f, 0.25f, 2.f}) PutF32(collision, f);
  PutVar(collision, 3);
  // Indices take 2 bytes each, so 3 indices take 6 bytes.
  collision.insert(collision.end(), 6, 0xEE);  // 3 indices
  PutVar(collision, 2);
  // Vertices take 4 bytes each, so 2 vertices take 8 bytes.
  collision.insert(collision.end(), 8, 0xEE);  // 2 vertices
  PutNodeBounds(collision, false, 2);

  Bytes noInfo = Header();
  PutVar(noInfo, 0);
  Bytes info = Header();
  PutVar(info, 2);
  PutVar(info, 2);
  // Two references, 2 and 0. Only the 2 shows a line, yet both count as links.
  PutVar(info, 0);

  Bytes light = Header();
  for (float f : {1.f, 2.f, 3.f, 10.f, 0.5f, 0.25f, 0.75f}) PutF32(light, f);
  // 2 passed bytes between the attenuation floats and the 3 × 3 block.
  light.insert(light.end(), 2, 0xEE);
  for (int row = 0; row < 3; ++row)
    for (int i = 0; i < 3; ++i) PutF32(light, static_cast<float>(row * 3 + i));
  PutNodeBounds(light, false, 3);

  Bytes detail = Header();
  detail.insert(detail.end(), 12, 0xEE);
  PutVar(detail, 2);
  // A count of 2 and the 16 bytes after it; the switch shows no lines for them.
  detail.insert(detail.end(), 8 + 8, 0xEE);

  const Case cases[] = {
      {"collision geometry", XTypes::XCollisionGeometry, collision,
       "XCollisionGeometry [1] \"beta\"\n"
       "  Restitution = 0.50\n"
       "  Friction = 0.25\n"
       "  Mass = 2.00\n"
       "  Indices = 3\n"
       "  Vertices = 2\n"
       "  Bounds = [0.00; 1.00; 0.00; 2.50]\n"
       "  BoundMode = kUpdateModeStatic\n"
       "  Name = beta\n",
       0},
      {"info node without references", XTypes::XZypInfoNode, noInfo, "XZypInfoNode [1]\n", 0},
      {"info node with two", XTypes::XZypInfoNode, info,
       "XZypInfoNode [1]\n"
       "  XNone [2]\n",
       2},
      {"point light", XTypes::XPointLight, light,
       "XPointLight [1] \"gamma\"\n"
       "  Pos = <1.00; 2.00; 3.00>\n"
       "  Range = 10.00\n"
       "  ConstantAttenuation = 0.50\n"
       "  LinearAttenuation = <0.25; 0.75>\n"
       "  QuadraticAttenuation = <0.00; 1.00; 2.00>\n"
       "  QuadraticAttenuation = <3.00; 4.00; 5.00>\n"
       "  QuadraticAttenuation = <6.00; 7.00; 8.00>\n"
       "  Bounds = [0.00; 1.00; 0.00; 2.50]\n"
       "  BoundMode = kUpdateModeStatic\n"
       "  Name = gamma\n",
       0},
      {"detail switch", XTypes::XDetailSwitch, detail, "XDetailSwitch [1]\n", 0},
  };
  for (const Case& k : cases) {
    WalkDoc d(Edition::Q3D);
    ExpectScriptReads(d, k.type, k.body, k.dump, k.links, k.what, [&](const TContainer& c) {
      if (k.type == XTypes::XZypInfoNode) {
        EXPECT_NE(c.SetHandle, nullptr) << "the count has its handle without a list node";
      }
    });
  }
}

TEST(SceneGraphScripts, SizesReadFromTheBodyMustFitInIt) {
  // Counts far beyond the body end the container's script with a read error; nothing is read
  // outside the body and the nodes made before stay.
  struct Case {
    XTypes type;
    Bytes body;
    const char* lastShown;
  };
  Bytes indices = Header();
  for (int i = 0; i < 3; ++i) PutF32(indices, 0);
  PutVar(indices, 0x0FFFFFFF);  // the largest varint: 2 x 268435455 bytes
  indices.insert(indices.end(), 40, 0);
  Bytes vertices = Header();
  for (int i = 0; i < 3; ++i) PutF32(vertices, 0);
  PutVar(vertices, 1);
  vertices.insert(vertices.end(), 2, 0);
  PutVar(vertices, 6);  // 24 bytes, 21 there
  vertices.insert(vertices.end(), 21, 0);
  Bytes detail = Header();
  detail.insert(detail.end(), 12, 0);
  PutVar(detail, 0x0FFFFFFF);
  // The count far exceeds the 8 bytes left.
  detail.insert(detail.end(), 8, 0);
  const Case cases[] = {
      {XTypes::XCollisionGeometry, indices, "Indices = 268435455"},
      {XTypes::XCollisionGeometry, vertices, "Vertices = 6"},
      {XTypes::XDetailSwitch, detail, "XDetailSwitch [1]"},
  };
  for (const Case& k : cases) {
    WalkDoc d(Edition::Q3D);
    TContainer* c = d.Add(k.type, k.body);
    const std::string dump = d.Walk(c);
    // Exactly one error, whose message names the type and id.
    ASSERT_EQ(d.tree.Errors.size(), 1u) << dump;
    EXPECT_EQ(d.tree.Errors[0].Message,
              Format("Error \"EReadError\" in AddClassTree() on %s [1] ", {XTypeName(k.type)}));
    const TClassNode& node = *d.tree.Root.Children()[0];
    // The last line shown before the error: the last child's caption, or the node's own caption
    // when no child was made.
    const std::string last =
        node.Children().empty() ? node.Caption() : node.Children().back()->Caption();
    EXPECT_EQ(last, k.lastShown);
  }
}

TEST(SceneGraphScripts, ParentImagesMarkTheNodesAbove) {
  // The container is walked under the last of a chain of nodes; the images of the chain after.
  struct Case {
    XTypes type;
    EditionCase edition;
    int chain;
    std::vector<int> images;
  };
  // Images are listed from the top of the chain down, the last being the direct parent. In QP an
  // interior node marks its parent and the node two above that parent with 2; in Q3D it marks only
  // its parent. A bin selector marks nothing in QUT, and collision data marks its parent with 5.
  const Case cases[] = {
      {XTypes::XInteriorNode, kQP, 3, {2, 0, 2}}, {XTypes::XInteriorNode, kQ3D, 3, {0, 0, 2}},
      {XTypes::XInteriorNode, kQP, 2, {0, 2}},  // no grandparent: the tree's root is no node
      {XTypes::XInteriorNode, kQP, 1, {2}},       {XTypes::XBinSelector, kQP, 2, {0, 2}},
      {XTypes::XBinSelector, kQUT, 2, {0, 0}},    {XTypes::XCollisionData, kQ3D, 2, {0, 5}},
  };
  for (const Case& k : cases) {
    Bytes b = Header();
    switch (k.type) {
      case XTypes::XInteriorNode:
        PutVar(b, 0);
        PutNodeBounds(b, false, 1);
        break;
      case XTypes::XBinSelector:
        b.insert(b.end(), {1, 2});
        PutVar(b, 0);
        break;
      // Three zero bytes for the collision data.
      default: b.insert(b.end(), {0, 0, 0}); break;
    }
    WalkDoc d(k.edition.edition);
    TContainer* c = d.Add(k.type, b);
    std::vector<TClassNode*> chain;
    TClassNode* parent = &d.tree.Root;
    for (int i = 0; i < k.chain; ++i) chain.push_back(parent = parent->Add("above"));
    AddClassTree(d.doc, c, d.tree, parent);
    const std::string where = std::string(XTypeName(k.type)) + " in " + k.edition.name;
    EXPECT_TRUE(d.tree.Errors.empty()) << where;
    std::vector<int> images;
    for (const TClassNode* n : chain) {
      images.push_back(n->ImageIndex);
      // Each chain node's selected image must follow its image.
      EXPECT_EQ(n->SelectedIndex(), n->ImageIndex) << where;
    }
    EXPECT_EQ(images, k.images) << where;
    // The tree's root is never marked, even where a mark would reach it.
    EXPECT_EQ(d.tree.Root.ImageIndex, 0) << where;
  }
}

}  // namespace
}  // namespace dravik
