// The front-end control descriptors and the item descriptors: how many body bytes each script
// reads in each edition, and what the edition-dependent and self-naming scripts show.
#include <gtest/gtest.h>

#include "document/CntrSet.h"
#include "document/Format.h"
#include "schema/SchemaWalk.h"
#include "support/ScriptProbes.h"
#include "support/WalkFixture.h"

namespace dravik {
namespace {

using test::Bytes;
using test::ExpectFieldBytes;
using test::Header;
using test::PutF32;
using test::PutI32;
using test::PutVar;
using test::WalkDoc;

// Each row pairs a control script and an edition with the body bytes the script is expected to
// read. A change to a script's field layout must be matched in its row here.
TEST(FrontEndControlScripts, BytesReadPerEdition) {
  // The shared control fields are 51 bytes: 2 integers, 2 vectors, 18 strings, 1 float.
  ExpectFieldBytes({
      {XTypes::AcceptCancelButtonDesc, Edition::Q3D, 53},
      {XTypes::ChatMessagesContainer, Edition::Q3D, 5},
      {XTypes::ChatMessagesWindowDetails, Edition::Q3D, 80},
      {XTypes::CheckBoxDesc, Edition::Q3D, 68},
      {XTypes::ComboControlDesc, Edition::Q3D, 89},
      {XTypes::ControlSetupDesc, Edition::Q3D, 0},
      {XTypes::FrameBoxDesc, Edition::Q3D, 77},
      {XTypes::GraphicEqualiserDesc, Edition::Q3D, 71},
      {XTypes::InputDetailsContainer, Edition::Q3D, 12},
      {XTypes::InputEventMappingContainer, Edition::Q3D, 5},
      {XTypes::InputMappingDetails, Edition::Q3D, 1},
      {XTypes::LandscapeBoxDesc, Edition::Q3D, 83},
      {XTypes::ListBoxData, Edition::Q3D, 7},
      {XTypes::ListBoxIconColumn, Edition::Q3D, 16},
      {XTypes::ListBoxStringColumn, Edition::Q3D, 17},
      {XTypes::ListControlDesc, Edition::Q3D, 75},
      {XTypes::ListHeaderControlDesc, Edition::Q3D, 84},
      {XTypes::MenuButtonDesc, Edition::Q3D, 66},
      {XTypes::MultiStateButtonDesc, Edition::Q3D, 63},
      {XTypes::PercentButtonDesc, Edition::Q3D, 75},
      {XTypes::PictureViewDesc, Edition::Q3D, 55},
      {XTypes::QuogPotControlDesc, Edition::Q3D, 62},
      {XTypes::TitleTextDesc, Edition::Q3D, 63},
      {XTypes::WeaponControlDesc, Edition::Q3D, 64},
      // The menu description: 12 QB bytes of pop-up vectors, 5 strings, and the QB run or the
      // 1-byte Q3D field.
      {XTypes::MenuDescription, Edition::QB, 38},
      {XTypes::MenuDescription, Edition::Q3D, 7},
      {XTypes::MenuDescription, Edition::QGC, 7},
      {XTypes::MenuDescription, Edition::QUT, 6},
      {XTypes::MenuDescription, Edition::QC, 6},
      // The text box layouts differ by 54 bytes between QUT and the others.
      {XTypes::TextBoxDesc, Edition::Q3D, 73},
      {XTypes::TextBoxDesc, Edition::QUT, 127},
      {XTypes::TextEditBoxDesc, Edition::QB, 88},
      {XTypes::TextEditBoxDesc, Edition::QUT, 142},
      // Only edition QB reads past the header.
      {XTypes::TextButtonDesc, Edition::QB, 12},
      {XTypes::TextButtonDesc, Edition::Q3D, 0},
      {XTypes::TextButtonDesc, Edition::QUT, 0},
      {XTypes::MultiStateTextButtonDesc, Edition::QB, 4},
      {XTypes::MultiStateTextButtonDesc, Edition::QGC, 0},
  });
}

// Text edit boxes read 135 bytes in Q3D and 189 in QUT. The 54-byte gap is the same as between the
// plain TextBoxDesc layouts.
TEST(FrontEndItemScripts, BytesReadPerEdition) {
  // The navigable item fields are 96 bytes, of which 75 are the front-end item fields.
  ExpectFieldBytes({
      {XTypes::QXFE_ButtonHelpDesc, Edition::Q3D, 118},
      {XTypes::QXFE_TextBoxDesc, Edition::QUT, 172},
      {XTypes::QXFE_FlagObjectDesc, Edition::Q3D, 148},
      {XTypes::QXFE_GalleryImageDesc, Edition::Q3D, 83},
      {XTypes::QXFE_GalleryThumbDesc, Edition::Q3D, 115},
      {XTypes::QXFE_GapColumns, Edition::Q3D, 21},
      {XTypes::QXFE_HighlightIconColumns, Edition::Q3D, 29},
      {XTypes::QXFE_IconColumns, Edition::Q3D, 28},
      {XTypes::QXFE_ImageViewDesc, Edition::Q3D, 89},
      {XTypes::QXFE_LandscapeBoxDesc, Edition::Q3D, 114},
      {XTypes::QXFE_LevelDetails, Edition::Q3D, 31},
      {XTypes::QXFE_ListBoxContents, Edition::Q3D, 14},
      {XTypes::QXFE_ListBoxRows, Edition::Q3D, 59},
      {XTypes::QXFE_ListControlDesc, Edition::Q3D, 145},
      {XTypes::QXFE_ListDetailDesc, Edition::Q3D, 102},
      {XTypes::QXFE_MenuButtonDesc, Edition::Q3D, 138},
      {XTypes::QXFE_MenuDescription, Edition::Q3D, 94},
      {XTypes::QXFE_MeshObjectDesc, Edition::Q3D, 125},
      {XTypes::QXFE_MeshObjectParticleDesc, Edition::Q3D, 133},
      {XTypes::QXFE_NewsFeedScrollingTextDesc, Edition::Q3D, 98},
      {XTypes::QXFE_ScrollingTextDesc, Edition::QUT, 98},
      {XTypes::QXFE_PowerColumns, Edition::Q3D, 18},
      {XTypes::QXFE_QuogDesc, Edition::Q3D, 103},
      {XTypes::QXFE_QuogPotControlDesc, Edition::Q3D, 97},
      {XTypes::QXFE_ShopDesc, Edition::Q3D, 124},
      {XTypes::QXFE_StringColumns, Edition::Q3D, 50},
      {XTypes::QXFE_StringTableColumns, Edition::Q3D, 51},
      {XTypes::QXFE_TextEditBoxDesc, Edition::Q3D, 135},
      {XTypes::QXFE_TextEditBoxDesc, Edition::QUT, 189},
      {XTypes::QXFE_TitleControlDesc, Edition::Q3D, 92},
      {XTypes::QXFE_TrophyCabinetDesc, Edition::Q3D, 98},
      {XTypes::QXFE_TrophyDesc, Edition::Q3D, 100},
      {XTypes::QXFE_UnlockableItem, Edition::Q3D, 20},
      {XTypes::QXFE_UnlockableItemSet, Edition::Q3D, 1},
      {XTypes::QXFE_WeaponFactoryMeshDesc, Edition::Q3D, 75},
  });
}

// A menu description naming itself "gamma", with one menu item (container 2). The QB-only fields
// and the Q3D-only byte are written when asked for.
Bytes MenuBody(bool qb, bool q3d) {
  // Field order here must match the script's read order, because the bytes have no labels.
  Bytes b = Header();
  if (qb) {
    // Six floats, the position <1;2;3> then the scale <0.5;0.5;0.5>, shown as PopUpPosition and
    // PopUpScale.
    for (float f : {1.f, 2.f, 3.f, 0.5f, 0.5f, 0.5f}) PutF32(b, f);
  }
  // Index 1 is shown as "alpha", and 0 leaves a field empty, as DefaultCancelItem and
  // DefaultAcceptItem show.
  PutVar(b, 1);  // ActiveItem
  PutVar(b, 0);
  PutVar(b, 0);
  if (qb) PutVar(b, 2);  // AcceptEnableSwitch
  // Index 3 is shown as "gamma". The walk also stores this name on the container.
  PutVar(b, 3);          // MenuName
  PutVar(b, 0);
  if (qb) {
    PutVar(b, 0);
    PutVar(b, 0);
    // 70000 cannot survive a read narrower than 4 bytes, so the shown value proves the QB width.
    PutI32(b, 70000);  // PreventActiveUpdate, 4 bytes
    b.push_back(9);    // BackgroundShade
  }
  // When both layouts apply, this byte is read after all the QB fields, as the strip-set case
  // expects.
  if (q3d) b.push_back(7);  // PreventActiveUpdate, 1 byte
  // A MenuItems count of 1, then a reference to container 2, the ControlSetupDesc added after the
  // menu.
  PutVar(b, 1);
  PutVar(b, 2);
  return b;
}

TEST(FrontEndControlScripts, MenuDescriptionFollowsTheEdition) {
  const std::string qbHead =
      "MenuDescription [1] \"gamma\"\n"
      "  PopUpPosition = <1.00; 2.00; 3.00>\n"
      "  PopUpScale = <0.50; 0.50; 0.50>\n"
      "  ActiveItem = alpha\n"
      "  DefaultCancelItem = \n"
      "  DefaultAcceptItem = \n"
      "  AcceptEnableSwitch = beta\n"
      "  MenuName = gamma\n"
      "  InitMessages = \n"
      "  InitAlwaysMessages = \n"
      "  BackgroundImage = \n"
      "  PreventActiveUpdate = 70000\n"
      "  BackgroundShade = 9\n";
  const std::string plainHead =
      "MenuDescription [1] \"gamma\"\n"
      "  ActiveItem = alpha\n"
      "  DefaultCancelItem = \n"
      "  DefaultAcceptItem = \n"
      "  MenuName = gamma\n"
      "  InitMessages = \n";
  const std::string items =
      "  MenuItems [1]\n"
      "    ControlSetupDesc [2]\n";
  // qb and q3d choose which bytes MenuBody writes, so each body matches what the edition's script
  // reads. QGC needs the Q3D byte, and QUT needs neither.
  struct Case {
    const char* name;
    Edition edition;
    bool stripSets;  // the file holds strip sets: the QB layouts join the edition's own
    bool qb, q3d;
    std::string expected;
  };
  const Case cases[] = {
      {"QB", Edition::QB, false, true, false, qbHead + items},
      {"Q3D", Edition::Q3D, false, false, true, plainHead + "  PreventActiveUpdate = 7\n" + items},
      {"QGC", Edition::QGC, false, false, true, plainHead + "  PreventActiveUpdate = 7\n" + items},
      {"QUT", Edition::QUT, false, false, false, plainHead + items},
      // The two conditions are independent: with both layouts both fields are read.
      {"Q3D with strip sets", Edition::Q3D, true, true, true,
       qbHead + "  PreventActiveUpdate = 7\n" + items},
  };
  for (const auto& c : cases) {
    TEdition edition(c.edition);
    // The QB layouts are added to the edition before the WalkDoc is built from it.
    if (c.stripSets) edition.AddQBLayouts();
    WalkDoc d(edition);
    // Containers are numbered in the order they are added: the menu is [1] and the
    // ControlSetupDesc is [2].
    TContainer* menu = d.Add(XTypes::MenuDescription, MenuBody(c.qb, c.q3d));
    d.Add(XTypes::ControlSetupDesc, Header());
    EXPECT_EQ(d.Walk(menu), c.expected) << c.name;
    // The walk names the container from MenuName in every edition.
    EXPECT_EQ(menu->Name, "gamma") << c.name;
  }
}

// The body ends after two fields, so reading DefaultAcceptItem fails. The dump keeps an empty
// caption line, the fields read so far, and the EReadError line.
TEST(FrontEndControlScripts, MenuDescriptionWithoutItsNameHasNoCaption) {
  WalkDoc d(Edition::Q3D);
  Bytes b = Header();
  PutVar(b, 1);
  PutVar(b, 0);  // the body ends before DefaultAcceptItem
  TContainer* menu = d.Add(XTypes::MenuDescription, b);
  EXPECT_EQ(d.Walk(menu),
            "\n"
            "  ActiveItem = alpha\n"
            "  DefaultCancelItem = \n"
            "  error: Error \"EReadError\" in AddClassTree() on MenuDescription [1] \n");
}

TEST(FrontEndControlScripts, QBOnlyButtonsShowOnlyTheirNodeElsewhere) {
  const std::pair<XTypes, std::size_t> types[] = {{XTypes::TextButtonDesc, 6},
                                                  {XTypes::MultiStateTextButtonDesc, 4}};
  // In editions other than QB these scripts read nothing past the header. Only QB yields field
  // nodes: 6 for the text button and 4 for the multi-state one.
  for (auto [type, fields] : types) {
    for (Edition e : {Edition::QB, Edition::Q3D, Edition::QUT, Edition::QC}) {
      WalkDoc d(e);
      Bytes b = Header();
      b.resize(b.size() + 12, 1);  // a full QB body: 4 strings "alpha", then 1s
      TContainer* c = d.Add(type, b);
      d.Walk(c);
      // Exactly one root node, the descriptor itself.
      ASSERT_EQ(d.tree.Root.Children().size(), 1u);
      EXPECT_EQ(d.tree.Root.Children()[0]->Children().size(), e == Edition::QB ? fields : 0u)
          << XTypeName(type) << " in edition " << static_cast<int>(e);
      // Unread body bytes in the other editions raise no error.
      EXPECT_TRUE(d.tree.Errors.empty());
    }
  }
}

// The labels are shown as the script spells them, "AllowedDuplacates" included.
TEST(FrontEndControlScripts, InputMappingShowsItsLabelsAsTheyStand) {
  WalkDoc d(Edition::Q3D);
  Bytes m = Header();
  PutVar(m, 1);  // Message
  PutVar(m, 0);
  // Two entries, 3 and 0xFF. 0xFF is shown as -1, so they are signed bytes.
  PutVar(m, 2);  // AllowedDuplacates [2]
  m.push_back(3);
  m.push_back(0xFF);
  // One InputMappings entry, a reference to container 2, which is walked in place under the list.
  PutVar(m, 1);  // InputMappings [1]
  PutVar(m, 2);
  m.push_back(4);  // Group
  TContainer* mapping = d.Add(XTypes::InputEventMappingContainer, m);
  Bytes in = Header();
  // Three 4-byte integers: Type 1, shown through InputTypeNames[1], Key 65 and JoystickAxis -1.
  PutI32(in, 1);
  PutI32(in, 65);
  PutI32(in, -1);
  d.Add(XTypes::InputDetailsContainer, in);
  const std::string shown = d.Walk(mapping);
  EXPECT_EQ(shown,
            "InputEventMappingContainer [1]\n"
            "  Message = alpha\n"
            "  FEResourceID = \n"
            "  AllowedDuplacates [2]\n"
            "    AllowedDuplacates = 3\n"
            "    AllowedDuplacates = -1\n"
            "  InputMappings [1]\n"
            "    InputDetailsContainer [2]\n"
            "      InputDetailsContainer.Type = " +
                std::string(InputTypeNames[1]) +
                "\n"
                "      InputDetailsContainer.Key = 65\n"
                "      InputDetailsContainer.JoystickAxis = -1\n"
                "  Group = 4\n");
  // After the walk the mapping container carries a set handle whose Count is 1.
  ASSERT_TRUE(mapping->SetHandle);
  EXPECT_EQ(mapping->SetHandle->Count, 1);
}

// The 4 leading strings plus the 51 control-field bytes give the 55 bytes the byte table lists for
// PictureViewDesc.
TEST(FrontEndControlScripts, ControlFieldsNameTheDescriptor) {
  // A picture view: 4 strings, then the control fields, whose ItemName (the 9th field) names it.
  for (std::uint32_t name : {2u, 0u}) {
    WalkDoc d;
    Bytes b(kBodyHeaderSize + 55, 0);
    // 4 leading one-byte strings, then 32 bytes of the two integers and two vectors, then 4
    // one-byte strings put ItemName at body offset 40.
    b[kBodyHeaderSize + 4 + 32 + 4] = static_cast<std::uint8_t>(name);
    TContainer* c = d.Add(XTypes::PictureViewDesc, b);
    d.Walk(c);
    ASSERT_TRUE(d.tree.Errors.empty());
    const TClassNode& node = *d.tree.Root.Children()[0];
    EXPECT_EQ(node.Caption(), name ? "PictureViewDesc [1] \"beta\"" : "PictureViewDesc [1]");
    // Child 12 is ItemName: it follows the 4 leading strings and the 8 control fields before it.
    EXPECT_EQ(node.Children()[12]->Caption(), name ? "ItemName = beta" : "ItemName = ");
  }
}

TEST(FrontEndItemScripts, LevelDetailsKeepTheirCaptionUntilTheNextWalk) {
  WalkDoc d;
  Bytes b(kBodyHeaderSize + 31, 0);
  // Index 1 makes Frontend_Name "alpha".
  b[kBodyHeaderSize] = 1;  // Frontend_Name
  TContainer* c = d.Add(XTypes::QXFE_LevelDetails, b);
  const std::string first = d.Walk(c);
  // The first walk's caption has no quoted name, even though that walk sets c->Name.
  EXPECT_EQ(first.substr(0, first.find('\n')), "QXFE_LevelDetails [1]");
  EXPECT_EQ(c->Name, "alpha");
  TClassTree again;
  // A fresh walk into a new tree picks up the name stored on the container, so the caption now
  // shows it.
  AddClassTree(d.doc, c, again);
  EXPECT_EQ(again.Root.Children()[0]->Caption(), "QXFE_LevelDetails [1] \"alpha\"");
  EXPECT_TRUE(d.tree.Errors.empty() && again.Errors.empty());
}

TEST(FrontEndItemScripts, LeadingReferenceIsTheFirstChildAndItemsNameThemselves) {
  WalkDoc d(Edition::Q3D);
  // A trophy cabinet: a reference to a trophy, a list of two trophies, then the navigable fields,
  // whose ItemName "gamma" comes after 92 bytes.
  Bytes b = Header();
  // A leading reference to container 2, then a Trophies count of 2 with references to containers 2
  // and 3.
  PutVar(b, 2);
  PutVar(b, 2);
  PutVar(b, 2);
  PutVar(b, 3);
  // 92 zero bytes, the one-byte ItemName and 3 more make up the 96 navigable bytes.
  b.resize(b.size() + 92, 0);
  PutVar(b, 3);  // ItemName
  b.resize(b.size() + 3, 0);
  TContainer* cabinet = d.Add(XTypes::QXFE_TrophyCabinetDesc, b);
  for (std::uint8_t name : {std::uint8_t{1}, std::uint8_t{2}}) {
    // Each trophy body has the 100 bytes its byte-table row lists. Its ItemName sits 92 bytes
    // after the first 4, naming the two trophies "alpha" and "beta".
    Bytes t(kBodyHeaderSize + 100, 0);
    t[kBodyHeaderSize + 4 + 92] = name;
    d.Add(XTypes::QXFE_TrophyDesc, t);
  }
  d.Walk(cabinet);
  ASSERT_TRUE(d.tree.Errors.empty()) << DumpClassTree(d.tree);
  const TClassNode& node = *d.tree.Root.Children()[0];
  EXPECT_EQ(node.Caption(), "QXFE_TrophyCabinetDesc [1] \"gamma\"");
  ASSERT_GE(node.Children().size(), 2u);
  EXPECT_EQ(node.Children()[0]->Caption(), "QXFE_TrophyDesc [2] \"alpha\"");
  EXPECT_EQ(node.Children()[1]->Caption(), "Trophies [2]");
  EXPECT_EQ(node.Children()[1]->Children()[1]->Caption(), "QXFE_TrophyDesc [3] \"beta\"");
  // Three links: the leading reference and both list entries. Childs[0] is the same pointer as
  // container 2's.
  ASSERT_EQ(cabinet->Childs.size(), 3u);
  EXPECT_EQ(cabinet->Childs[0], d.doc.Containers[2]);
}

}  // namespace
}  // namespace dravik
