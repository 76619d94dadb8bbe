// The tree-comparison dialog and the name prompt.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "app/dialogs/CompareTree.h"
#include "app/dialogs/FormName.h"

using namespace dravik;

namespace {

// Fills a tree from lines indented two blanks a level.
void Fill(QTreeWidget* tree, const QStringList& lines) {
  // Clears first, so that a second fill replaces the old nodes rather than adding to them.
  tree->clear();
  std::vector<QTreeWidgetItem*> path;
  for (const QString& line : lines) {
    // The level is the number of blanks trimmed off, halved. For example, "    Arm" is 7
    // characters and trims to 3, which gives level 2.
    const qsizetype level = (line.size() - line.trimmed().size()) / 2;
    // Cutting the path to the level leaves the parent as its last item. After "Scene" and "
    // Body", a level-2 line keeps both and goes under Body. At level 0 the path is empty, so the
    // item is made top-level.
    path.resize(static_cast<std::size_t>(level));
    auto* item = path.empty() ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(path.back());
    item->setText(0, line.trimmed());
    path.push_back(item);
  }
  tree->expandAll();
}

}  // namespace

class CompareTreeTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives the two trees, whether Button1 (Import) ends up enabled, and the InTree node
  // texts that are selected.
  void comparesTheFirstTopLevelNodes_data() {
    QTest::addColumn<QStringList>("in");
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<bool>("import");
    QTest::addColumn<QString>("selected");  // the InTree node the comparison selects
    const QStringList model = {"Scene", "  Body", "    Arm", "    Leg", "  Head"};
    QTest::newRow("equal") << model << model << true << "";
    QTest::newRow("a difference deep down")
        << model << QStringList{"Scene", "  Body", "    Arm", "    Tail", "  Head"} << false
        << "Leg";
    // Names are compared case-sensitively, so "arm" against "Arm" is a difference and Arm is
    // selected.
    QTest::newRow("only the case differs")
        << model << QStringList{"Scene", "  Body", "    arm", "    Leg", "  Head"} << false
        << "Arm";
    // Body has two children in one tree and one in the other, so Body itself is selected, not a
    // child.
    QTest::newRow("a node with another number of children")
        << model << QStringList{"Scene", "  Body", "    Arm", "  Head"} << false << "Body";
    // Leg against Toe is met before Head against Neck, so only Leg is selected.
    QTest::newRow("the first difference depth first")
        << model << QStringList{"Scene", "  Body", "    Arm", "    Toe", "  Neck"} << false
        << "Leg";
    QTest::newRow("a different top") << model << QStringList{"Stage"} << false << "Scene";
    // Only the first top-level node of each tree is compared, so extra top-level nodes still allow
    // Import.
    QTest::newRow("further top-level nodes are not looked at")
        << model << (model + QStringList{"Extra", "  More"}) << true << "";
    // An empty tree on either side disables Import and selects nothing.
    QTest::newRow("nothing read from the file") << QStringList{} << model << false << "";
    QTest::newRow("no target structure") << model << QStringList{} << false << "";
  }
  void comparesTheFirstTopLevelNodes() {
    QFETCH(QStringList, in);
    QFETCH(QStringList, out);
    TCompareTree dialog;
    Fill(dialog.InTree, in);
    Fill(dialog.OutTree, out);
    dialog.show();  // the comparison runs each time the dialog is shown
    QTEST(dialog.Button1->isEnabled(), "import");
    QStringList selected;
    for (QTreeWidgetItem* item : dialog.InTree->selectedItems()) selected << item->text(0);
    // An empty selection joins to "", which matches the rows with nothing selected.
    QTEST(selected.join(u','), "selected");
    QVERIFY(dialog.OutTree->selectedItems().isEmpty());
    dialog.hide();

    // Shown again over other trees, it compares anew.
    Fill(dialog.InTree, in);
    // Both trees now match, so Import is enabled exactly when the tree is not empty.
    Fill(dialog.OutTree, in);
    dialog.show();
    QCOMPARE(dialog.Button1->isEnabled(), !in.isEmpty());
  }

  void buttonsEndTheDialog() {
    TCompareTree dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Compare Tree"));
    QCOMPARE(dialog.Button1->text(), QStringLiteral("Import"));
    QCOMPARE(dialog.Button2->text(), QStringLiteral("Close"));
    dialog.show();
    dialog.Button2->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // Equal one-node trees enable Import, which accepts the dialog.
    Fill(dialog.InTree, {"A"});
    Fill(dialog.OutTree, {"A"});
    dialog.show();
    dialog.Button1->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
  }

  void namePromptKeepsItsText() {
    TFormName prompt;
    QCOMPARE(prompt.windowTitle(), QStringLiteral("Add New XResource"));
    QCOMPARE(prompt.Label1->text(), QStringLiteral("Name:"));
    QCOMPARE(prompt.XName->text(), QStringLiteral("NewName"));
    QCOMPARE(prompt.Button1->text(), QStringLiteral("Ok"));
    prompt.show();
    // The prompt keeps the typed text when shown again, instead of going back to "NewName".
    prompt.XName->setText(QStringLiteral("Speed"));
    prompt.Button1->click();
    QCOMPARE(prompt.result(), int(QDialog::Accepted));
    prompt.show();
    QCOMPARE(prompt.XName->text(), QStringLiteral("Speed"));
  }
};

QTEST_MAIN(CompareTreeTest)
#include "CompareTreeTest.moc"
