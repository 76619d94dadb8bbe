// The animation editor and the dummy attachments in the window, offscreen, on the sample file
// make-sample writes (a model with the clips "Spin" and "Hop"): the clip-choice dialog, opening
// and closing the editor, keys added on the track panel and written back into the clip library,
// clips exported and imported, keys through the clipboard; and, on a small model of its own,
// meshes attached to dummies.
#include "AppTestSupport.h"

#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>

#include "animation/AnimKeys.h"
#include "animation/AnimationState.h"
#include "app/TextConvert.h"
#include "app/dialogs/FormAsk.h"
#include "app/pages/AnimEditorPage.h"
#include "app/widgets/TrackPanel.h"
#include "document/Format.h"
#include "scene/SceneBodies.h"
#include "scene/ZypMeshLib.h"
#include "support/ContainerBodies.h"

using namespace dravik;
using namespace dravik::test;

Q_DECLARE_METATYPE(dravik::TSaveChoice)

namespace {

// Answers the clip-choice dialog by pressing its buttons as a user would.
class ScriptedAsk : public TFormAsk {
 public:
  std::function<void(TFormAsk&)> answer = [](TFormAsk& ask) { ask.Button1->click(); };
  int shown = 0;
  int exec() override {
    ++shown;
    answer(*this);
    return result();
  }
};

// Makes a dialog a window's clip-choice dialog for the life of a test.
struct AskScope {
  TFormZyp& form;
  ScriptedAsk ask;
  explicit AskScope(TFormZyp& f) : form(f) { form.DialogForms().FormAsk = &ask; }
  ~AskScope() { form.DialogForms().FormAsk = nullptr; }
};

// The tree's rows, two blanks a level.
QStringList Outline(const QAbstractItemModel* model, const QModelIndex& parent = {},
                    int level = 0) {
  QStringList lines;
  for (int r = 0; r < model->rowCount(parent); ++r) {
    const QModelIndex i = model->index(r, 0, parent);
    lines << QString(level * 2, u' ') + i.data().toString();
    lines << Outline(model, i, level + 1);
  }
  return lines;
}

// The row reached by a path of captions from the top; invalid when there is none.
QModelIndex Row(const QAbstractItemModel* model, const QStringList& path) {
  QModelIndex at;
  for (const QString& caption : path) {
    QModelIndex next;
    for (int r = 0; r < model->rowCount(at) && !next.isValid(); ++r)
      if (model->index(r, 0, at).data().toString() == caption) next = model->index(r, 0, at);
    if (!next.isValid()) return {};
    at = next;
  }
  return at;
}

// The track of a node's channel in a clip; null when it has none.
const TKeyData* Track(const TAnimClip& clip, const std::string& node, std::uint16_t kind,
                      std::uint32_t axis) {
  for (const TKeyData& t : clip.Tracks)
    if (t.TypeKey.NodeName == node && t.TypeKey.KeyType == MakeKeyType(kind, axis)) return &t;
  return nullptr;
}

// A mouse event sent straight to a widget, as the platform would.
void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons = Qt::NoButton) {
  const QPointF global = w->mapToGlobal(QPointF(at));
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, QPointF(at), global, global, button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

QPoint Centre(const TPixelRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// The sample's model shown in a window on screen (offscreen), with the clip-choice dialog
// scripted.
struct Editor {
  Sample s;
  AskScope scope{*s.w.form};

  Editor() {
    s.w->resize(1000, 728);
    s.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.w.form.get()));
    s.Show("XGraphSet [1]");
  }
  template <typename T>
  T* Control(const char* name) const {
    return s.w.Control<T>(name);
  }
  TAnimTreeView* Tree() const { return Control<TAnimTreeView>("TreeView2"); }
  TTrackPanel* Panel() const { return Control<TTrackPanel>("TrackPanel1"); }
  TAnimEditorPage& Page() const { return s.w->View3DPage().AnimEditor(); }
  TAnimClips& Clips() const { return s.w.scene->Animation().Clips; }
  TAnimClip* Current() const { return s.w.scene->Animation().CurrentClip(); }
  QStringList TreeLines() const { return Outline(Tree()->model()); }

  void Press(const char* button) const { Control<QToolButton>(button)->click(); }
  // A click on a row of the tree, by its captions from the top.
  void Click(const QStringList& path) const {
    const QModelIndex row = Row(Tree()->model(), path);
    QVERIFY2(row.isValid(), qPrintable(path.join(u'/')));
    Tree()->scrollTo(row);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualRect(row).center());
  }
  void DoubleClick(const QStringList& path) const {
    const QModelIndex row = Row(Tree()->model(), path);
    QVERIFY2(row.isValid(), qPrintable(path.join(u'/')));
    QTest::mouseDClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualRect(row).center());
  }
};

// ---- A model with dummies ----

// The identity: no move, no turn, scale 1, and the matrix they make.
Bytes Identity() {
  Bytes b{0, 0, 0};
  for (float f : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f}) PutF32(b, f);
  PutI32(b, 0);
  for (float f : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f})
    PutF32(b, f);
  return b;
}

// A graph set of two entries, both named "Entry" (string 1): the group "Root" [3] and the mesh
// descriptor [2].
Bytes RootAndDescriptorGraph() {
  Bytes graph;
  PutVar(graph, 2);
  for (std::uint32_t entry : {3u, 2u}) {
    graph.insert(graph.end(), 16, 0);
    PutVar(graph, entry);
    PutVar(graph, 1);
  }
  return graph;
}

}  // namespace

class AnimEditorPageTest : public QObject {
  Q_OBJECT

 private slots:
  // The dialog's first button edits; the other two turn it into a name prompt whose button
  // closes it with the choice. Closing brings the three choices back, the typed name stays.
  void clipChoiceDialog() {
    struct Case {
      const char* name;
      std::function<void(TFormAsk&)> clicks;
      int result;
      QString text;
    };
    const Case cases[] = {
        {"edit", [](TFormAsk& a) { a.Button1->click(); }, 1, "NewAnim"},
        {"clone",
         [](TFormAsk& a) {
           a.Button2->click();
           QCOMPARE(a.Edit1->text(), QStringLiteral("NewClone"));
           QCOMPARE(a.Button3->text(), QStringLiteral("Clone"));
           a.Edit1->setText(QStringLiteral("Walk 2"));
           a.Button3->click();
         },
         2, "Walk 2"},
        {"new",
         [](TFormAsk& a) {
           a.Button3->click();
           QCOMPARE(a.Edit1->text(), QStringLiteral("NewAnim"));
           QCOMPARE(a.Button3->text(), QStringLiteral("New"));
           a.Button3->click();
         },
         3, "NewAnim"},
        {"closed by its frame", [](TFormAsk& a) { a.reject(); }, 0, "NewAnim"},
    };
    for (const Case& c : cases) {
      TFormAsk ask;
      ask.show();
      c.clicks(ask);
      QVERIFY2(!ask.isVisible(), c.name);
      QCOMPARE(ask.result(), c.result);
      QCOMPARE(ask.Edit1->text(), c.text);
      QVERIFY(!ask.Button1->isHidden() && !ask.Button2->isHidden() && ask.Edit1->isHidden());
      QCOMPARE(ask.Button3->text(), QStringLiteral("New clip"));
    }
  }

  // Opening shows the clip's tree in place of the class tree and stops the view timer; closing
  // gives the window back.
  void editorOpensOnTheClipTree() {
    Editor e;
    QVERIFY(e.s.made);
    auto* panel2 = e.Control<QWidget>("Panel2");
    auto* tabs = e.Control<QTabWidget>("PageControl1");
    auto* timer = e.Control<QTimer>("Timer1");
    // The view timer runs while the clip plays; the editor holds it while it is open.
    e.Press("AnimButton");
    QVERIFY(timer->isActive());
    // A model import would build the scene again from the document and drop the editor's clips:
    // it waits for the editor to close.
    auto* importZyp3D = e.Control<QWidget>("ImportZyp3D");
    auto* import3DS = e.Control<QWidget>("Import3DS");
    importZyp3D->setEnabled(true);  // as a model the file can take back enables it

    e.Press("EditAnim");
    QCOMPARE(e.scope.ask.shown, 1);
    QCOMPARE(e.TreeLines(),
             QStringList({"Spin", "  Root", "    Rotate", "  Left arm", "    Rotate"}));
    QVERIFY(!e.Tree()->isHidden());
    QVERIFY(panel2->isHidden());
    QVERIFY(!tabs->isTabVisible(kPageImage) && !tabs->isTabVisible(kPageHex));
    QVERIFY(!timer->isActive());
    QVERIFY(e.Panel()->CanSlide());
    for (const char* name :
         {"AnimBox", "ImportAnim", "ExportAnim", "AnimButton", "ImportZyp3D", "Import3DS"})
      QVERIFY2(!e.Control<QWidget>(name)->isEnabled(), name);

    // A node shows its channels and keys.
    e.Click({"Spin", "Root"});
    QCOMPARE(e.TreeLines(), QStringList({"Spin", "  Root", "    Rotate", "      Y",
                                         "        0.00s = 0.00", "        2.00s = 6.28"}));
    QCOMPARE(e.Page().Editor().SelectedMesh->Name, std::string("Root"));
    QCOMPARE(e.s.w.scene->SelectedId(), e.Page().Editor().SelectedMesh->Index);
    QVERIFY(e.Control<QToolButton>("MoveBut")->isEnabled());
    // The curve's keys are marked where the mouse finds them.
    const std::vector<TKeyHit>& hits = e.Page().Editor().KeyHitList;
    QCOMPARE(hits.size(), std::size_t{2});
    const QImage graph = e.Panel()->grab().toImage();
    const TPixelRect mark = hits[1].Rect;
    QCOMPARE(graph.pixelColor(mark.Left + 1, mark.Top + 1), QColor(0, 128, 0));
    // A double-click on the clip's row shows every node again, and the view's selection (its red
    // marker, its manipulator) goes with the editor's.
    e.DoubleClick({"Spin"});
    QVERIFY(!e.Page().Editor().SelectedMesh);
    QCOMPARE(e.s.w.scene->SelectedId(), 0);
    QCOMPARE(e.TreeLines().size(), 5);

    e.Press("EditAnim");
    QVERIFY(e.Tree()->isHidden());
    QVERIFY(!panel2->isHidden());
    QVERIFY(tabs->isTabVisible(kPageImage) && tabs->isTabVisible(kPageHex));
    QVERIFY(timer->isActive());
    QVERIFY(!e.Panel()->CanSlide());
    QVERIFY(e.Control<QWidget>("AnimBox")->isEnabled());
    QVERIFY(e.Control<QWidget>("AnimButton")->isEnabled());
    QVERIFY(importZyp3D->isEnabled());
    QVERIFY(!import3DS->isEnabled());  // as before: the graph set is no shape
  }

  // Another document opened resets the 3D page as a fresh start has it: no clips in the clip box
  // or on the track panel, no scene, and the commands that need one off until a node that has
  // them is shown; an animation editor left open (here without changes, so without a question)
  // is closed first.
  void anotherDocumentResetsThe3DPage() {
    Editor e;
    QVERIFY(e.s.made);
    const QString demo = QString::fromStdString(e.s.dir.File("demo.zyp"));
    e.s.w.dialogs->openAnswer = demo;
    auto* box = e.Control<QComboBox>("AnimBox");
    const char* clipCommands[] = {"EditAnim", "ImportAnim", "ExportAnim"};
    // Ctrl+O, which works with the editor open too, or the "Open Zyp" button.
    const auto open = [&](bool byKey) {
      if (byKey) QTest::keyClick(e.s.w.form.get(), Qt::Key_O, Qt::ControlModifier);
      else QTest::mouseClick(e.Control<QPushButton>("Button1"), Qt::LeftButton);
      QVERIFY(e.s.w.dialogs->questions.empty());
      QVERIFY(!e.s.Root());
      QCOMPARE(e.Clips().Count(), 0);
      QVERIFY(!e.Current());
      QCOMPARE(box->count(), 0);
      QCOMPARE(e.Control<QLabel>("LabelTime")->text(), QStringLiteral("0.00 sec"));
      QVERIFY(e.Panel()->isHidden());
      for (const char* name : clipCommands) QVERIFY2(!e.Control<QWidget>(name)->isEnabled(), name);
      QVERIFY(e.Control<QWidget>("AnimButton")->isEnabled());  // as at start-up
      for (const char* name : {"Export3DS", "Import3DS", "ExportZyp3D", "ImportZyp3D"})
        QVERIFY2(!e.Control<QWidget>(name)->isEnabled(), name);
    };

    e.s.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(e.s.w.form.get()));
    QCOMPARE(box->count(), 2);
    QVERIFY(!e.Panel()->isHidden());
    for (const char* name : clipCommands) QVERIFY2(e.Control<QWidget>(name)->isEnabled(), name);
    e.Press("EditAnim");
    e.Click({"Spin", "Root"});
    open(true);
    QVERIFY(!e.Page().Editor().EditorOpen);
    QVERIFY(e.Tree()->isHidden());
    QVERIFY(!e.Control<QWidget>("Panel2")->isHidden());
    QCOMPARE(e.s.w->windowTitle(), QStringLiteral("Dravik v.3.0 by Tessmark - [demo.zyp]"));

    // A shape offers the 3DS commands until the next open.
    e.s.Show("XShape [10]");
    QVERIFY(e.Control<QWidget>("Export3DS")->isEnabled());
    QVERIFY(e.Control<QWidget>("Import3DS")->isEnabled());
    open(false);

    // The model's clips come back with the model.
    e.s.Show("XGraphSet [1]");
    QCOMPARE(box->count(), 2);
    for (const char* name : clipCommands) QVERIFY2(e.Control<QWidget>(name)->isEnabled(), name);
  }

  // Looking is no change: the editor opened, its tree clicked through down to a key, the slider
  // dragged along the time ruler and the editor closed leave the library's bytes as they were;
  // nothing counts as unsaved and the next open asks nothing.
  void lookingThroughTheEditorChangesNothing() {
    Editor e;
    QVERIFY(e.s.made);
    e.s.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(e.s.w.form.get()));
    const TContainer* library = e.Clips().Container();
    QVERIFY(library);
    const Bytes before(library->Bytes().begin(), library->Bytes().end());

    e.Press("EditAnim");
    e.Click({"Spin", "Root"});
    e.Click({"Spin", "Root", "Rotate", "Y"});
    e.Click({"Spin", "Root", "Rotate", "Y", "2.00s = 6.28"});
    TTrackPanel* panel = e.Panel();
    const TGraphLayout l = panel->Layout();
    const int y = (l.GraphTop + l.GraphBottom) / 2;
    const int from = SliderX(l, panel->Slider());
    Mouse(panel, QEvent::MouseMove, {from, y});
    Mouse(panel, QEvent::MouseButtonPress, {from, y}, Qt::LeftButton);
    Mouse(panel, QEvent::MouseMove, {(l.GraphLeft + l.GraphRight) / 2, y}, Qt::LeftButton);
    Mouse(panel, QEvent::MouseButtonRelease, {(l.GraphLeft + l.GraphRight) / 2, y});
    QVERIFY(std::abs(panel->Slider() - 1.0f) < 0.1f);
    e.DoubleClick({"Spin"});
    QVERIFY(!e.s.w->HasUnsavedChanges());
    e.Press("EditAnim");

    QVERIFY(Bytes(library->Bytes().begin(), library->Bytes().end()) == before);
    QVERIFY(!e.s.w->HasUnsavedChanges());
    QVERIFY(!e.Control<QPushButton>("ButSaveZyp")->isEnabled());
    e.s.w.dialogs->openAnswer = QString::fromStdString(e.s.dir.File("demo.zyp"));
    QTest::keyClick(e.s.w.form.get(), Qt::Key_O, Qt::ControlModifier);
    QVERIFY(e.s.w.dialogs->questions.empty());
    QCOMPARE(e.s.w.dialogs->openCalls, 1);
  }

  // Leaving the document while the editor holds a changed clip asks first, even by Ctrl+O with the
  // editor open: Save closes the editor, which writes the clip into the document, and saves it;
  // Discard closes it without; Cancel leaves the editor open on its clip. Opened and only looked
  // at, the editor changes nothing and nothing is asked.
  void editorChangesAreAskedAboutBeforeLeaving_data() {
    QTest::addColumn<TSaveChoice>("answer");
    QTest::newRow("save") << TSaveChoice::Save;
    QTest::newRow("discard") << TSaveChoice::Discard;
    QTest::newRow("cancel") << TSaveChoice::Cancel;
  }
  void editorChangesAreAskedAboutBeforeLeaving() {
    QFETCH(TSaveChoice, answer);
    Editor e;
    QVERIFY(e.s.made);
    const QString demo = QString::fromStdString(e.s.dir.File("demo.zyp"));
    const QString other = QString::fromStdString(e.s.dir.File("other.zyp"));
    std::filesystem::copy_file(e.s.dir.File("demo.zyp"), e.s.dir.File("other.zyp"));
    e.s.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(e.s.w.form.get()));
    e.Press("EditAnim");
    e.Click({"Spin", "Root"});
    QVERIFY(!e.s.w->HasUnsavedChanges());
    TAnimEditor& editor = e.Page().Editor();
    const TGraphLayout l = e.Panel()->Layout();
    QTest::mouseDClick(e.Panel(), Qt::LeftButton, {},
                       QPoint((l.GraphLeft + l.GraphRight) / 2, (l.GraphTop + l.GraphBottom) / 2));
    QCOMPARE(editor.CurrentTrack->Keys.size(), std::size_t{3});
    QVERIFY(e.s.w->HasUnsavedChanges());

    FakeDialogs& dialogs = *e.s.w.dialogs;
    dialogs.saveChangesAnswer = answer;
    dialogs.saveAnswer = demo;
    dialogs.openAnswer = other;
    QTest::keyClick(e.s.w.form.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(dialogs.Questions(),
             QStringList{"Save the changes to \"demo.zyp\" before opening another file?"});
    QVERIFY2(dialogs.messages.empty(), qPrintable(dialogs.Texts().join('\n')));
    if (answer == TSaveChoice::Cancel) {
      QVERIFY(editor.EditorOpen);
      QVERIFY(!e.Tree()->isHidden());
      QCOMPARE(editor.CurrentTrack->Keys.size(), std::size_t{3});
      QCOMPARE(e.s.w->windowTitle(), QStringLiteral("Dravik v.3.0 by Tessmark - [demo.zyp]"));
      QVERIFY(e.s.w->HasUnsavedChanges());
      e.Press("EditAnim");
      return;
    }
    QVERIFY(!editor.EditorOpen);
    QVERIFY(e.Tree()->isHidden());
    QCOMPARE(e.s.w->windowTitle(), QStringLiteral("Dravik v.3.0 by Tessmark - [other.zyp]"));
    // The file holds the added key exactly when the changes were saved.
    e.s.w->OpenDocument(demo);
    e.s.Show("XGraphSet [1]");
    const TKeyData* track = Track(*e.Clips().GetClip(0), "Root", kkRotation, 1);
    QVERIFY(track);
    QCOMPARE(track->Keys.size(), answer == TSaveChoice::Save ? std::size_t{3} : std::size_t{2});
  }

  // A double-click on the graph of the one channel shown adds a key there; closing the editor
  // writes the library into its container, and the model shown again has the key.
  // A string typed into the string table before the editor opened is kept too: the write-back
  // adds strings and fills the table from the document.
  void doubleClickAddsAKeyThatIsWrittenBack() {
    Editor e;
    QVERIFY(e.s.made);
    e.s.w->StringTablePage().AddNewSTClick();
    QVERIFY(e.s.w->StringTablePage().StringsDirty);
    e.Press("EditAnim");
    e.Click({"Spin", "Root"});
    TAnimEditor& editor = e.Page().Editor();
    QVERIFY(editor.CurrentTrack);
    QCOMPARE(editor.CurrentTrack->Keys.size(), std::size_t{2});

    const TGraphLayout l = e.Panel()->Layout();
    const QPoint at((l.GraphLeft + l.GraphRight) / 2, (l.GraphTop + l.GraphBottom) / 2);
    QTest::mouseDClick(e.Panel(), Qt::LeftButton, {}, at);
    QVERIFY(editor.CurrentTrack);
    QCOMPARE(editor.CurrentTrack->Keys.size(), std::size_t{3});
    const TAnimKey added = editor.CurrentTrack->Keys[1];
    QVERIFY(added.Time > 0.5f && added.Time < 1.5f);
    QCOMPARE(e.TreeLines().size(), 7);  // the new key's row

    e.Press("EditAnim");
    QVERIFY(e.s.w.dialogs->messages.empty());
    e.s.Show("XGraphSet [1]");
    QCOMPARE(e.Clips().Count(), 2);
    const TKeyData* track = Track(*e.Clips().GetClip(0), "Root", kkRotation, 1);
    QVERIFY(track);
    QCOMPARE(track->Keys.size(), std::size_t{3});
    QCOMPARE(track->Keys[1].Time, added.Time);
    QCOMPARE(track->Keys[1].Value, added.Value);
    const std::vector<std::string>& strings = e.s.w->Doc().Strings;
    QVERIFY(std::find(strings.begin(), strings.end(), "NewString") != strings.end());
    const auto& rows = e.s.w->StringTablePage().Model()->Rows();
    QVERIFY(std::any_of(rows.begin(), rows.end(),
                        [](const StringRow& row) { return row.second == "NewString"; }));
  }

  // A key is chosen by a click on its mark and dragged by a second press; the tree lists it where
  // it was let go.
  void keyDraggedOnTheGraph() {
    Editor e;
    QVERIFY(e.s.made);
    e.Press("EditAnim");
    e.Click({"Spin", "Root"});
    TAnimEditor& editor = e.Page().Editor();
    TTrackPanel* panel = e.Panel();
    const QPoint mark = Centre(editor.KeyHitList.at(1).Rect);
    Mouse(panel, QEvent::MouseMove, mark);
    Mouse(panel, QEvent::MouseButtonPress, mark, Qt::LeftButton);
    Mouse(panel, QEvent::MouseButtonRelease, mark);
    QVERIFY(editor.SelectedKey == &editor.CurrentTrack->Keys[1]);

    const QPoint to = mark - QPoint(60, 0);
    Mouse(panel, QEvent::MouseMove, mark);
    QCOMPARE(panel->PanelCursor(), int(crKeyMove));
    Mouse(panel, QEvent::MouseButtonPress, mark, Qt::LeftButton);
    Mouse(panel, QEvent::MouseMove, to, Qt::LeftButton);
    Mouse(panel, QEvent::MouseButtonRelease, to);
    QVERIFY(!editor.KeyDragging);
    const TAnimKey& moved = editor.CurrentTrack->Keys[1];
    QCOMPARE(moved.Time, panel->TimeAt(to.x()));
    QVERIFY(moved.Time < 2.0f);
    QVERIFY(e.TreeLines().contains(QStringLiteral("        ") +
                                   ToQString(Format("%.2fs = %.2f", {moved.Time, moved.Value}))));
    e.Press("EditAnim");
  }

  // On the "Hop" clip's Root Y channel the lowest keys (0 at 0.00 s and 1.00 s) and the value
  // label of the lowest row are drawn whole above the time labels, and the mouse chooses the key
  // at 1.00 s there and drags it up by two rows' worth of value.
  void lowestKeysShownAndDraggedAboveTheTimeLabels() {
    Editor e;
    QVERIFY(e.s.made);
    QTest::keyClick(e.Control<QComboBox>("AnimBox"), Qt::Key_Down);
    QCOMPARE(e.Current()->Name, std::string("Hop"));
    e.Press("EditAnim");
    e.Click({"Hop", "Root"});
    QApplication::processEvents();  // the page's layout after the editor's widget swap
    TAnimEditor& editor = e.Page().Editor();
    TTrackPanel* panel = e.Panel();
    QVERIFY(editor.CurrentTrack);
    QCOMPARE(editor.CurrentTrack->TypeKey.KeyType, MakeKeyType(kkPos, 1));
    QCOMPARE(editor.KeyHitList.size(), std::size_t{3});

    const TGraphLayout l = panel->Layout();
    const QImage graph = panel->grab().toImage();
    for (const std::size_t k : {std::size_t{0}, std::size_t{2}}) {
      const TKeyHit& hit = editor.KeyHitList[k];
      QCOMPARE(hit.Key->Value, 0.0f);
      QVERIFY(hit.Rect.Bottom <= l.GraphBottom - 1);
      // The mark's bottom row, left of the slider standing at 0 s.
      QCOMPARE(graph.pixelColor(hit.Rect.Left, hit.Rect.Bottom - 1), QColor(0, 128, 0));
    }
    // The lowest row's label, centred on it, ends above the line over the time labels; its
    // lower half shows.
    const int lowest = l.ValueTop + l.Value.Count * l.Value.Pixels;
    const int textHeight = QFontMetrics(panel->font()).height();
    QVERIFY(lowest + textHeight - textHeight / 2 <= l.GraphBottom - 1);
    int ink = 0;
    for (int y = lowest + 1; y < l.GraphBottom - 1; ++y)
      for (int x = 0; x < l.GraphLeft; ++x) ink += graph.pixelColor(x, y) != QColor(Qt::black);
    QVERIFY(ink > 0);

    QPoint at = Centre(editor.KeyHitList[2].Rect);
    at.setX(std::min(at.x(), panel->width() - 1));
    QTest::mouseMove(panel, at);
    QCOMPARE(panel->PanelCursor(), int(crKeySelect));
    QTest::mouseClick(panel, Qt::LeftButton, {}, at);
    QVERIFY(editor.SelectedKey == &editor.CurrentTrack->Keys[2]);
    // A pixel to the left, still on the mark, the chosen key is grabbed.
    const QPoint grip = at - QPoint(1, 0);
    QTest::mouseMove(panel, grip);
    QCOMPARE(panel->PanelCursor(), int(crKeyMove));
    QTest::mousePress(panel, Qt::LeftButton, {}, grip);
    QVERIFY(editor.KeyDragging);
    const QPoint to = grip - QPoint(0, 2 * l.Value.Pixels);
    QTest::mouseMove(panel, to);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, to);
    QVERIFY(!editor.KeyDragging);
    const TAnimKey& dragged = editor.CurrentTrack->Keys[2];
    QCOMPARE(dragged.Time, panel->TimeAt(grip.x()));
    // Two rows up are two value steps, to within the pixel the key was drawn on.
    QVERIFY(std::fabs(dragged.Value - 2 * l.ValueStep) <= 0.5f / l.YScale + 1e-6f);
    e.Press("EditAnim");
  }

  // Dragging the bottom strip to the left stretches the clip: the time grabbed stays under the
  // mouse, so the clip grows, and the time label follows. With the editor closed the strip
  // stretches nothing.
  void stretchOnTheBottomStrip() {
    Editor e;
    QVERIFY(e.s.made);
    e.Press("EditAnim");
    TTrackPanel* panel = e.Panel();
    const TGraphLayout l = panel->Layout();
    const int y = l.ClientHeight - 4;
    const QPoint grab((l.GraphLeft + l.GraphRight) / 2, y);
    const QPoint to((l.GraphLeft + grab.x()) / 2, y);
    Mouse(panel, QEvent::MouseMove, grab);
    QCOMPARE(panel->PanelCursor(), int(crStretchGrab));
    Mouse(panel, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    QCOMPARE(panel->PanelCursor(), int(crStretching));
    Mouse(panel, QEvent::MouseMove, to, Qt::LeftButton);
    Mouse(panel, QEvent::MouseButtonRelease, to);
    QVERIFY(!e.Page().Editor().Stretching);
    // Half the distance from the graph's left edge: about twice as long; the strip's whole width
    // stands for the clip, which matches the grid only to within its tick spacing.
    QVERIFY(e.Current()->Duration > 3.5f && e.Current()->Duration < 5.0f);
    QCOMPARE(e.Control<QLabel>("LabelTime")->text(),
             ToQString(Format("%.2f sec", {e.Current()->Duration})));
    // Over the strip again, then the editor closes: the strip is the editor's.
    Mouse(panel, QEvent::MouseMove, grab);
    e.Press("EditAnim");
    const float duration = e.Current()->Duration;
    Mouse(panel, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    Mouse(panel, QEvent::MouseMove, to, Qt::LeftButton);
    Mouse(panel, QEvent::MouseButtonRelease, to);
    QCOMPARE(e.Current()->Duration, duration);
    e.Press("EditAnim");
    e.Press("EditAnim");
    QCOMPARE(e.Current()->Duration, duration);
  }

  // A new clip is 1 s long and its time label says so, not the 2 s of the clip shown before.
  void aNewClipShowsItsOwnDuration() {
    Editor e;
    QVERIFY(e.s.made);
    QCOMPARE(e.Control<QLabel>("LabelTime")->text(), QStringLiteral("2.00 sec"));
    e.scope.ask.answer = [](TFormAsk& a) {
      a.Button3->click();
      a.Edit1->setText(QStringLiteral("Jump"));
      a.Button3->click();
    };
    e.Press("EditAnim");
    QCOMPARE(e.Current()->Name, std::string("Jump"));
    QCOMPARE(e.Control<QLabel>("LabelTime")->text(), QStringLiteral("1.00 sec"));
    e.Press("EditAnim");
  }

  // A clone is a clip of its own with the typed name, chosen in the clip box and kept in the
  // library once the editor closes.
  void cloneJoinsTheLibrary() {
    Editor e;
    QVERIFY(e.s.made);
    e.scope.ask.answer = [](TFormAsk& a) {
      a.Button2->click();
      a.Edit1->setText(QStringLiteral("Spin 2"));
      a.Button3->click();
    };
    auto* box = e.Control<QComboBox>("AnimBox");
    e.Press("EditAnim");
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->currentIndex(), 2);
    QCOMPARE(e.TreeLines().first(), QStringLiteral("Spin 2"));
    e.Press("EditAnim");

    e.s.Show("XGraphSet [1]");
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->itemText(2), QStringLiteral("Spin 2"));
    QCOMPARE(e.Clips().GetClip(2)->Tracks.size(), e.Clips().GetClip(0)->Tracks.size());
  }

  // The tree's menu adds a channel the clip lacks and then offers to delete it.
  void channelsAddedAndDeletedFromTheMenu() {
    Editor e;
    QVERIFY(e.s.made);
    auto* add = e.s.w->findChild<QAction*>(QStringLiteral("Add1"));
    auto* remove = e.s.w->findChild<QAction*>(QStringLiteral("Delete1"));
    e.Press("EditAnim");
    // The action of a menu item reached through its captions.
    const auto item = [](QAction* root, const QStringList& path) -> QAction* {
      QAction* at = root;
      for (const QString& caption : path) {
        if (!at || !at->menu()) return nullptr;
        QAction* next = nullptr;
        for (QAction* a : at->menu()->actions())
          if (a->text() == caption) next = a;
        at = next;
      }
      return at;
    };
    // The scene's root node is never offered; its children are.
    QVERIFY(!item(add, {"Root"}) && !item(remove, {"Root"}));
    QVERIFY(item(remove, {"Left arm", "Rotate", "Z"}));
    QVERIFY(!item(remove, {"Left arm", "Position", "X"}));
    QAction* positionX = item(add, {"Left arm", "Position", "X"});
    QVERIFY(positionX);
    positionX->trigger();
    QVERIFY(Track(*e.Current(), "Left arm", kkPos, 0));
    QVERIFY(!item(add, {"Left arm", "Position", "X"}));
    QVERIFY(e.TreeLines().contains(QStringLiteral("    Position")));

    QAction* deleteX = item(remove, {"Left arm", "Position", "X"});
    QVERIFY(deleteX);
    deleteX->trigger();
    QVERIFY(!Track(*e.Current(), "Left arm", kkPos, 0));
    QVERIFY(item(add, {"Left arm", "Position", "X"}));
    e.Press("EditAnim");
  }

  // "Dummy" leaves the editor's tree alone; with the editor closed it lists the model's groups.
  void dummyWaitsForTheEditor() {
    Editor e;
    QVERIFY(e.s.made);
    auto* dummy = e.Control<QToolButton>("ShowDummy");
    e.Press("EditAnim");
    const QStringList clipTree = e.TreeLines();
    dummy->click();
    QVERIFY(!dummy->isChecked());
    QCOMPARE(e.TreeLines(), clipTree);
    QCOMPARE(e.Page().TreeShown(), TAnimEditorPage::TTreeShown::Anim);
    e.Press("EditAnim");

    dummy->click();
    QVERIFY(dummy->isChecked());
    // "Right arm" has no transform: a plain group, no dummy.
    QCOMPARE(e.TreeLines(), QStringList({"Dummys", "  Left arm"}));
    dummy->click();
    QVERIFY(e.Tree()->isHidden());
  }

  // The clip goes out as a file under a proposed name and comes back into another clip, which
  // takes its name and is written into the library; an unreadable file changes nothing.
  void exportAndImportAClip() {
    Editor e;
    QVERIFY(e.s.made);
    FakeDialogs& dialogs = *e.s.w.dialogs;
    const QString file = QString::fromStdString(e.s.dir.File("spin.zac"));
    dialogs.saveAnswer = file;
    e.s.w->OpenDialogFileName = QStringLiteral("/levels/level.zyp");
    e.Control<QPushButton>("ExportAnim")->click();
    QCOMPARE(dialogs.savePresetSeen, QStringLiteral("level.zyp[Spin].zac"));
    QVERIFY(QFile::exists(file));

    auto* box = e.Control<QComboBox>("AnimBox");
    box->setCurrentIndex(1);
    emit box->activated(1);
    QCOMPARE(e.Current(), e.Clips().GetClip(1));
    dialogs.openAnswer = file;
    e.Control<QPushButton>("ImportAnim")->click();
    QVERIFY(dialogs.messages.empty());
    QCOMPARE(box->itemText(1), QStringLiteral("Spin"));
    QCOMPARE(e.Control<QLabel>("LabelTime")->text(), QStringLiteral("2.00 sec"));

    e.s.Show("XGraphSet [1]");
    QCOMPARE(box->itemText(1), QStringLiteral("Spin"));
    const TAnimClip& imported = *e.Clips().GetClip(1);
    QCOMPARE(imported.Duration, 2.0f);
    const TKeyData* track = Track(imported, "Root", kkRotation, 1);
    QVERIFY(track);
    QCOMPARE(track->Keys.size(), std::size_t{2});

    const QString broken = QString::fromStdString(e.s.dir.File("broken.zac"));
    WriteFileBytes(e.s.dir.File("broken.zac"), Bytes{1, 2, 3});
    dialogs.openAnswer = broken;
    e.Control<QPushButton>("ImportAnim")->click();
    QCOMPARE(dialogs.messages.size(), std::size_t{1});
    QCOMPARE(e.Clips().GetClip(0)->Name, std::string("Spin"));
    QCOMPARE(e.Clips().GetClip(0)->Tracks.size(), std::size_t{2});
  }

  // A channel's keys go to the clipboard as text and replace another channel's keys.
  void keysThroughTheClipboard() {
    Editor e;
    QVERIFY(e.s.made);
    auto* copy = e.s.w->findChild<QAction*>(QStringLiteral("Copy1"));
    auto* paste = e.s.w->findChild<QAction*>(QStringLiteral("Paste1"));
    auto* menu = e.Control<QMenu>("AnimMenu");
    e.Press("EditAnim");
    e.Click({"Spin", "Root"});
    e.Click({"Spin", "Root", "Rotate", "Y"});
    QGuiApplication::clipboard()->setText(QStringLiteral("no keys here"));
    e.Page().TrackPanel1ContextPopup();
    QVERIFY(copy->isEnabled());
    QVERIFY(!paste->isEnabled());
    copy->trigger();
    const QStringList lines =
        QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[1].split(u'\t', Qt::SkipEmptyParts).size(), 6);
    emit menu->aboutToShow();
    QVERIFY(paste->isEnabled());

    e.DoubleClick({"Spin"});
    e.Click({"Spin", "Left arm"});
    e.Click({"Spin", "Left arm", "Rotate", "Z"});
    paste->trigger();
    const TKeyData* pasted = Track(*e.Current(), "Left arm", kkRotation, 2);
    QVERIFY(pasted);
    QCOMPARE(pasted->Keys.size(), std::size_t{2});
    QCOMPARE(pasted->Keys[1].Time, 2.0f);
    QVERIFY(std::fabs(pasted->Keys[1].Value - 6.283185f) < 1e-5f);
    // The tree lists the pasted keys, not the ones they replaced.
    QVERIFY(e.TreeLines().contains(QStringLiteral("        2.00s = 6.28")));
    e.Press("EditAnim");
  }

  // A clip file whose duration is not a number is refused: the message names the file and says
  // what was wrong, and the library and its container keep every byte. A paste that stops at a
  // line that is no key says how many keys it took.
  void clipReadersSayWhatTheyRefused() {
    Editor e;
    QVERIFY(e.s.made);
    FakeDialogs& dialogs = *e.s.w.dialogs;
    const std::string file = e.s.dir.File("spin.zac");
    dialogs.saveAnswer = QString::fromStdString(file);
    e.Control<QPushButton>("ExportAnim")->click();
    Bytes bytes = ReadFileBytes(file);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(bytes.data() + 5, &nan, 4);  // after the name "Spin" and its zero
    WriteFileBytes(file, bytes);
    const TContainer& library = *e.s.w->Doc().Containers[2];
    const Bytes body(library.Bytes().begin(), library.Bytes().end());
    dialogs.messages.clear();
    dialogs.openAnswer = QString::fromStdString(file);
    e.Control<QPushButton>("ImportAnim")->click();
    QCOMPARE(dialogs.messages.size(), std::size_t{1});
    QCOMPARE(
        dialogs.messages[0].text,
        QString::fromStdString(Format("a value that is not a finite number at offset 5 of %d\n",
                                      {static_cast<long long>(bytes.size())}) +
                               file + ": the clip's duration is not a number"));
    QVERIFY(Bytes(library.Bytes().begin(), library.Bytes().end()) == body);
    QCOMPARE(e.Clips().GetClip(0)->Duration, 2.0f);
    QVERIFY(!e.Control<QPushButton>("ButSaveZyp")->isEnabled());

    e.Press("EditAnim");
    e.Click({"Spin", "Root"});
    e.Click({"Spin", "Root", "Rotate", "Y"});
    QGuiApplication::clipboard()->setText(
        QStringLiteral("1\t0\t1\t0\t0\t1\r\n1\t0\t1\t0\t1\tnan\r\n"));
    dialogs.messages.clear();
    emit e.Control<QMenu>("AnimMenu")->aboutToShow();
    auto* paste = e.s.w->findChild<QAction*>(QStringLiteral("Paste1"));
    QVERIFY(paste->isEnabled());
    paste->trigger();
    QCOMPARE(dialogs.messages.size(), std::size_t{1});
    QCOMPARE(dialogs.messages[0].text,
             QStringLiteral("1 key was pasted; the clipboard's text goes on with a line that is no "
                            "key\nLine 2: its value \"nan\" is not a number"));
    const TKeyData* pasted = Track(*e.Current(), "Root", kkRotation, 1);
    QVERIFY(pasted);
    QCOMPARE(pasted->Keys.size(), std::size_t{1});
    QCOMPARE(pasted->Keys[0].Value, 1.0f);
    e.Press("EditAnim");
  }

  // The graph set shows the dummy "Root" holding the dummy "Hand"; its second entry, a mesh
  // descriptor of the dummy "Sword", is what the dummy menu offers.
  void attachAndDetachAMesh() {
    const Bytes graph = RootAndDescriptorGraph();
    // The name "Sword mesh", a byte, the group "Sword" [5], two bytes.
    Bytes descriptor;
    PutVar(descriptor, 5);
    descriptor.push_back(0);
    PutVar(descriptor, 5);
    descriptor.insert(descriptor.end(), 2, 0);
    FileSpec f;
    f.strings = {"Entry", "Root", "Hand", "Sword", "Sword mesh"};
    // The records without header bytes have no tags either: they come first, so that each
    // tagged record ends where the next tag starts.
    f.Add("XGraphSet", graph)
        .Add("XMeshDescriptor", descriptor)
        .Add("XGroup", Group(2, {4}, 6))
        .Add("XGroup", Group(3, {}, 6))
        .Add("XGroup", Group(4, {}, 6))
        .Add("XTransform", Identity());
    TempDir dir;
    Window w({QStringLiteral("dravik")}, false, true);
    w->OpenDocument(WriteFile(dir, "dummy.zyp", f.Build()));
    w.Select(w.Node("XGraphSet [1]"));
    w.dialogs->messages.clear();
    QVERIFY(w.scene->Scene()->Mesh());

    auto* tree = w.Control<TAnimTreeView>("TreeView2");
    TAnimEditorPage& page = w->View3DPage().AnimEditor();
    auto* select = w.Control<QMenu>("DummySelect");
    auto* remove = w->findChild<QAction*>(QStringLiteral("DeleteXMesh1"));
    const auto choose = [&](const QStringList& path) {
      const QModelIndex row = Row(tree->model(), path);
      QVERIFY2(row.isValid(), qPrintable(path.join(u'/')));
      tree->setCurrentIndex(row);
      page.DummyMenuPopup();
    };

    w.Control<QToolButton>("ShowDummy")->click();
    QCOMPARE(Outline(tree->model()), QStringList({"Dummys", "  Hand"}));
    QCOMPARE(select->actions().size(), 1);
    QCOMPARE(select->actions()[0]->text(), QStringLiteral("Sword mesh"));

    // The root row carries no dummy; a dummy without a mesh can take one but has none to lose.
    choose({"Dummys"});
    QVERIFY(!select->menuAction()->isEnabled() && !remove->isEnabled());
    choose({"Dummys", "Hand"});
    QVERIFY(select->menuAction()->isEnabled() && !remove->isEnabled());

    select->actions()[0]->trigger();
    QVERIFY(w.dialogs->messages.empty());
    QCOMPARE(Outline(tree->model()), QStringList({"Dummys", "  Hand", "    Sword"}));
    const TMesh* hand = w.scene->Scene()->Mesh()->Children[0].get();
    QCOMPARE(hand->Children.size(), std::size_t{1});
    QCOMPARE(hand->Children[0]->Name, std::string("Sword"));
    // The shown model keeps its clip box.
    QVERIFY(w->View3DPage().ClipComboRefill);

    choose({"Dummys", "Hand"});
    QVERIFY(remove->isEnabled());
    remove->trigger();
    QVERIFY(hand->Children.empty());
    QCOMPARE(Outline(tree->model()), QStringList({"Dummys", "  Hand"}));
  }

  // A mesh attached to a dummy whose faces name a vertex it lacks is not drawn, and the status
  // bar's scene notes say so, as they do for a selection, without a box.
  void attachingAMeshThatCannotBeDrawnSaysSo() {
    // The descriptor names the triangle set [8] over three points [6], whose faces [7] use four.
    const Bytes graph = RootAndDescriptorGraph();
    Bytes descriptor;
    PutVar(descriptor, 4);
    descriptor.push_back(0);
    PutVar(descriptor, 8);
    descriptor.insert(descriptor.end(), 2, 0);
    TriangleSetRefs refs;
    refs.faces = 7;
    refs.coords = 6;
    FileSpec f;
    f.strings = {"Entry", "Root", "Hand", "Broken mesh"};
    f.Add("XGraphSet", graph)
        .Add("XMeshDescriptor", descriptor)
        .Add("XGroup", Group(2, {4}, 5))
        .Add("XGroup", Group(3, {}, 5))
        .Add("XTransform", Identity())
        .Add("XCoord3fSet", PointSet({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}))
        .Add("XIndexSet", IndexSet({0, 1, 2, 2, 1, 3}))
        .Add("XIndexedTriangleSet", TriangleSet(refs));
    TempDir dir;
    Window w({QStringLiteral("dravik")}, false, true);
    w->OpenDocument(WriteFile(dir, "dummy.zyp", f.Build()));
    w.Select(w.Node("XGraphSet [1]"));
    w.dialogs->messages.clear();
    auto* notes = w.Control<QLabel>("SceneNotes");
    QCOMPARE(notes->text(), QString());

    auto* tree = w.Control<TAnimTreeView>("TreeView2");
    w.Control<QToolButton>("ShowDummy")->click();
    tree->setCurrentIndex(Row(tree->model(), {"Dummys", "Hand"}));
    w->View3DPage().AnimEditor().DummyMenuPopup();
    auto* select = w.Control<QMenu>("DummySelect");
    QCOMPARE(select->actions().size(), 1);
    select->actions()[0]->trigger();
    QVERIFY2(w.dialogs->messages.empty(), qPrintable(w.dialogs->Texts().join('\n')));
    QCOMPARE(w.scene->Scene()->Mesh()->Children[0]->Children.size(), std::size_t{1});
    QVERIFY2(notes->text().contains(" is not shown: its faces use 4 vertices, but it has 3"),
             qPrintable(notes->text()));
  }
};

QTEST_MAIN(AnimEditorPageTest)
#include "AnimEditorPageTest.moc"
