// The class tree's model and drawing: a lazy view over the walk's nodes that stays correct for
// wide and deep trees, colour swatches, and the green selection while the tree has no focus.
#include "AppTestSupport.h"

#include <QPainter>
#include <QScrollBar>

#include "app/widgets/ClassTreeDelegate.h"
#include "support/ContainerBodies.h"
#include "support/WalkFixture.h"

using namespace dravik;
using namespace dravik::test;

namespace {

int CountPixels(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  return n;
}

// Pixels near a colour (the style may shade its highlight a little).
int CountNear(const QImage& image, QColor colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
               std::abs(c.blue() - colour.blue()) <
           24;
    }
  return n;
}

// Paints one row of a view through its delegate.
QImage PaintRow(QTreeView& view, const QModelIndex& index, bool selected) {
  QImage image(300, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QStyleOptionViewItem option;
  option.initFrom(&view);
  option.widget = &view;
  option.rect = QRect(0, 0, 300, 20);
  option.state |= QStyle::State_Enabled | QStyle::State_Active;
  if (selected) option.state |= QStyle::State_Selected;
  view.itemDelegate()->paint(&painter, option, index);
  return image;
}

}  // namespace

class ClassTreeViewTest : public QObject {
  Q_OBJECT

 private slots:
  void swatchForColourValuesOnly_data() {
    QTest::addColumn<int>("image");
    QTest::addColumn<int>("redPixels");
    QTest::newRow("red value") << kSwatchImage + 255 << 12 * 12;
    QTest::newRow("below the swatches") << kSwatchImage - 1 << 0;
    QTest::newRow("a picture") << 5 << 0;
  }
  void swatchForColourValuesOnly() {
    QFETCH(int, image);
    TClassTree tree;
    tree.Root.Add("Tint = <r:255 g:0 b:0 a:255>", image);
    TClassTreeModel model;
    model.SetTree(&tree);
    QTreeView view;
    view.setModel(&model);
    InstallClassTreeDrawing(&view);
    // The swatch: 14 x 14, outlined, filled with the colour.
    QTEST(CountPixels(PaintRow(view, model.index(0, 0), false), qRgb(255, 0, 0)), "redPixels");
    QCOMPARE(SwatchColor(kSwatchImage + 0x123456), QColor(0x56, 0x34, 0x12));
    QVERIFY(!SwatchColor(kSwatchImage - 1).isValid());
  }

  // Without the focus the selected row shows green text and no highlight; with it, the usual
  // highlight.
  void unfocusedSelectionIsGreen() {
    TClassTree tree;
    tree.Root.Add("XGroup [1] \"Root\"", 5);
    TClassTreeModel model;
    model.SetTree(&tree);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new QTreeView;
    auto* other = new QLineEdit;
    layout->addWidget(view);
    layout->addWidget(other);
    view->setModel(&model);
    InstallClassTreeDrawing(view);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QModelIndex row = model.index(0, 0);
    const QRgb green = kUnfocusedSelectionColor;
    const QColor highlight = view->palette().color(QPalette::Active, QPalette::Highlight);

    other->setFocus();
    QTRY_VERIFY(!view->hasFocus());
    QImage unfocused = PaintRow(*view, row, true);
    QVERIFY(CountPixels(unfocused, green) > 0);
    QCOMPARE(CountNear(unfocused, highlight), 0);

    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    QImage focused = PaintRow(*view, row, true);
    QCOMPARE(CountPixels(focused, green), 0);
    QVERIFY(CountNear(focused, highlight) > 100);
  }

  // Index order, parents and rows stay right for a node with very many children and for a
  // chain twice as deep as the walk ever nests containers.
  void wideAndDeepTrees() {
    TClassTree tree;
    TClassNode* wide = tree.Root.Add("wide");
    for (int i = 0; i < 200000; ++i) wide->Add("leaf " + std::to_string(i));
    TClassNode* deep = tree.Root.Add("deep");
    for (int i = 0; i < 3000; ++i) deep = deep->Add("level " + std::to_string(i));
    TClassTreeModel model;
    model.SetTree(&tree);

    const QModelIndex wideIndex = model.index(0, 0);
    QCOMPARE(model.rowCount(wideIndex), 200000);
    const QModelIndex leaf = model.index(123456, 0, wideIndex);
    QCOMPARE(leaf.data().toString(), QStringLiteral("leaf 123456"));
    QCOMPARE(model.parent(leaf), wideIndex);
    QCOMPARE(model.IndexOf(model.Node(leaf)), leaf);

    QCOMPARE(model.IndexOf(deep).data().toString(), QStringLiteral("level 2999"));
    QCOMPARE(model.parent(model.IndexOf(deep)).data().toString(), QStringLiteral("level 2998"));

    std::size_t visited = 0;
    const TClassNode* last = nullptr;
    for (TClassNode* n = model.First(); n; n = model.Next(n)) {
      ++visited;
      last = n;
    }
    QCOMPARE(visited, std::size_t{1 + 200000 + 1 + 3000});
    QCOMPARE(last, deep);
  }

  // The column takes the widest node that came into sight, however far down the tree, and goes
  // back to the view's width for a new tree of short nodes.
  void columnFitsTheNodesInSight() {
    TClassTree tree;
    TClassNode* top = tree.Root.Add("top");
    for (int i = 0; i < 3000; ++i) top->Add("leaf " + std::to_string(i));
    top->Add(std::string(300, 'W'));
    TClassTreeModel model;
    model.SetTree(&tree);
    QTreeView view;
    view.setHeaderHidden(true);
    view.setModel(&model);
    InstallClassTreeDrawing(&view);
    InstallClassTreeColumnFit(&view);
    view.resize(300, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.expand(model.index(0, 0));
    QTRY_COMPARE(view.columnWidth(0), view.viewport()->width());

    const QModelIndex last = model.index(3000, 0, model.index(0, 0));
    view.scrollTo(last);
    const int needs =
        view.itemDelegateForIndex(last)->sizeHint(QStyleOptionViewItem(), last).width();
    QTRY_VERIFY(view.visualRect(last).width() >= needs);
    QTRY_VERIFY(view.horizontalScrollBar()->maximum() > 0);

    TClassTree other;
    other.Root.Add("short");
    model.SetTree(&other);
    QTRY_COMPARE(view.columnWidth(0), view.viewport()->width());
    model.SetTree(nullptr);
  }

  // A group met again along another path comes as its node only; expanding it there, a search
  // passing through it, or expanding all builds exactly what a whole walk shows.
  void repeatsAreBuiltWhenTheViewAsks() {
    WalkDoc d(Edition::Q3D);
    d.Add(XTypes::XGroup, Group(1, {2, 3, 2}));
    d.Add(XTypes::XGroup, Group(2, {3, 3}));
    d.Add(XTypes::XGroup, Group(3, {}));
    auto captions = [](TClassTreeModel& model) {
      QStringList all;
      for (TClassNode* n = model.First(); n; n = model.Next(n))
        all << QString::fromStdString(n->Caption());
      return all;
    };
    d.Walk(d.doc.Containers[1]);
    TClassTreeModel wholeModel;
    wholeModel.SetTree(&d.tree);
    const QStringList whole = captions(wholeModel);

    for (const char* how : {"expand", "search", "expand all"}) {
      TWalkOptions options;
      options.deferRepeats = true;
      TClassTree tree;
      BuildClassTree(d.doc, d.doc.Containers[1], tree, options);
      TClassTreeModel model;
      model.SetTree(&tree);
      QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
      QTreeView view;
      view.setModel(&model);
      // The repeat, found among the nodes built so far without building any.
      TClassNode* deferred = nullptr;
      for (std::vector<TClassNode*> stack{&tree.Root}; !stack.empty() && !deferred;) {
        TClassNode* n = stack.back();
        stack.pop_back();
        if (n->IsDeferred() && !n->IsFolded()) deferred = n;
        for (const TNodeRef& child : n->BuiltChildren()) stack.push_back(child.get());
      }
      QVERIFY2(deferred, how);
      const QModelIndex at = model.IndexOf(deferred);
      QVERIFY(model.hasChildren(at));
      QVERIFY(model.canFetchMore(at));
      QCOMPARE(model.rowCount(at), 0);
      if (std::string(how) == "expand") {
        // As a user gets there: the nodes above opened first.
        view.show();
        std::vector<QModelIndex> above;
        for (QModelIndex i = at.parent(); i.isValid(); i = i.parent())
          above.insert(above.begin(), i);
        for (const QModelIndex& i : above) {
          view.expand(i);
          view.doItemsLayout();
        }
        view.expand(at);
        QVERIFY(model.rowCount(at) > 0);
        QVERIFY(!model.canFetchMore(at));
        // The view learns of the new rows under the node it expanded.
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted[0][0].value<QModelIndex>(), at);
        QCOMPARE(inserted[0][2].toInt(), model.rowCount(at) - 1);
      } else if (std::string(how) == "expand all") {
        QVERIFY(model.FetchAll(model.index(0, 0)));
        view.expandRecursively(model.index(0, 0));
      }
      QCOMPARE(captions(model), whole);
      QCOMPARE(QString::fromStdString(DumpClassTree(tree)),
               QString::fromStdString(DumpClassTree(d.tree)));
    }
  }

  void emptyAndMissingTrees() {
    TClassTreeModel model;
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.First() == nullptr);
    TClassTree tree;
    model.SetTree(&tree);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.index(0, 0).isValid());
  }
};

QTEST_MAIN(ClassTreeViewTest)
#include "ClassTreeViewTest.moc"
