// The structure-editing commands as the user runs them from the class tree's menu: what each hands
// the document, how the window shows the result and what it selects, and what a refusal leaves.
// The window walks with the program's own scripts here, so the documents are real ones.
#include "AppTestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "app/dialogs/FormName.h"
#include "schema/ExportMerge.h"
#include "support/ContainerBodies.h"

using namespace dravik;
using namespace dravik::test;

namespace {

// ---- Bodies -------------------------------------------------------------------------------------

// A graph set: the count, then per entry 16 GUID bytes, the Id and the name.
Bytes Graph(std::vector<std::pair<std::uint32_t, std::uint32_t>> entries) {
  Bytes b;
  PutVar(b, static_cast<std::uint32_t>(entries.size()));
  for (const auto& [id, name] : entries) {
    b.insert(b.end(), 16, static_cast<std::uint8_t>(id));
    PutVar(b, id);
    PutVar(b, name);
  }
  return b;
}

// A data bank: section number 3, then the eight reference lists.
Bytes Bank(std::vector<std::vector<std::uint32_t>> lists) {
  Bytes b{0, 0, 0};
  PutVar(b, 3);
  lists.resize(8);
  for (const auto& list : lists) {
    PutVar(b, static_cast<std::uint32_t>(list.size()));
    for (auto id : list) PutVar(b, id);
  }
  return b;
}

// Mesh names: an array of string indices.
Bytes MeshNames(std::vector<std::uint32_t> names) {
  Bytes b{0, 0, 0};
  PutVar(b, static_cast<std::uint32_t>(names.size()));
  for (auto n : names) PutVar(b, n);
  return b;
}

// ---- Documents ----------------------------------------------------------------------------------

// 1 root [2 3]; 2 "part/one" [4 5]; 3 beta [2 4]; 4 delta; 5 lonely.
FileSpec OwnDocument() {
  FileSpec f;
  f.strings = {"root", "part/one", "beta", "delta", "lonely"};
  f.Add("XGroup", Group(1, {2, 3}))
      .Add("XGroup", Group(2, {4, 5}))
      .Add("XGroup", Group(3, {2, 4}))
      .Add("XGroup", Group(4, {}))
      .Add("XGroup", Group(5, {}));
  return f;
}

// 1 gamma [2]; 2 epsilon.
FileSpec OtherDocument() {
  FileSpec f;
  f.strings = {"gamma", "epsilon"};
  f.Add("XGroup", Group(1, {2})).Add("XGroup", Group(2, {}));
  return f;
}

// A window on a document, walking with the program's scripts; the messages of the open are gone.
struct Opened {
  TempDir dir;
  Window w;
  explicit Opened(const FileSpec& fileSpec, Edition edition = Edition::Q3D) {
    w->SetWalkOptions(TWalkOptions{});
    w->SelectEdition(edition);
    w->OpenDocument(WriteFile(dir, "doc.zyp", fileSpec.Build()));
    w.dialogs->messages.clear();
  }
  TZyp& Doc() { return w->Doc(); }
  // The n-th class-tree node (from 0) whose caption starts with a text.
  TClassNode* Node(const QString& caption, int n = 0) const {
    auto* model = w->ClassModel();
    for (TClassNode* node = model->First(); node; node = model->Next(node))
      if (QString::fromStdString(node->Caption()).startsWith(caption) && n-- == 0) return node;
    return nullptr;
  }
  void Select(const QString& caption, int n = 0) {
    TClassNode* node = Node(caption, n);
    QVERIFY2(node, qPrintable(caption));
    w.Select(node);
  }
  QString Selected() const {
    TClassNode* node = w->SelectedNode();
    return node ? QString::fromStdString(node->Caption()) : QString();
  }
  // A file beside the document, ready for the open dialog.
  void Answer(const std::string& name, const FileSpec& fileSpec) {
    w.dialogs->openAnswer = WriteFile(dir, name, fileSpec.Build());
  }
};

// The check every changed document gets: it keeps the rules of a saved file, and saving it,
// loading it back and saving again gives the same bytes.
void ExpectSavesAndLoadsBack(const TZyp& doc) {
  QCOMPARE(CheckDocumentConsistency(doc), std::string());
  const Bytes saved = doc.SaveToBytes();
  TZyp again;
  QVERIFY(again.LoadZypBuffer(saved, doc.GetEdition(), false, test::QuietLinks()));
  QCOMPARE(CheckDocumentConsistency(again), std::string());
  QVERIFY(again.SaveToBytes() == saved);
}

// Answers the name prompt in place of a user.
class ScriptedNamePrompt : public TFormName {
 public:
  bool confirm = true;
  QString typed;  // put into the edit before it is confirmed
  int shown = 0;
  int exec() override {
    ++shown;
    XName->setText(typed);
    return confirm ? Accepted : Rejected;
  }
};

// Makes a prompt a window's name prompt for the life of a test.
struct PromptScope {
  TFormZyp& form;
  ScriptedNamePrompt prompt;
  explicit PromptScope(TFormZyp& f) : form(f) { form.DialogForms().FormName = &prompt; }
  ~PromptScope() { form.DialogForms().FormName = nullptr; }
};

}  // namespace

// The class tree cut down to its containers and graph entries, two blanks a level.
QStringList Outline(const Window& w) {
  QStringList lines;
  auto* model = w->ClassModel();
  for (TClassNode* n = model->First(); n; n = model->Next(n)) {
    if (!n->AsContainer() && !n->Caption().starts_with("<")) continue;
    int level = 0;
    for (const TClassNode* p = n->Parent; p && p->Parent; p = p->Parent)
      if (p->AsContainer() || p->Caption().starts_with("<")) ++level;
    lines << QString(level * 2, u' ') + QString::fromStdString(n->Caption());
  }
  return lines;
}

bool Called(const RecordingPages& pages, const std::string& call) {
  return std::find(pages.calls.begin(), pages.calls.end(), call) != pages.calls.end();
}

class StructureCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void exportWritesTheSubtreeUnderAProposedName() {
    Opened o(OwnDocument());
    o.Select("XGroup [2]");
    const Bytes before = o.Doc().SaveToBytes();
    const QStringList tree = o.w.Tree();

    // Cancelled: nothing is written.
    o.w->StructureCommands().ExportZypClick();
    QCOMPARE(o.w.dialogs->saveCalls, 1);
    QCOMPARE(o.w.dialogs->savePresetSeen, QStringLiteral("part_one_1.zyp"));
    QVERIFY(o.dir.Listing() == std::set<std::string>{"doc.zyp"});

    o.w.dialogs->saveAnswer = QString::fromStdString(o.dir.File("exported"));
    o.w->StructureCommands().ExportZypClick();
    TZyp exported;
    QVERIFY(exported.LoadZypBuffer(ReadFileBytes(o.dir.File("exported.zyp")), Edition::Q3D, false,
                                   test::QuietLinks()));
    ExpectSavesAndLoadsBack(exported);
    QCOMPARE(exported.Header.ContainerCount(), 3u);
    QCOMPARE(exported.Header.RootIndex(), 1u);
    QVERIFY((exported.Strings == std::vector<std::string>{"", "delta", "lonely", "part/one"}));

    // The open document, its trees and the Save button are left as they were.
    QVERIFY(o.Doc().SaveToBytes() == before);
    QCOMPARE(o.w.Tree(), tree);
    QVERIFY(!o.w.Control<QPushButton>("ButSaveZyp")->isEnabled());
    QVERIFY(o.w.dialogs->messages.empty());
  }

  void exportForQ3DCutsTheFieldsThatEditionLacks() {
    bool complete = false;
    const Bytes emitter = SynthesizeBody(*Scripts().Find(XTypes::ParticleEmitterContainer),
                                         XTypes::ParticleEmitterContainer, kQUT, complete);
    QVERIFY(complete);
    FileSpec f;
    f.strings = {"root"};
    // The group's transform reference leads to the emitter: its first link.
    f.Add("XGroup", Group(1, {}, 2)).Add("ParticleEmitterContainer", emitter);

    Opened q3d(f, Edition::Q3D);
    q3d.Select("XGroup [1]");
    q3d.w->StructureCommands().PopupMenu1Popup();
    QVERIFY(!q3d.w.Control<QAction>("Q3D1")->isEnabled());
    q3d.w->StructureCommands().Q3D1Click();
    QCOMPARE(q3d.w.dialogs->saveCalls, 0);

    Opened o(f, Edition::QUT);
    o.Select("XGroup [1]");
    o.w->StructureCommands().PopupMenu1Popup();
    QVERIFY(o.w.Control<QAction>("Q3D1")->isEnabled());
    o.w.dialogs->saveAnswer = QString::fromStdString(o.dir.File("cut.zyp"));
    o.w->StructureCommands().Q3D1Click();
    QCOMPARE(o.w.dialogs->savePresetSeen, QStringLiteral("root_1.zyp"));
    QVERIFY(o.w.dialogs->messages.empty());
    QCOMPARE(o.Doc().Containers[2]->Size(), static_cast<std::int32_t>(emitter.size()));

    TZyp cut;
    QVERIFY(cut.LoadZypBuffer(ReadFileBytes(o.dir.File("cut.zyp")), Edition::Q3D, false,
                              test::QuietLinks()));
    QCOMPARE(cut.Containers[2]->Size(), static_cast<std::int32_t>(emitter.size()) - 14);
    TClassTree tree;
    BuildClassTree(cut, cut.Root, tree);
    QVERIFY2(tree.Errors.empty(), DumpClassTree(tree).c_str());
  }

  // Import puts the file's root in every reference to the selected container; insertion adds a
  // reference to it just before the selected one. Either way the merged root is selected after.
  void importAndInsert_data() {
    QTest::addColumn<bool>("insert");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("outline");
    QTest::newRow("import") << false << "XGroup [2]"
                            << QStringList{
                                   "XGroup [1] \"root\"",        "  XGroup [4] \"gamma\"",
                                   "    XGroup [5] \"epsilon\"", "  XGroup [2] \"beta\"",
                                   "    XGroup [4] \"gamma\"",   "      XGroup [5] \"epsilon\"",
                                   "    XGroup [3] \"delta\""};
    QTest::newRow("insert") << true << "XGroup [3]"
                            << QStringList{
                                   "XGroup [1] \"root\"",        "  XGroup [2] \"part/one\"",
                                   "    XGroup [4] \"delta\"",   "    XGroup [5] \"lonely\"",
                                   "  XGroup [6] \"gamma\"",     "    XGroup [7] \"epsilon\"",
                                   "  XGroup [3] \"beta\"",      "    XGroup [2] \"part/one\"",
                                   "      XGroup [4] \"delta\"", "      XGroup [5] \"lonely\"",
                                   "    XGroup [4] \"delta\""};
  }
  void importAndInsert() {
    QFETCH(bool, insert);
    QFETCH(QString, selected);
    Opened o(OwnDocument());
    o.Select(selected);

    // A cancelled dialog does nothing.
    insert ? o.w->StructureCommands().InsertCntrClick() : o.w->StructureCommands().ImportZypClick();
    QCOMPARE(o.w.dialogs->openCalls, 1);
    QVERIFY(!o.w.Control<QPushButton>("ButSaveZyp")->isEnabled());

    o.Answer("other.zyp", OtherDocument());
    insert ? o.w->StructureCommands().InsertCntrClick() : o.w->StructureCommands().ImportZypClick();
    QVERIFY2(o.w.dialogs->messages.empty(), qPrintable(o.w.dialogs->Texts().join(u'\n')));
    QCOMPARE(o.w.dialogs->openFilters.size(), std::size_t{1});
    QCOMPARE(o.w.dialogs->openFilters[0].Patterns, QStringLiteral("*.zyp"));
    QTEST(Outline(o.w), "outline");
    QCOMPARE(o.Selected(), insert ? QStringLiteral("XGroup [6] \"gamma\"")
                                  : QStringLiteral("XGroup [4] \"gamma\""));
    QVERIFY(o.w.Control<QPushButton>("ButSaveZyp")->isEnabled());
    QVERIFY(Called(*o.w.pages, "FreeScene"));
    ExpectSavesAndLoadsBack(o.Doc());
  }

  void graphEntriesAreInsertedAndDeleted() {
    FileSpec f;
    f.strings = {"first", "second", "g1", "g2"};
    f.Add("XGraphSet", Graph({{2, 1}, {3, 2}}))
        .Add("XGroup", Group(3, {}))
        .Add("XGroup", Group(4, {}));
    Opened o(f);
    o.Select("<second>");
    o.w->StructureCommands().PopupMenu1Popup();
    QVERIFY(o.w.Control<QAction>("InsertinXGraph")->isEnabled());
    QVERIFY(o.w.Control<QAction>("DeletefromXGraph")->isEnabled());
    QVERIFY(!o.w.Control<QAction>("DeleteCntr")->isEnabled());

    o.Answer("other.zyp", OtherDocument());
    o.w->StructureCommands().InsertinXGraphClick();
    QVERIFY2(o.w.dialogs->messages.empty(), qPrintable(o.w.dialogs->Texts().join(u'\n')));
    QCOMPARE(Outline(o.w),
             (QStringList{"XGraphSet [1]", "  <first>", "    XGroup [2] \"g1\"",
                          "  <xgraphset data>", "    XGroup [4] \"gamma\"",
                          "      XGroup [5] \"epsilon\"", "  <second>", "    XGroup [3] \"g2\""}));
    QCOMPARE(o.Selected(), QStringLiteral("XGroup [4] \"gamma\""));
    ExpectSavesAndLoadsBack(o.Doc());

    o.Select("<first>");
    o.w->StructureCommands().DeletefromXGraphClick();
    QVERIFY2(o.w.dialogs->messages.empty(), qPrintable(o.w.dialogs->Texts().join(u'\n')));
    QCOMPARE(Outline(o.w),
             (QStringList{"XGraphSet [1]", "  <xgraphset data>", "    XGroup [3] \"gamma\"",
                          "      XGroup [4] \"epsilon\"", "  <second>", "    XGroup [2] \"g2\""}));
    ExpectSavesAndLoadsBack(o.Doc());
  }

  void deleteTakesTheReferenceAndWhatOnlyItReached() {
    Opened o(OwnDocument());
    const Bytes before = o.Doc().SaveToBytes();
    o.Select("XGroup [1]");
    o.w->StructureCommands().DeleteCntrClick();  // the root is never deleted
    QVERIFY(o.Doc().SaveToBytes() == before);

    // Still reached through beta: only the root's reference goes.
    o.Select("XGroup [2]");
    o.w->StructureCommands().DeleteCntrClick();
    QCOMPARE(Outline(o.w),
             (QStringList{"XGroup [1] \"root\"", "  XGroup [3] \"beta\"",
                          "    XGroup [2] \"part/one\"", "      XGroup [4] \"delta\"",
                          "      XGroup [5] \"lonely\"", "    XGroup [4] \"delta\""}));
    QVERIFY(o.w.Control<QPushButton>("ButSaveZyp")->isEnabled());
    ExpectSavesAndLoadsBack(o.Doc());

    o.Select("XGroup [5]");
    o.w->StructureCommands().DeleteCntrClick();
    QCOMPARE(Outline(o.w), (QStringList{"XGroup [1] \"root\"", "  XGroup [3] \"beta\"",
                                        "    XGroup [2] \"part/one\"", "      XGroup [4] \"delta\"",
                                        "    XGroup [4] \"delta\""}));
    QCOMPARE(o.Doc().Containers.Count(), 5);
    QVERIFY(o.w.dialogs->messages.empty());
    ExpectSavesAndLoadsBack(o.Doc());
  }

  // A command the document refuses says why and leaves the document, the trees and the Save
  // button as they were.
  void aRefusedCommandChangesNothing() {
    Bytes cutShort = Group(3, {});
    cutShort.pop_back();  // no name
    FileSpec f;
    f.strings = {"root", "fine", "broken"};
    f.Add("XGroup", Group(1, {2, 3})).Add("XGroup", Group(2, {})).Add("XGroup", cutShort);
    Opened o(f);
    const Bytes before = o.Doc().SaveToBytes();
    const QStringList tree = o.w.Tree();

    o.Select("XGroup [2]");
    const std::size_t calls = o.w.pages->calls.size();
    o.w->StructureCommands().DeleteCntrClick();
    QCOMPARE(o.w.dialogs->messages.size(), std::size_t{1});
    const auto& refusal = o.w.dialogs->messages[0];
    QVERIFY2(refusal.text.startsWith("The deletion was not done: the walk of the containers "
                                     "met 1 error(s)\nError \"EReadError\" in AddClassTree() on "
                                     "XGroup [3] "),
             qPrintable(refusal.text));
    QVERIFY2(refusal.text.contains("EReadError"), qPrintable(refusal.text));
    QVERIFY(refusal.text.endsWith("The document was not changed."));
    QCOMPARE(refusal.caption, QStringLiteral("Error"));

    // A file that cannot be merged is refused before the document is touched.
    o.w.dialogs->messages.clear();
    Bytes truncated = OtherDocument().Build();
    truncated.resize(40);
    WriteFileBytes(o.dir.File("short.zyp"), truncated);
    o.w.dialogs->openAnswer = QString::fromStdString(o.dir.File("short.zyp"));
    o.w->StructureCommands().ImportZypClick();
    QCOMPARE(o.w.dialogs->messages.size(), std::size_t{1});
    QVERIFY2(o.w.dialogs->messages[0].text.contains("\"short.zyp\" could not be read"),
             qPrintable(o.w.dialogs->messages[0].text));

    QVERIFY(o.Doc().SaveToBytes() == before);
    QCOMPARE(o.w.Tree(), tree);
    QVERIFY(!o.w.Control<QPushButton>("ButSaveZyp")->isEnabled());
    QCOMPARE(o.w.pages->calls.size(), calls);  // the scene shown stays
  }

  // The file merged in may bring the QB layouts as it loads; the document goes on in its own.
  void importKeepsTheEditionOfTheDocument() {
    Opened o(OwnDocument(), Edition::QUT);
    FileSpec strips;
    strips.strings = {"strips"};
    bool complete = false;
    strips.Add("XGroup", Group(1, {2}))
        .Add("XIndexedTriangleStripSet",
             SynthesizeBody(*Scripts().Find(XTypes::XIndexedTriangleStripSet),
                            XTypes::XIndexedTriangleStripSet, kQUT, complete));
    QVERIFY(complete);
    o.Answer("strips.zyp", strips);
    o.Select("XGroup [5]");
    o.w->StructureCommands().ImportZypClick();
    QVERIFY2(o.w.dialogs->messages.empty(), qPrintable(o.w.dialogs->Texts().join(u'\n')));
    QVERIFY(o.Doc().IsQUT());
    QVERIFY(!o.Doc().IsQB());
    QVERIFY(o.w->EditionButton(Edition::QUT)->isChecked());
    ExpectSavesAndLoadsBack(o.Doc());
  }

  // Both nodes of a container shown twice are rebuilt, the array node stays selected, Save is
  // offered.
  void arrayElementsAreAddedAndDeleted() {
    FileSpec f;
    f.strings = {"root", "a", "b", "mesh1", "mesh2"};
    f.Add("XGroup", Group(1, {2, 3}))
        .Add("XGroup", Group(2, {4}))
        .Add("XGroup", Group(3, {4}))
        .Add("ParticleMeshNamesContainer", MeshNames({4, 5}));
    Opened o(f);
    const TContainer* names = o.Doc().Containers[4];
    o.Select("MeshNames [2]");
    o.w->StructureCommands().PopupMenu1Popup();
    QVERIFY(o.w.Control<QAction>("AddXValue1")->isEnabled());
    QVERIFY(!o.w.Control<QAction>("DeleteXValue1")->isEnabled());
    o.w->StructureCommands().AddXValue1Click();
    QVERIFY(Bytes(names->Bytes().begin(), names->Bytes().end()) == MeshNames({4, 4, 5}));
    QVERIFY(o.Node("MeshNames [3]", 1));
    QVERIFY(!o.Node("MeshNames [2]"));
    QCOMPARE(o.Selected(), QStringLiteral("MeshNames [3]"));
    QVERIFY(o.w.Control<QPushButton>("ButSaveZyp")->isEnabled());

    // The last element, in the second node of the container.
    o.w.Select(o.Node("MeshNames [3]", 1)->Children()[2].get());
    o.w->StructureCommands().PopupMenu1Popup();
    QVERIFY(o.w.Control<QAction>("DeleteXValue1")->isEnabled());
    o.w->StructureCommands().DeleteXValue1Click();
    QVERIFY(Bytes(names->Bytes().begin(), names->Bytes().end()) == MeshNames({4, 4}));
    QVERIFY(o.Node("MeshNames [2]", 1));
    QVERIFY(!o.Node("MeshNames [3]"));
    QCOMPARE(o.Node("MeshNames [2]", 1)->Children()[1]->Caption(),
             std::string("MeshNames = mesh1"));
    QVERIFY(o.w.dialogs->messages.empty());
    ExpectSavesAndLoadsBack(o.Doc());
  }

  void resourcesAreNamedByThePrompt() {
    FileSpec f;
    f.strings = {"Lives", "Title"};
    f.Add("XDataBank", Bank({{2}, {}, {3}}))
        .Add("XIntResourceDetails", IntResource(5, 1))
        .Add("XStringResourceDetails", StringResource(0, 2));
    Opened o(f);
    PromptScope scope(*o.w.form);
    ScriptedNamePrompt& prompt = scope.prompt;
    const Bytes before = o.Doc().SaveToBytes();
    o.Select("XDataBank [1]");

    prompt.confirm = false;
    o.w->StructureCommands().XResourcesClick(0);
    QCOMPARE(prompt.shown, 1);
    QVERIFY(o.Doc().SaveToBytes() == before);

    // Among the integers: inserted after the last of them, the string resource moves on.
    prompt.confirm = true;
    prompt.typed = QStringLiteral("Speed");
    o.w->StructureCommands().XResourcesClick(0);
    QCOMPARE(o.Selected(), QStringLiteral("XIntResourceDetails [3] \"Speed\""));
    QVERIFY(o.Node("XStringResourceDetails [4] \"Title\""));

    // An empty name is answered, and the resource takes the name "NewName". The menu item
    // carries the kind: colours, a type the document has none of yet.
    o.Select("XDataBank [1]");
    prompt.typed.clear();
    o.w->StructureCommands().PopupMenu1Popup();
    QVERIFY(o.w.Control<QAction>("ColorResources1")->isEnabled());
    QVERIFY(!o.w.Control<QAction>("FixXString1")->isEnabled());
    o.w.Control<QAction>("ColorResources1")->trigger();
    QCOMPARE(o.w.dialogs->messages.size(), std::size_t{1});
    QCOMPARE(o.w.dialogs->messages[0].text, QStringLiteral("It's official, you suck!!!"));
    QCOMPARE(o.w.dialogs->messages[0].caption, QStringLiteral("Error"));
    QVERIFY(o.w.dialogs->messages[0].icon == TMessageIcon::Error);
    QCOMPARE(prompt.XName->text(), QStringLiteral("NewName"));
    QCOMPARE(o.Selected(), QStringLiteral("XColorResourceDetails [5] \"NewName\""));
    QVERIFY(o.Node("ColorResources [1]"));
    ExpectSavesAndLoadsBack(o.Doc());
  }

  void fixXStringRepairsTheBank() {
    FileSpec f;
    f.strings = {"One", "Two"};
    f.Add("XDataBank", Bank({{}, {}, {}, {}, {}, {}, {}, {2, 3}}))
        .Add("XStringResourceDetails", StringResource(0, 1))
        .Add("XStringResourceDetails", StringResource(0, 2));
    Opened o(f);
    o.Select("XDataBank [1]");
    o.w->StructureCommands().PopupMenu1Popup();
    QVERIFY(o.w.Control<QAction>("AddXResource1")->isEnabled());
    QVERIFY(o.w.Control<QAction>("FixXString1")->isEnabled());
    QVERIFY(!o.w.Control<QAction>("IntResources1")->isEnabled());

    o.w->StructureCommands().FixXString1Click();
    QVERIFY(o.Node("StringResources [2]"));
    QVERIFY(!o.Node("ColorResources"));
    QCOMPARE(o.Selected(), QString::fromStdString(o.w->ClassModel()->First()->Caption()));
    o.w->StructureCommands().PopupMenu1Popup();
    QVERIFY(!o.w.Control<QAction>("FixXString1")->isEnabled());
    QVERIFY(o.w.Control<QAction>("IntResources1")->isEnabled());
    QVERIFY(o.w.Control<QPushButton>("ButSaveZyp")->isEnabled());
    ExpectSavesAndLoadsBack(o.Doc());
  }
};

QTEST_MAIN(StructureCommandsTest)
#include "StructureCommandsTest.moc"
