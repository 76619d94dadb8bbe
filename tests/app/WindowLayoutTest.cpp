// The window at the sizes a user gives it: the pages and the left column keep room for their
// controls, the class tree shows its nodes whole and opens its menu without disturbing them, and
// the string table keeps its columns.
#include "AppTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace dravik;
using namespace dravik::test;

namespace {

// A root group reaching a skin named by a long text, so the tree reads 100 % and one node is far
// wider than the view.
Bytes LongNameFile(int nameLength) {
  FileSpec f;
  f.strings = {std::string(static_cast<std::size_t>(nameLength), 'W')};
  Bytes skin{0, 0, 0};
  PutVar(skin, 1);
  f.Add("XGroup", GroupBody({2})).Add("XSkin", skin);
  return f.Build();
}

// The least width of the search field, which leaves room for a few words.
constexpr int kSearchMinimumWidth = 120;

struct Shown {
  TempDir dir;
  Window w;
  explicit Shown(QSize size, int nameLength = 20) {
    w->OpenDocument(WriteFile(dir, "doc.zyp", LongNameFile(nameLength)));
    w->resize(size);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
  }
  // Presses or raises "Show XTypes"; the window widens when the column beside the pages needs more
  // room than it has.
  void ShowTypes(bool down) {
    w.Control<QToolButton>("ShowXTypes")->setChecked(down);
    QApplication::processEvents();
    QTRY_VERIFY(w->width() >= w->minimumSizeHint().width());
  }
  // The geometry of a control in the window's coordinates.
  QRect Place(const QWidget* widget) const {
    return QRect(widget->mapTo(w.form.get(), QPoint(0, 0)), widget->size());
  }
};

// Why the controls do not stand side by side whole, or empty when they do: each is at least as
// wide as its caption needs and none overlaps another.
QString Crowded(const Shown& s, const std::vector<QWidget*>& controls) {
  QStringList problems;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const QWidget* a = controls[i];
    const int needs = std::max(a->minimumSizeHint().width(), a->minimumWidth());
    if (a->width() < needs)
      problems
          << QString("%1 is %2 wide, needs %3").arg(a->objectName()).arg(a->width()).arg(needs);
    for (std::size_t j = i + 1; j < controls.size(); ++j)
      if (s.Place(a).intersects(s.Place(controls[j])))
        problems << a->objectName() + " overlaps " + controls[j]->objectName();
  }
  return problems.join(u"; ");
}

// The pages (the hidden one aside) that have less room than their controls need.
QString SqueezedPages(const Shown& s) {
  QStringList squeezed;
  auto* pages = s.w.Control<QTabWidget>("PageControl1");
  for (int page = 0; page < pages->count(); ++page) {
    if (!pages->isTabVisible(page)) continue;
    const QWidget* p = pages->widget(page);
    const QSize needs = p->minimumSizeHint();
    // The pages in the back keep the size of the one in front.
    const QSize has = pages->currentWidget()->size();
    if (has.width() < needs.width() || has.height() < needs.height())
      squeezed << QString("%1 has %2 x %3, needs %4 x %5")
                      .arg(pages->tabText(page))
                      .arg(has.width())
                      .arg(has.height())
                      .arg(needs.width())
                      .arg(needs.height());
  }
  return squeezed.join(u"; ");
}

}  // namespace

class WindowLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  // Beside the type tree the 3D page keeps every tool in sight and its clip row apart.
  void pagesHoldTheirRowsBesideTheTypeTree() {
    Shown s(QSize(1024, 700));
    s.ShowTypes(true);
    for (const char* bar : {"ToolBar1", "ToolBar2"}) {
      auto* toolBar = s.w.Control<QWidget>(bar);
      QVERIFY2(toolBar->width() >= toolBar->sizeHint().width(), bar);
      for (QToolButton* b : toolBar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        QVERIFY2(b->isVisible(), qPrintable(b->objectName()));
    }
    std::vector<QWidget*> clipRow;
    for (const char* name :
         {"AnimButton", "AnimBox", "LabelTime", "EditAnim", "ImportAnim", "ExportAnim"})
      clipRow.push_back(s.w.Control<QWidget>(name));
    const QString crowded = Crowded(s, clipRow);
    QVERIFY2(crowded.isEmpty(), qPrintable(crowded));
    const QString squeezed = SqueezedPages(s);
    QVERIFY2(squeezed.isEmpty(), qPrintable(squeezed));
  }

  // The 3D page's rows of tools look as tool bars with the same buttons look, pixel for pixel,
  // with buttons down, up and off.
  void toolRowsLookAsToolBars() {
    Shown s(QSize(1000, 728));
    s.w.Control<QToolButton>("ToolButton14")->setChecked(true);
    for (const char* name : {"ToolBar1", "ToolBar2"}) {
      auto* row = s.w.Control<QWidget>(name);
      // The same buttons, in the same order, with a separator where the row has one, in a tool
      // bar placed in a window as the row is.
      QWidget window;
      auto* layout = new QVBoxLayout(&window);
      layout->setContentsMargins(0, 0, 0, 0);
      auto* bar = new QToolBar;
      bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
      layout->addWidget(bar);
      for (QObject* child : row->children()) {
        auto* shown = qobject_cast<QWidget*>(child);
        if (!shown) continue;
        if (auto* b = qobject_cast<QToolButton*>(shown)) {
          auto* copy = new QToolButton;
          copy->setText(b->text());
          copy->setToolButtonStyle(Qt::ToolButtonTextOnly);
          copy->setCheckable(b->isCheckable());
          copy->setChecked(b->isChecked());
          copy->setEnabled(b->isEnabled());
          bar->addWidget(copy);
        } else {
          bar->addSeparator();
        }
      }
      QCOMPARE(row->sizeHint(), bar->sizeHint());
      window.resize(row->size());
      // Away from the pointer, as the row is: no button is shown hovered.
      window.move(row->mapToGlobal(QPoint(0, row->height() + 100)));
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      QCOMPARE(bar->size(), row->size());
      const QImage looks = row->grab().toImage().convertToFormat(QImage::Format_RGB32);
      const QImage should = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
      QVERIFY2(looks == should, name);
    }
  }

  // At the window's smallest, with the type tree or without, the left column's controls stand
  // whole side by side.
  void leftColumnHoldsItsControlsAtTheSmallestSize_data() {
    QTest::addColumn<bool>("types");
    QTest::newRow("type tree hidden") << false;
    QTest::newRow("type tree shown") << true;
  }
  void leftColumnHoldsItsControlsAtTheSmallestSize() {
    QFETCH(bool, types);
    Shown s(QSize(800, 500));
    s.ShowTypes(types);
    s.w->resize(s.w->minimumSize());
    QApplication::processEvents();
    QVERIFY(s.w->minimumHeight() >= 400);
    QCOMPARE(s.w.Control<QLabel>("TreeLabel")->text(), QStringLiteral("100.0 %"));
    std::vector<QWidget*> top;
    for (const char* name :
         {"Button1", "ButSaveZyp", "rbQUT", "rbQB", "rbQ4", "rbQ3D", "rbQP", "rbQC", "rbQS", "rbGC",
          "ShowXTypes", "ForceOn", "TreeLabel", "TreeProgress"})
      top.push_back(s.w.Control<QWidget>(name));
    QString crowded = Crowded(s, top);
    QVERIFY2(crowded.isEmpty(), qPrintable(crowded));
    std::vector<QWidget*> search{s.w.Control<QWidget>("SearchLabel"),
                                 s.w.Control<QWidget>("Search"), s.w.Control<QWidget>("FindText"),
                                 s.w->ClassTreeView()};
    if (types) search.push_back(s.w.Control<QWidget>("TypeTree"));
    crowded = Crowded(s, search);
    QVERIFY2(crowded.isEmpty(), qPrintable(crowded));
    const QString squeezed = SqueezedPages(s);
    QVERIFY2(squeezed.isEmpty(), qPrintable(squeezed));
  }

  // With the type tree beside it, the search field keeps room to type in at the window's default
  // size, the tree and the pages still whole.
  void searchFieldStaysUsableBesideTheTypeTree() {
    Shown s(QSize(1000, 728));
    s.ShowTypes(true);
    auto* search = s.w.Control<QLineEdit>("Search");
    QVERIFY2(search->width() >= kSearchMinimumWidth, qPrintable(QString::number(search->width())));
    const QString crowded =
        Crowded(s, {s.w.Control<QWidget>("SearchLabel"), search, s.w.Control<QWidget>("FindText"),
                    s.w.Control<QWidget>("TypeTree")});
    QVERIFY2(crowded.isEmpty(), qPrintable(crowded));
    const QString squeezed = SqueezedPages(s);
    QVERIFY2(squeezed.isEmpty(), qPrintable(squeezed));
  }

  // A node wider than the class tree is shown whole, and the tree scrolls sideways to it.
  void classTreeScrollsSidewaysToLongNodes() {
    Shown s(QSize(1000, 728), 300);
    QTreeView* tree = s.w->ClassTreeView();
    TClassNode* skin = s.w.Node(QStringLiteral("XSkin [2]"));
    QVERIFY(skin);
    const QModelIndex index = s.w->ClassModel()->IndexOf(skin);
    tree->expandAll();
    const int needs =
        tree->itemDelegateForIndex(index)->sizeHint(QStyleOptionViewItem(), index).width();
    QTRY_VERIFY2(tree->visualRect(index).width() >= needs,
                 qPrintable(QString("%1 of %2").arg(tree->visualRect(index).width()).arg(needs)));
    QScrollBar* bar = tree->horizontalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    QTRY_VERIFY(bar->isVisible());
    bar->setValue(bar->maximum());
    QVERIFY(tree->visualRect(index).right() <= tree->viewport()->width());
  }

  // The string table's key and value columns are 30 and 308 pixels wide; the value column
  // takes the rest of a wider table.
  void stringTableKeepsItsColumns() {
    Shown s(QSize(1200, 728));
    s.w->SetCurrentPage(kPageHex);
    auto* table = s.w.Control<QTableView>("StringsTable");
    auto* sheet = s.w.Control<QSplitter>("TabSheet3");
    const int total = sheet->sizes()[0] + sheet->sizes()[1];
    sheet->setSizes({150, total - 150});
    QTRY_COMPARE(table->columnWidth(1), 308);
    QCOMPARE(table->columnWidth(0), 30);
    sheet->setSizes({total - 150, 150});
    QTRY_VERIFY(table->viewport()->width() > 338);
    QTRY_COMPARE(table->columnWidth(1), table->viewport()->width() - 30);
    QCOMPARE(table->columnWidth(0), 30);
  }

  // A right-click on a node opens the class tree's menu and nothing else: no editor opens and the
  // node stays drawn as selected, its text in sight.
  void rightClickOpensOnlyTheMenu() {
    Shown s(QSize(1000, 728));
    QTreeView* tree = s.w->ClassTreeView();
    s.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.w.form.get()));
    tree->setFocus();
    QTRY_VERIFY(tree->hasFocus());
    const QModelIndex root = s.w->ClassModel()->index(0, 0);
    const QRect row = tree->visualRect(root);
    const QImage before = tree->viewport()->grab(row).toImage();

    QContextMenuEvent click(QContextMenuEvent::Mouse, row.center(),
                            tree->viewport()->mapToGlobal(row.center()));
    QApplication::sendEvent(tree->viewport(), &click);
    auto* menu = s.w.Control<QMenu>("PopupMenu1");
    QTRY_VERIFY(menu->isVisible());
    // An item editor would be a child of the viewport.
    QVERIFY(tree->viewport()->findChildren<QWidget*>().isEmpty());
    const QImage during = tree->viewport()->grab(row).toImage();
    menu->close();
    QCOMPARE(during, before);
  }
};

QTEST_MAIN(WindowLayoutTest)
#include "WindowLayoutTest.moc"
