// The class tree's menu: which structure commands each kind of node is offered, the menu's items as
// its opening sets them, and the file name an export proposes.
#include "AppTestSupport.h"

#include <functional>

#include <QAction>
#include <QMenu>

#include "app/pages/StructureCommands.h"
#include "schema/EditHandles.h"

using namespace dravik;
using namespace dravik::test;

namespace {

// The items a state offers, by name; "Q3D" and "noQ3D" only where the rule set it.
QString Offered(const TPopupMenuState& s) {
  // Builds the space-separated list that each case's offered string is compared with, walking the
  // items in this array's order, so every expected string must name its items in this order. For
  // example, a state with only Export set and ExportQ3D holding false yields "Export noQ3D".
  QStringList on;
  const std::pair<bool, const char*> items[] = {
      {s.ChangeValue, "ChangeValue"},
      {s.Export, "Export"},
      {s.Import, "Import"},
      {s.DeleteCntr, "DeleteCntr"},
      {s.InsertCntr, "InsertCntr"},
      {s.InsertInXGraph, "InsertInXGraph"},
      {s.DeleteFromXGraph, "DeleteFromXGraph"},
      {s.XColor4ubSet, "XColor4ubSet"},
      {s.AddXResource, "AddXResource"},
      {s.ResourceItems, "ResourceItems"},
      {s.FixXString, "FixXString"},
      {s.AddXValue, "AddXValue"},
      {s.DeleteXValue, "DeleteXValue"},
  };
  for (const auto& [enabled, name] : items)
    if (enabled) on << QString::fromLatin1(name);
  // ExportQ3D is optional: when the rules leave it unset, neither "Q3D" nor "noQ3D" appears, which
  // is why the value and graph cases expect no export word at all.
  if (s.ExportQ3D) on << (*s.ExportQ3D ? QStringLiteral("Q3D") : QStringLiteral("noQ3D"));
  // A state with nothing enabled and no ExportQ3D joins an empty list, giving the empty string
  // that the "none selected" and plain-node cases expect.
  return on.join(u' ');
}

// Small class trees made by hand: containers of a list and the nodes a walk would show for them.
struct Trees {
  // Owns every container the helpers make; the tree's nodes only point into it.
  TContainers list;
  TClassTree tree;

  // The container added here takes index 0, so each container made later gets the list's count as
  // its index: 1, 2, 3 in order of creation.
  Trees() { list.Add(std::make_unique<TContainer>(&list, 0)); }
  TContainer* Make(XTypes type) {
    // The index is the count before the add, which keeps indices consecutive with positions in the
    // list.
    auto c = std::make_unique<TContainer>(&list, list.Count());
    c->Type = type;
    // The raw pointer is taken before ownership moves into the list; it stays usable for as long
    // as this Trees object lives.
    TContainer* made = c.get();
    list.Add(std::move(c));
    return made;
  }
  TClassNode* Top(XTypes type) { return tree.Root.Add("top", 0, Make(type)); }
  // The label serves as both the node's caption and the value's Name; the caption check below
  // expects "Change [Size]" for a value named "Size".
  static TClassNode* Value(TClassNode* under, const char* label) {
    auto value = std::make_shared<TCntrVal>();
    value->Name = label;
    return under->Add(label, 0, value);
  }
  // A group whose reference list "childs" holds one container; returns the member's node.
  TClassNode* ListMember(XTypes type) {
    TClassNode* top = Top(XTypes::XGroup);
    TContainer* holder = top->AsContainer();
    // The list node sits between the group and its member, and its TCntrSet refers back to the
    // group's container, which is how the rules can tell a list member from a container that is
    // merely below another one.
    TClassNode* members = top->Add("childs [1]", 0, std::make_shared<TCntrSet>(holder, 3, 1));
    return members->Add("member", 0, Make(type));
  }
  // An entry node of a graph set, with nodes of the given containers below it (null: a plain node).
  TClassNode* GraphEntry(std::vector<XTypes> below) {
    TClassNode* set = Top(XTypes::XGraphSet);
    TClassNode* entry = set->Add("<entry>");
    for (XTypes type : below)
      entry->Add("below", 0, type == XTypes::XNone ? TNodeData{} : TNodeData{Make(type)});
    return entry;
  }
  // A data bank node with its "ColorResources" lists showing the given containers first.
  TClassNode* Bank(std::vector<const char*> colourFirsts) {
    TClassNode* bank = Top(XTypes::XDataBank);
    // An int resource list comes before the colour lists, so the rules must look past it to find
    // the first "ColorResources" list.
    bank->Add("IntResources [1]")->Add("XIntResourceDetails [2] \"Lives\"");
    for (const char* first : colourFirsts) {
      TClassNode* colours = bank->Add("ColorResources [1]");
      // An empty label adds the colour list with nothing below it, as the "only the first colour
      // list decides" case needs.
      if (*first) colours->Add(first);
    }
    return bank;
  }
  TClassNode* ArrayNode() {
    TClassNode* top = Top(XTypes::XSkin);
    // The array node holds int32 values of the skin container; nodes made below it with Value
    // count as its elements.
    return top->Add("Weights [2]", 0,
                    std::make_shared<TSetCntr>(top->AsContainer(), 3, 2, vkInt32));
  }
};

}  // namespace

class StructureMenuTest : public QObject {
  Q_OBJECT

 private slots:
  // Each case builds its node in a fresh Trees, calls PopupMenuRules with the case's completeness
  // and Q3D flags, and compares the enabled items by name.
  void rulesByNode() {
    using Build = std::function<TClassNode*(Trees&)>;
    struct Case {
      const char* what;
      Build node;
      // Passed as the second argument: whether the class tree's build finished. Cases built with
      // false lose Import and InsertCntr, or every graph item.
      bool complete;
      bool q3d;
      const char* offered;
    };
    const Case cases[] = {
        {"none selected", [](Trees&) { return nullptr; }, true, false, ""},
        {"the root container: no import, no delete", [](Trees& t) { return t.Top(XTypes::XGroup); },
         true, false, "Export noQ3D"},
        {"a member of a reference list", [](Trees& t) { return t.ListMember(XTypes::XGroup); },
         true, false, "Export Import DeleteCntr InsertCntr noQ3D"},
        {"the same after an incomplete build",
         [](Trees& t) { return t.ListMember(XTypes::XGroup); }, false, false,
         "Export DeleteCntr noQ3D"},
        {"a container below a container, not in a list",
         [](Trees& t) { return t.Top(XTypes::XGroup)->Add("single", 0, t.Make(XTypes::XShape)); },
         true, false, "Export Import DeleteCntr noQ3D"},
        {"a container leading to an emitter",
         [](Trees& t) {
           TClassNode* n = t.Top(XTypes::XGroup);
           // A container counts as leading to an emitter only when the emitter is its first child
           // link; the nullptr case below shows that a later link does not count.
           n->AsContainer()->Childs = {t.Make(XTypes::ParticleEmitterContainer)};
           return n;
         },
         true, false, "Export Q3D"},
        {"the same while edition Q3D (or QGC) is chosen",
         [](Trees& t) {
           TClassNode* n = t.Top(XTypes::XGroup);
           n->AsContainer()->Childs = {t.Make(XTypes::ParticleEmitterContainer)};
           return n;
         },
         true, true, "Export noQ3D"},
        {"an emitter that is not the first link",
         [](Trees& t) {
           TClassNode* n = t.Top(XTypes::XGroup);
           n->AsContainer()->Childs = {nullptr, t.Make(XTypes::ParticleEmitterContainer)};
           return n;
         },
         true, false, "Export noQ3D"},
        {"a graph entry holding one container",
         [](Trees& t) { return t.GraphEntry({XTypes::XGroup}); }, true, false,
         "InsertInXGraph DeleteFromXGraph"},
        {"a graph entry after an incomplete build",
         [](Trees& t) { return t.GraphEntry({XTypes::XGroup}); }, false, false, ""},
        {"a graph entry holding more than its container",
         [](Trees& t) {
           // A second node below the entry keeps InsertInXGraph but drops DeleteFromXGraph.
           return t.GraphEntry({XTypes::XGroup, XTypes::XNone});
         },
         true, false, "InsertInXGraph"},
        {"a graph entry whose first node is no container",
         [](Trees& t) { return t.GraphEntry({XTypes::XNone}); }, true, false, ""},
        {"a graph entry naming no container", [](Trees& t) { return t.GraphEntry({}); }, true,
         false, ""},
        {"a value", [](Trees& t) { return Trees::Value(t.Top(XTypes::XSkin), "Size"); }, true,
         false, "ChangeValue"},
        {"a value array", [](Trees& t) { return t.ArrayNode(); }, true, false, "AddXValue"},
        {"an element of a value array", [](Trees& t) { return Trees::Value(t.ArrayNode(), "1"); },
         true, false, "ChangeValue DeleteXValue"},
        {"a plain node below a value array", [](Trees& t) { return t.ArrayNode()->Add("plain"); },
         true, false, ""},
        {"a data bank", [](Trees& t) { return t.Bank({"XColorResourceDetails [3] \"Sky\""}); },
         true, false, "Export AddXResource ResourceItems noQ3D"},
        {"a data bank whose colour list holds string resources",
         [](Trees& t) { return t.Bank({"XStringResourceDetails [3] \"Title\""}); }, true, false,
         "Export AddXResource FixXString noQ3D"},
        {"only the first colour list decides",
         [](Trees& t) {
           // The first colour list is empty and the second holds a string resource, yet the result
           // still offers ResourceItems rather than FixXString.
           return t.Bank({"", "XStringResourceDetails [3] \"Title\""});
         },
         true, false, "Export AddXResource ResourceItems noQ3D"},
        {"a colour set", [](Trees& t) { return t.Top(XTypes::XColor4ubSet); }, true, false,
         "Export XColor4ubSet noQ3D"},
    };
    for (const Case& k : cases) {
      // A new Trees for each case restarts container indices at 1 and keeps nodes from earlier
      // cases out of the tree.
      Trees t;
      const TPopupMenuState s = PopupMenuRules(k.node(t), k.complete, k.q3d);
      // On failure the message shows the case's description together with the items that were
      // actually offered.
      QVERIFY2(Offered(s) == QString::fromLatin1(k.offered),
               qPrintable(QStringLiteral("%1: %2").arg(k.what, Offered(s))));
    }

    Trees t;
    QCOMPARE(
        PopupMenuRules(Trees::Value(t.Top(XTypes::XSkin), "Size"), true, false).ChangeValueCaption,
        std::string("Change [Size]"));
    // A container node carries no value name, so the caption falls back to the generic text.
    QCOMPARE(PopupMenuRules(t.Top(XTypes::XSkin), true, false).ChangeValueCaption,
             std::string("Change value"));
  }

  // Every proposal must stay under 200 UTF-8 bytes, and multibyte names are cut at whole
  // characters. For example, 193 x's plus "_5.zyp" come to 199 bytes.
  void proposedExportName() {
    const std::string wide(300, 'x');
    std::string accents;
    // 150 two-byte characters make 300 bytes; 96 of them (192 bytes) plus "_7.zyp" make 198, while
    // 97 would reach exactly 200 and fail the check.
    for (int i = 0; i < 150; ++i) accents += "\xC3\xA9";  // é
    std::string faces;
    // Four-byte characters fit 48 times: 192 bytes plus the 6-byte suffix is 198, and a 49th would
    // pass 199.
    for (int i = 0; i < 60; ++i) faces += "\xF0\x9F\x98\x80";  // four bytes, two code units
    struct Case {
      std::string name;
      std::int32_t id;
      QString proposal;
    };
    const Case cases[] = {
        {"sub", 1, "sub_1.zyp"},
        {"a/b:c\\d\\", 12, "a_b_c_d__12.zyp"},
        {"", 3, "_3.zyp"},
        {"tab\tnew\nline\x7f", 2, "tabnewline_2.zyp"},
        {wide, 5, QString(193, u'x') + "_5.zyp"},
        {accents, 7, QString(96, QChar(0xE9)) + "_7.zyp"},
        {faces, 4, QString::fromUtf8(faces.substr(0, 48 * 4)) + "_4.zyp"},
    };
    for (const Case& k : cases) {
      const QString proposal = ProposedExportName(k.name, k.id);
      QCOMPARE(proposal, k.proposal);
      // This checks the byte limit directly, on top of the exact comparison above.
      QVERIFY(proposal.toUtf8().size() < 200);
    }
  }

  // The conversion rows follow the types of the document as the tree refresh finds them, and the
  // menu's opening leaves them so.
  void conversionRowsFollowTheTypesPresent() {
    struct Case {
      const char* what;
      std::vector<std::string> types;  // one container each, the first one the root
      // The expected enabled states of the strip-set, triangle-set and weight-set conversion rows,
      // in that order.
      bool stripToTriangles, trianglesToStrip, weightsToPalette;
    };
    const Case cases[] = {
        {"no geometry", {"XGroup"}, false, false, false},
        {"strip sets", {"XGroup", "XIndexedTriangleStripSet"}, true, false, false},
        {"triangle sets", {"XGroup", "XIndexedTriangleSet"}, false, true, false},
        {"both", {"XGroup", "XIndexedTriangleStripSet", "XIndexedTriangleSet"}, true, true, false},
        {"weight sets", {"XGroup", "XWeightSet"}, false, false, true},
        {"weight sets beside palette weight sets",
         {"XGroup", "XWeightSet", "XPaletteWeightSet"},
         false,
         false,
         false},
        {"weight sets as the table's first type", {"XWeightSet", "XGroup"}, false, false, false},
    };
    for (const Case& k : cases) {
      TempDir dir;
      Window w;
      FileSpec f;
      for (const std::string& type : k.types)
        f.Add(type, type == "XGroup" ? GroupBody({}) : Empty());
      // The root is the document's XGroup: container 1 when it comes first, otherwise container 2,
      // as in the last case, where XWeightSet fills the first slot.
      f.root = k.types.front() == "XGroup" ? 1 : 2;
      w->OpenDocument(WriteFile(dir, "doc.zyp", f.Build()));
      // A disabled row contributes an empty string that still takes its place, so only triangle
      // sets enabled gives " TriStripConv " with both separating spaces.
      const auto rows = [&] {
        return QStringList{
            w.Control<QAction>("StripSetConv")->isEnabled() ? "StripSetConv" : "",
            w.Control<QAction>("TriStripConv")->isEnabled() ? "TriStripConv" : "",
            w.Control<QMenu>("XWeightSet1")->menuAction()->isEnabled() ? "XWeightSet1" : "",
        }
            .join(u' ');
      };
      const QString expected = QStringList{k.stripToTriangles ? "StripSetConv" : "",
                                           k.trianglesToStrip ? "TriStripConv" : "",
                                           k.weightsToPalette ? "XWeightSet1" : ""}
                                   .join(u' ');
      QVERIFY2(rows() == expected, k.what);
      w.Select(w.Node("XGroup"));
      // Opening the menu on the group must leave the three rows exactly as the open's tree refresh
      // set them.
      w->StructureCommands().PopupMenu1Popup();
      QVERIFY2(rows() == expected, k.what);
      // The rows of the submenus are the submenus' to offer.
      QVERIFY(w.Control<QAction>("toXPallette")->isEnabled());
      QVERIFY(w.Control<QAction>("FilltoWhite1")->isEnabled());
      QVERIFY(w.Control<QAction>("FillToBlack1")->isEnabled());
    }
  }

  // The opening sets every item by the rules, and leaves the conversions as the tree refresh set
  // them.
  void openingTheMenuSetsTheItems() {
    TempDir dir;
    Window w;
    const auto offered = [&](const char* item) { return w.Control<QAction>(item)->isEnabled(); };
    FileSpec f;
    f.strings = {"Tint"};
    Bytes transform{0, 0, 0, 1, 2, 3, 4};
    PutI32(transform, 7);
    // The group lists containers 2 and 3, so the transform sits in its reference list and the
    // triangle set gives the tree refresh a strip conversion row.
    f.Add("XGroup", GroupBody({2, 3}))
        .Add("XTransform", transform)
        .Add("XIndexedTriangleSet", Empty());
    w->OpenDocument(WriteFile(dir, "doc.zyp", f.Build()));
    QVERIFY(offered("TriStripConv"));

    w.Select(w.Node("XGroup"));
    w->StructureCommands().PopupMenu1Popup();
    QVERIFY(offered("ExportZyp"));
    QVERIFY(offered("Exportzypas1"));
    // The group is the root container, so it cannot be deleted, imported over, or have a container
    // inserted, matching the root case in the rule table.
    QVERIFY(!offered("DeleteCntr"));
    QVERIFY(!offered("ImportZyp"));
    QVERIFY(!offered("InsertCntr"));
    QVERIFY(!offered("Changevalue1"));
    QVERIFY(!offered("AddXResource1"));
    // Opening the menu leaves the conversion row that the refresh turned on.
    QVERIFY(offered("TriStripConv"));
    QVERIFY(!offered("XColor4ubSet1"));

    w.Select(w.Node("XTransform"));
    w->StructureCommands().PopupMenu1Popup();
    // The transform is a member of the group's list, so the items that the root lacked are offered
    // here.
    QVERIFY(offered("DeleteCntr"));
    QVERIFY(offered("ImportZyp"));
    QVERIFY(offered("InsertCntr"));

    w.Select(w.Node("Size"));
    w->StructureCommands().PopupMenu1Popup();
    QVERIFY(offered("Changevalue1"));
    // The value node named "Size" sets the action's caption to the rule's ChangeValueCaption.
    QCOMPARE(w.Control<QAction>("Changevalue1")->text(), QStringLiteral("Change [Size]"));
    QVERIFY(!offered("ExportZyp"));
    QVERIFY(!offered("DeleteCntr"));
  }
};

QTEST_MAIN(StructureMenuTest)
#include "StructureMenuTest.moc"
