// The type tree, the class tree and search: refresh after an open, the progress and the report
// of containers nothing reaches, Force, the type tree moving the class tree, expand and collapse.
#include "AppTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

using namespace dravik;
using namespace dravik::test;

namespace {

// 1 XGroup (root: 3, 4, 5), 2 XGroup (4; reached by nothing), 3 XShape, 4 XSkin "hello",
// 5 XTransform (a red tint and a size).
Bytes TreeFile() {
  FileSpec f;
  f.strings = {"hello"};
  Bytes transform{0, 0, 0, 255, 0, 0, 255};
  PutI32(transform, 7);
  Bytes skin{0, 0, 0};
  PutVar(skin, 1);
  f.Add("XGroup", GroupBody({3, 4, 5}))
      .Add("XGroup", GroupBody({4}))
      .Add("XShape", Empty())
      .Add("XSkin", skin)
      .Add("XTransform", transform);
  return f.Build();
}

struct Opened {
  TempDir dir;
  Window w;
  Opened() { w->OpenDocument(WriteFile(dir, "tree.zyp", TreeFile())); }
};

QStringList TypeRows(TFormZyp* form) {
  QStringList rows;
  auto* model = form->TypeModel();
  for (int g = 0; g < model->rowCount(); ++g) {
    const QModelIndex group = model->index(g, 0);
    rows << group.data().toString();
    for (int i = 0; i < model->rowCount(group); ++i)
      rows << "  " + model->index(i, 0, group).data().toString();
  }
  return rows;
}

}  // namespace

class TreesTest : public QObject {
  Q_OBJECT

 private slots:
  void openRefreshesBothTrees() {
    Opened o;
    QCOMPARE(o.w.Tree(), (QStringList{"XGroup [1]", "  childs [3]", "    XShape [3]",
                                      "    XSkin [4] \"hello\"", "    XTransform [5]",
                                      "      Tint = <r:255 g:0 b:0 a:255>", "      Size = 7"}));
    // The type tree names the containers as the class tree's walk named them.
    QCOMPARE(TypeRows(o.w.form.get()),
             (QStringList{"XGroup(2)", "  1. Data", "  2. Data", "XShape(1)", "  3. Data",
                          "XSkin(1)", "  4. \"hello\"", "XTransform(1)", "  5. Data"}));
    QCOMPARE(o.w.Control<QTreeView>("TypeTree")->currentIndex(), o.w->TypeModel()->RootNode());
    // The root's node is selected and opened one level, while the pages are left alone.
    QCOMPARE(o.w->SelectedNode(), o.w.Node("XGroup [1]"));
    QVERIFY(o.w->ClassTreeView()->isExpanded(o.w->ClassModel()->IndexOf(o.w.Node("XGroup [1]"))));
    QVERIFY(!o.w->ClassTreeView()->isExpanded(o.w->ClassModel()->IndexOf(o.w.Node("childs"))));
    QVERIFY(o.w.pages->built.empty());
    QVERIFY(!o.w->ClassTreeView()->isHidden());
    // A double-click shows it.
    o.w->ClassTreeDblClick();
    QCOMPARE(o.w.pages->built.size(), std::size_t{1});
    QCOMPARE(o.w.pages->built[0]->Id, 1);
  }

  void reportsWhatNothingReaches() {
    Opened o;
    // The open names its file above the report.
    QCOMPARE(o.w.dialogs->Texts(),
             QStringList{"Opening \"tree.zyp\":\n\nNot have link 1 containers: XGroup [2], "});
    QCOMPARE(o.w.dialogs->messages[0].caption, QStringLiteral("Error"));
    QCOMPARE(o.w.dialogs->messages[0].icon, TMessageIcon::Error);
    QCOMPARE(o.w.Control<QLabel>("TreeLabel")->text(), QStringLiteral("80.0 %"));
    QCOMPARE(o.w.Control<QProgressBar>("TreeProgress")->value(), 4);
    QCOMPARE(o.w.Control<QProgressBar>("TreeProgress")->maximum(), 5);
    QVERIFY(!o.w->TreeComplete);
  }

  void listsAtMostAHundred() {
    FileSpec f;
    f.Add("XGroup", GroupBody({}));
    for (int i = 0; i < 150; ++i) f.Add("XShape", Empty());
    TempDir dir;
    Window w;
    w->OpenDocument(WriteFile(dir, "many.zyp", f.Build()));
    QCOMPARE(w.dialogs->messages.size(), std::size_t{1});
    const QString text = w.dialogs->messages[0].text;
    QVERIFY(text.startsWith(
        "Opening \"many.zyp\":\n\nNot have link 150 containers: XShape [2], XShape [3], "));
    QCOMPARE(text.count(", "), 100);
    QVERIFY(text.endsWith("XShape [101], "));
    QCOMPARE(w.Control<QLabel>("TreeLabel")->text(), QStringLiteral("0.7 %"));
  }

  // The box of a failed open names the file; each message in it keeps its first line and says on
  // the second which container failed and where: a body too short for its fields, and a file that
  // ends inside a container. Both are what reading the file as another edition gives.
  void loadErrorsSayWhichContainerAndWhere() {
    TempDir dir;
    {
      Window w;
      Bytes transform{0, 0, 0, 255, 0, 0, 255, 7};  // the size's last three bytes are gone
      w->OpenDocument(
          WriteFile(dir, "short.zyp",
                    FileSpec().Add("XGroup", GroupBody({2})).Add("XTransform", transform).Build()));
      QCOMPARE(w.dialogs->Texts(),
               QStringList{"Opening \"short.zyp\":\n\n"
                           "Error \"EReadError\" in AddClassTree() on XTransform [2] \n"
                           "read of 4 bytes past the end at offset 7 of 8\n\n"
                           "The file was read as edition Q3D; another edition may fit it."});
    }
    {
      Window w;
      Bytes file = FileSpec()
                       .Add("XGroup", GroupBody({}))
                       .Add("XIndexSet", Bytes{0, 0, 0, 3, 1, 0, 2, 0, 3, 0})
                       .Add("XShape", Empty())
                       .Build();
      const std::size_t cut = file.size() - 9;  // inside the index set's indices
      file.resize(cut);
      w->OpenDocument(WriteFile(dir, "cut.zyp", file));
      QCOMPARE(w.dialogs->messages.size(), std::size_t{1});
      const QStringList parts = w.dialogs->messages[0].text.split("\n\n");
      QCOMPARE(parts.size(), 4);
      QCOMPARE(parts[0], QStringLiteral("Opening \"cut.zyp\":"));
      QVERIFY2(parts[1].startsWith("Error \"EReadError\" in LoadZypFileName() on [1] \n"
                                   "In \"cut.zyp\", container 2 (XIndexSet): read of 6 bytes past "
                                   "the end at offset "),
               qPrintable(parts[1]));
      QVERIFY2(parts[1].endsWith(QString(" of %1").arg(cut)), qPrintable(parts[1]));
      QCOMPARE(parts[2], QStringLiteral("Error \"EListError\" in ReBuildTypeTree() on [2] \n"
                                        "container 2 was not loaded"));
      QCOMPARE(parts[3],
               QStringLiteral("The file was read as edition Q3D; another edition may fit it."));
      QVERIFY(w.dialogs->messages[0].details.isEmpty());
    }
  }

  void quietWhenEverythingIsReached() {
    TempDir dir;
    Window w;
    w->OpenDocument(WriteFile(
        dir, "all.zyp", FileSpec().Add("XGroup", GroupBody({2})).Add("XShape", Empty()).Build()));
    QVERIFY(w.dialogs->messages.empty());
    QCOMPARE(w.Control<QLabel>("TreeLabel")->text(), QStringLiteral("100.0 %"));
    QVERIFY(w->TreeComplete);
  }

  // A document without a root container shows an empty class tree, not the last document's.
  void noRootClearsTheClassTree() {
    Opened o;
    FileSpec f;
    f.root = 0;
    f.Add("XShape", Empty());
    o.w->OpenDocument(WriteFile(o.dir, "rootless.zyp", f.Build()));
    QVERIFY(o.w.Tree().isEmpty());
    QCOMPARE(o.w.Control<QLabel>("TreeLabel")->text(), QStringLiteral("0.0 %"));
    QVERIFY(!o.w->TreeComplete);
    QVERIFY(o.w->SelectedNode() == nullptr);
  }

  // Without Force the type tree only moves the class tree's selection; a container the class
  // tree does not show gives the root container in both trees.
  void typeTreeSelects() {
    Opened o;
    QTreeView* typeTree = o.w.Control<QTreeView>("TypeTree");
    auto* types = o.w->TypeModel();
    const QModelIndex skin = types->FindContainer(o.w->Doc().Containers[4]);
    typeTree->setCurrentIndex(skin);
    QCOMPARE(o.w->SelectedNode(), o.w.Node("XSkin [4]"));
    QCOMPARE(o.w.pages->built.back()->Id, 4);

    o.w->ClassTreeView()->setCurrentIndex(o.w->ClassModel()->IndexOf(o.w.Node("childs")));
    const QModelIndex unreached = types->FindContainer(o.w->Doc().Containers[2]);
    typeTree->setCurrentIndex(unreached);
    QCOMPARE(typeTree->currentIndex(), types->RootNode());
    QCOMPARE(o.w->SelectedNode(), o.w.Node("XGroup [1]"));

    // A type row changes nothing.
    const QStringList before = o.w.Tree();
    typeTree->setCurrentIndex(types->index(1, 0));
    QCOMPARE(o.w->SelectedNode(), o.w.Node("XGroup [1]"));
    QCOMPARE(o.w.Tree(), before);
  }

  // A container two levels below the top waits, its fields unbuilt, until it is opened: the
  // type tree still finds a container that only such a node holds, and the view opens it.
  void deepContainersAreBuiltWhenOpened() {
    Bytes skin{0, 0, 0};
    PutVar(skin, 1);
    FileSpec f;
    f.strings = {"deep"};
    f.Add("XGroup", GroupBody({2})).Add("XGroup", GroupBody({3})).Add("XSkin", skin);
    TempDir dir;
    for (const bool byTypeTree : {true, false}) {
      Window w;
      w->OpenDocument(WriteFile(dir, "deep.zyp", f.Build()));
      auto* model = w->ClassModel();
      TClassNode* middle = model->First()->BuiltChildren().front()->BuiltChildren().front().get();
      QCOMPARE(middle->Caption(), std::string("XGroup [2]"));
      QVERIFY(middle->IsDeferred());
      QVERIFY(middle->BuiltChildren().empty());
      if (byTypeTree) {
        w.Control<QTreeView>("TypeTree")
            ->setCurrentIndex(w->TypeModel()->FindContainer(w->Doc().Containers[3]));
        QCOMPARE(w->SelectedNode()->Caption(), std::string("XSkin [3] \"deep\""));
      } else {
        QTreeView* view = w->ClassTreeView();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
        view->setCurrentIndex(model->IndexOf(middle->Parent));
        QTest::keyClick(view, Qt::Key_Plus);
        view->setCurrentIndex(model->IndexOf(middle));
        QTest::keyClick(view, Qt::Key_Plus);
        QVERIFY(view->isExpanded(model->IndexOf(middle)));
        QCOMPARE(model->rowCount(model->IndexOf(middle)), 1);
      }
      QCOMPARE(w.Tree(), (QStringList{"XGroup [1]", "  childs [1]", "    XGroup [2]",
                                      "      childs [1]", "        XSkin [3] \"deep\""}));
    }
  }

  // A folded row the user opened has no children built until the view next lays itself out; it
  // stays open when the nodes of another container are rebuilt in place (as a value edit does).
  void anOpenedFoldedRowStaysOpenThroughARebuildElsewhere() {
    Bytes skin{0, 0, 0};
    PutVar(skin, 1);
    FileSpec f;
    f.strings = {"deep"};
    f.Add("XGroup", GroupBody({2, 3})).Add("XGroup", GroupBody({4})).Add("XSkin", skin);
    f.Add("XSkin", skin);
    TempDir dir;
    Window w;
    w->OpenDocument(WriteFile(dir, "deep.zyp", f.Build()));
    auto* model = w->ClassModel();
    TClassNode* middle = w.Node("XGroup [2]");
    QVERIFY(middle->IsDeferred());
    w->ClassTreeView()->expand(model->IndexOf(middle->Parent));
    w->ClassTreeView()->expand(model->IndexOf(middle));
    QVERIFY(middle->BuiltChildren().empty());
    w->RebuildSubtreeInPlace(w->Doc().Containers[3]);
    QVERIFY(w->ClassTreeView()->isExpanded(model->IndexOf(middle)));
  }

  void forceRebuildsFromTheChosenContainer() {
    Opened o;
    QCheckBox* forceOn = o.w.Control<QCheckBox>("ForceOn");
    QTreeView* typeTree = o.w.Control<QTreeView>("TypeTree");
    o.w.dialogs->messages.clear();
    forceOn->click();
    typeTree->setCurrentIndex(o.w->TypeModel()->FindContainer(o.w->Doc().Containers[2]));
    QCOMPARE(o.w.Tree(), (QStringList{"XGroup [2]", "  childs [1]", "    XSkin [4] \"hello\""}));
    QCOMPARE(o.w.Control<QLabel>("TreeLabel")->text(), QStringLiteral("40.0 %"));
    QVERIFY(!o.w->TreeComplete);
    QCOMPARE(o.w.dialogs->Texts(),
             QStringList{"Not have link 3 containers: XGroup [1], XShape [3], XTransform [5], "});
    // Unticking goes back to the root.
    forceOn->click();
    QCOMPARE(o.w.Tree().first(), QStringLiteral("XGroup [1]"));
  }

  void showXTypesShowsTheTypeTree() {
    Opened o;
    QToolButton* showXTypes = o.w.Control<QToolButton>("ShowXTypes");
    QTreeView* typeTree = o.w.Control<QTreeView>("TypeTree");
    o.w->resize(1000, 728);
    o.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(o.w.form.get()));
    QVERIFY(!typeTree->isVisible());
    showXTypes->click();
    QVERIFY(typeTree->isVisible());
    QVERIFY(typeTree->width() >= 200);
    showXTypes->click();
    QVERIFY(!typeTree->isVisible());
    // A refresh keeps the choice.
    o.w->OpenDocument(WriteFile(o.dir, "tree2.zyp", TreeFile()));
    QVERIFY(!typeTree->isVisible());
  }

  void expandAndCollapseEverythingBelow() {
    Opened o;
    QTreeView* view = o.w->ClassTreeView();
    auto* model = o.w->ClassModel();
    auto expanded = [&] {
      int n = 0;
      for (TClassNode* node = model->First(); node; node = model->Next(node))
        n += !node->Children().empty() && view->isExpanded(model->IndexOf(node));
      return n;
    };
    o.w->Expand1Click();
    QCOMPARE(expanded(), 3);  // the group, its list and the transform
    o.w->Collupse1Click();
    QCOMPARE(expanded(), 0);
  }

  // Search goes forward from the node after the selected one, ignores case and does not wrap.
  void search_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found");
    QTest::newRow("any case") << ""
                              << "xskin"
                              << "XSkin [4]";
    QTest::newRow("in a value") << ""
                                << "<R:255"
                                << "Tint";
    QTest::newRow("after the selection") << "XGroup [1]"
                                         << "group"
                                         << "";
    QTest::newRow("from the last node") << "Size"
                                        << "xgroup"
                                        << "";
    QTest::newRow("the selection itself is skipped") << "XSkin [4]"
                                                     << "skin"
                                                     << "";
    QTest::newRow("empty text") << ""
                                << ""
                                << "";
  }
  void search() {
    QFETCH(QString, from);
    QFETCH(QString, text);
    QFETCH(QString, found);
    Opened o;
    auto* search = o.w.Control<QLineEdit>("Search");
    o.w->show();
    QVERIFY(QTest::qWaitForWindowActive(o.w.form.get()));
    o.w.dialogs->messages.clear();
    if (from.isEmpty()) o.w->ClassTreeView()->selectionModel()->clear();
    else o.w.Select(o.w.Node(from));
    search->setFocus();
    search->setText(text);
    QTest::keyClick(search, Qt::Key_Return);
    if (found.isEmpty()) {
      QCOMPARE(o.w.dialogs->Texts(), QStringList{"Search string \"" + text + "\" not found"});
      QCOMPARE(o.w.dialogs->messages[0].caption, QStringLiteral("Information"));
      QCOMPARE(o.w.dialogs->messages[0].icon, TMessageIcon::Information);
    } else {
      QVERIFY(o.w.dialogs->messages.empty());
      QCOMPARE(o.w->SelectedNode(), o.w.Node(found));
      QVERIFY(o.w->ClassTreeView()->hasFocus());
    }
  }
};

QTEST_MAIN(TreesTest)
#include "TreesTest.moc"
