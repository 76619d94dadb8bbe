// The building-site view of the window: the side panel in place of the trees, Update and Delete on
// the selected site, the connection picture, and the sites written back into their container when
// the view goes off and before a save.
#include "AppTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "support/ContainerBodies.h"

using namespace dravik;
using namespace dravik::test;

namespace {

// A level of edition QB with two sites, open in a window with the real view services (no GL
// here: the view is off, its navigation and panel are not).
struct LevelWindow {
  TempDir dir;
  Window w{{QStringLiteral("dravik")}, false, true};
  QString path;

  LevelWindow() {
    ZypFileBuilder file;
    file.strings = {"buildHere001", "buildHere002", "Castle"};
    file.AddType("XBroltExportedData")
        .records.push_back({true, test::Level({{1, 600, 0, 1200, 1, 14, 0, 3, 3, 0, 0x81},
                                               {2, -600, 10, 0, 0, 255, 0, 0, 0, 0, 0}})
                                      .bytes});
    path = WriteFile(dir, "level.zyp", file.Build());
    w->SelectEdition(Edition::QB);
    w->OpenDocument(path);
  }
  TQBBuilds& Sites() { return w->Doc().QBBuilds; }
  QToolButton* ShowBuild() { return w.Control<QToolButton>("ShowBuild"); }
  void Select(int id) {
    w.scene->SetSelectedId(id);
    w.scene->ShowBuildSite();
  }
  QLineEdit* Name() { return w.Control<QLineEdit>("BuildName"); }
};

}  // namespace

class BuildSitePanelTest : public QObject {
  Q_OBJECT

 private slots:
  void thePanelShowsTheSelectedSite() {
    LevelWindow l;
    QCOMPARE(l.Sites().Sites.size(), std::size_t{2});
    QVERIFY(l.ShowBuild()->isEnabled());
    l.ShowBuild()->click();
    QVERIFY(!l.w.Control<QWidget>("Panel14")->isVisibleTo(l.w.form.get()));
    QVERIFY(l.w.Control<QWidget>("BuildPanel")->isVisibleTo(l.w.form.get()));
    // Nothing selected: nothing to edit.
    QVERIFY(!l.Name()->isEnabled());
    QVERIFY(!l.w.Control<QPushButton>("UpdateBuild")->isEnabled());

    l.Select(1);
    QVERIFY(l.Name()->isEnabled());
    QCOMPARE(l.Name()->text(), QStringLiteral("buildHere001"));
    QVERIFY(l.w.Control<QCheckBox>("HaveStar")->isChecked());
    QCOMPARE(l.w.Control<QComboBox>("TypeBox")->currentText(), QStringLiteral("14 - Stronghold"));
    QCOMPARE(l.w.Control<QSpinBox>("PlayerIdEdit")->value(), 3);
    QVERIFY(l.w.Control<QCheckBox>("ChLink00")->isChecked());
    QVERIFY(!l.w.Control<QCheckBox>("ChLink01")->isChecked());
    QVERIFY(l.w.Control<QCheckBox>("ChLink07")->isChecked());

    l.Select(2);
    QCOMPARE(l.w.Control<QComboBox>("TypeBox")->currentText(), QStringLiteral("-1 - Free"));
    QVERIFY(!l.w.Control<QCheckBox>("ChLink00")->isChecked());

    // The picture: a line from the centre to the right edge for bit 0 only.
    l.w.Control<QCheckBox>("ChLink00")->setChecked(true);
    auto* picture = l.w.Control<QWidget>("PaintLines");
    const QImage lines = picture->grab().toImage();
    const int cx = lines.width() / 2, cy = lines.height() / 2;
    QCOMPARE(lines.pixelColor(lines.width() - 3, cy), QColor(Qt::black));
    QCOMPARE(lines.pixelColor(cx, lines.height() - 3), QColor(Qt::white));
  }

  // Update writes the controls the user changed into the selected site; releasing "QB Build"
  // writes the sites into their container, whose nodes then show them, and saving is offered.
  void updatedSitesAreWrittenBackWhenTheViewGoesOff() {
    LevelWindow l;
    l.ShowBuild()->click();
    l.Select(2);
    l.Name()->setText(QStringLiteral("buildHere009"));
    l.w.Control<QSpinBox>("PlayerIdEdit")->setValue(4);
    l.w.Control<QCheckBox>("ChLink03")->setChecked(true);
    l.w.Control<QPushButton>("UpdateBuild")->click();
    const TBuildData& site = l.Sites().Sites[1];
    QCOMPARE(QString::fromStdString(site.Name), QStringLiteral("buildHere009"));
    QCOMPARE(site.PlayerId, 4);
    QCOMPARE(site.Connections, std::uint8_t{8});
    // The type was left alone: a free site stays free (not the list's 16).
    QCOMPARE(site.BuildingType, std::uint8_t{255});
    QVERIFY(l.Sites().Changed);
    QVERIFY(!l.w.Tree().join('\n').contains(QStringLiteral("buildHere009")));

    l.ShowBuild()->click();
    QVERIFY(l.w.Control<QWidget>("Panel14")->isVisibleTo(l.w.form.get()));
    QVERIFY(!l.Sites().Changed);
    QVERIFY(l.w.Control<QPushButton>("ButSaveZyp")->isEnabled());
    QVERIFY(std::find(l.w->Doc().Strings.begin(), l.w->Doc().Strings.end(), "buildHere009") !=
            l.w->Doc().Strings.end());
    // The container's nodes were read again from the new bytes.
    QVERIFY(l.w.Tree().join('\n').contains(QStringLiteral("buildHere009")));
    QCOMPARE(l.Sites().Sites[1].PlayerId, 4);
  }

  // The PlayerId edit takes whole numbers only: a typed "nan" or "-inf" does not get in, and
  // Update keeps the site's player; a number typed the same way does.
  void typedPlayerIdsThatAreNoNumbersAreRefused() {
    LevelWindow l;
    l.ShowBuild()->click();
    l.Select(1);
    auto* player = l.w.Control<QSpinBox>("PlayerIdEdit");
    for (const char* typed : {"nan", "-inf"}) {
      player->selectAll();
      QTest::keyClicks(player, QString::fromLatin1(typed));
      QTest::keyClick(player, Qt::Key_Return);
      QCOMPARE(player->text(), QStringLiteral("3"));
      l.w.Control<QPushButton>("UpdateBuild")->click();
      QCOMPARE(l.Sites().Sites[0].PlayerId, 3);
    }
    player->selectAll();
    QTest::keyClicks(player, QStringLiteral("2"));
    l.w.Control<QPushButton>("UpdateBuild")->click();
    QCOMPARE(l.Sites().Sites[0].PlayerId, 2);
  }

  // A save writes the changed sites first, whether or not the view went off.
  void aSaveWritesChangedSitesFirst() {
    LevelWindow l;
    l.ShowBuild()->click();
    l.Select(2);
    l.w.Control<QPushButton>("BuildDelete")->click();
    QCOMPARE(l.Sites().Sites.size(), std::size_t{1});
    // The last site went: the selection names none.
    QVERIFY(!l.Name()->isEnabled());
    l.w.dialogs->saveAnswer = QString::fromStdString(l.dir.File("saved.zyp"));
    l.w->ButSaveZypClick();
    QVERIFY(l.w.dialogs->messages.empty());

    l.w->OpenDocument(l.w.dialogs->saveAnswer);
    QCOMPARE(l.Sites().Sites.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(l.Sites().Sites[0].Name), QStringLiteral("buildHere001"));
  }
};

QTEST_MAIN(BuildSitePanelTest)
#include "BuildSitePanelTest.moc"
