// The Image View page: the preview of a selected image, the TGA export and import through the
// dialogs, the placement in the scroll box and the texture-font frames of "Show UV".
#include "AppTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

#include "exchange/ImageBodies.h"
#include "exchange/ImagePreview.h"
#include "exchange/TgaFile.h"
#include "support/ContainerBodies.h"

using namespace dravik;
using namespace dravik::test;

Q_DECLARE_METATYPE(dravik::test::Bytes)

namespace {

// The fake dialogs that also answer the Yes/No question, and record it.
class AskingDialogs : public FakeDialogs {
 public:
  bool answer = false;
  QStringList questions;
  bool AskYesNo(QWidget*, const QString& text, const QString& caption, bool) override {
    questions << caption + ": " + text;
    return answer;
  }
};

// 2 x 2 uncompressed, one level; stored rows bottom first, pixels R, G, B (and A).
Bytes Rgb24Body() {
  TNewXImage image;
  image.NameIndex = 1;
  image.Width = image.Height = 2;
  image.Format = 0;
  image.Levels = {{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}};
  image.Pitches = {6};
  return WriteXImageBody(image);
}
// Colours below the checkerboard's grey, which an opaque pixel keeps exactly over it.
Bytes Rgba32Body() {
  TNewXImage image;
  image.NameIndex = 1;
  image.Width = image.Height = 2;
  image.Flags = 2;
  image.Format = 1;
  image.Levels = {{10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255}};
  image.Pitches = {8};
  return WriteXImageBody(image);
}

// A group (1) holding a DXT1 image (2), a 24-bit image (3) and a 32-bit image (4).
struct Opened {
  TempDir dir;
  Window w;
  AskingDialogs* dialogs = nullptr;
  Opened() {
    auto d = std::make_unique<AskingDialogs>();
    dialogs = d.get();
    w->SetDialogs(std::move(d));
    FileSpec f;
    f.strings = {"face.tga"};
    f.Add("XGroup", GroupBody({2, 3, 4}))
        .Add("XImage", SampleDxtImageBody(1, false))
        .Add("XImage", Rgb24Body())
        .Add("XImage", Rgba32Body());
    w->SelectEdition(Edition::Q3D);
    w->OpenDocument(WriteFile(dir, "doc.zyp", f.Build()));
  }
  TContainer* Image(int id) { return w->Doc().Containers[id]; }
  void Show(int id) { w.Select(w->ClassModel()->Node(w->FindContainerNode(Image(id)))); }
  QImage Shown() const { return w.Control<QLabel>("ImageT32")->pixmap().toImage(); }
  Bytes Body(int id) {
    const auto bytes = Image(id)->Bytes();
    return Bytes(bytes.begin(), bytes.end());
  }
};

QRgb Rgb(const TPixelBuffer& picture, int x, int y) {
  const std::uint8_t* p = picture.Pixel(x, y);
  return qRgb(p[2], p[1], p[0]);
}

constexpr QRgb kYellow = 0xFFFFFF00;

}  // namespace

class ImageViewTest : public QObject {
  Q_OBJECT

 private slots:
  // Selecting an image shows its picture the right way up, in its own colours, and enables
  // its export.
  void previewsTheSelectedImage_data() {
    QTest::addColumn<int>("id");
    QTest::newRow("24-bit") << 3;
    QTest::newRow("32-bit") << 4;
  }
  void previewsTheSelectedImage() {
    QFETCH(int, id);
    Opened o;
    o.Show(id);
    QCOMPARE(o.w->CurrentPage(), int(kPageImage));
    QCOMPARE(o.w->ImageViewPage().CurrentImage(), o.Image(id));
    QCOMPARE(o.w.Control<QLabel>("ImageT32")->size(), QSize(2, 2));
    const QImage shown = o.Shown();
    QCOMPARE(shown.pixel(0, 1), qRgb(10, 20, 30));  // stored first: the bottom row
    QCOMPARE(shown.pixel(1, 1), qRgb(40, 50, 60));
    QCOMPARE(shown.pixel(1, 0), qRgb(100, 110, 120));
    QVERIFY(o.w.Control<QPushButton>("ExportImage")->isEnabled());
    QVERIFY(o.w.Control<QPushButton>("ImportImage")->isEnabled());
    QCOMPARE(o.w.Control<QLabel>("LabImgWidth")->text(), QString("2 pixels"));
  }

  // A DXT image shows exactly the picture its decoder makes over the checkerboard.
  void previewsADxtImage() {
    Opened o;
    o.Show(2);
    QCOMPARE(o.w.Control<QLabel>("ImageT32")->size(), QSize(64, 64));
    const TPixelBuffer picture = ShowImage(*o.Image(2), o.w->Doc().GetEdition(), true).Picture;
    const QImage shown = o.Shown();
    for (QPoint at : {QPoint(0, 0), QPoint(5, 60), QPoint(63, 63), QPoint(40, 9)})
      QCOMPARE(shown.pixel(at), Rgb(picture, at.x(), at.y()));
  }

  // The export writes the file the save dialog names (proposing the image's name made safe);
  // importing that file again gives the same body, byte for byte, without a question.
  void exportThenImportKeepsTheBody_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("depth");
    QTest::newRow("24-bit") << 3 << 24;
    QTest::newRow("32-bit") << 4 << 32;
  }
  void exportThenImportKeepsTheBody() {
    QFETCH(int, id);
    QFETCH(int, depth);
    Opened o;
    o.Image(id)->Name = "pics/face.tga";
    const Bytes before = o.Body(id);
    o.Show(id);
    const QString file = QString::fromStdString(o.dir.File("face out.tga"));
    o.dialogs->saveAnswer = file;
    o.w.Control<QPushButton>("ExportImage")->click();
    QCOMPARE(o.dialogs->savePresetSeen, QString("pics_face.tga"));
    const Bytes tga = ReadFileBytes(file.toStdString());
    QCOMPARE(tga.size(), std::size_t(18 + 4 * depth / 8));
    QCOMPARE(int(tga[16]), depth);
    QCOMPARE(
        o.w.Control<QLabel>("XLabel")->text(),
        QString("XImage [%1] - 2x2x%2bit\r\nMaps:1 Size:%3").arg(id).arg(depth).arg(4 * depth / 8));

    o.dialogs->openAnswer = file;
    o.w.Control<QPushButton>("ImportImage")->click();
    QCOMPARE(o.dialogs->openFilters.size(), std::size_t(1));
    QCOMPARE(o.dialogs->openFilters[0].Caption, QString("TGA image"));
    QCOMPARE(o.dialogs->openFilters[0].Patterns, QString("*.tga"));
    QCOMPARE(o.dialogs->questions, QStringList());
    QCOMPARE(o.dialogs->Texts(), QStringList());
    QCOMPARE(o.Body(id), before);
    QVERIFY(o.w.Control<QPushButton>("ButSaveZyp")->isEnabled());
  }

  // A file of another size asks first; No changes nothing, Yes replaces the body, and a size
  // that is no power of two is refused after the question.
  void importAsksBeforeResizing_data() {
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("No") << false << 4 << false << QStringList();
    QTest::newRow("Yes") << true << 4 << true << QStringList();
    QTest::newRow("bad size") << true << 3 << false << QStringList{"Bad size 3x4!!!"};
  }
  void importAsksBeforeResizing() {
    QFETCH(bool, answer);
    QFETCH(int, width);
    QFETCH(bool, replaced);
    Opened o;
    const Bytes before = o.Body(3);
    o.Show(3);
    const std::string file = o.dir.File("other.tga");
    WriteFileBytes(file, EncodeTGA(TPixelBuffer(width, 4, 32)));
    o.dialogs->answer = answer;
    o.dialogs->openAnswer = QString::fromStdString(file);
    o.w.Control<QPushButton>("ImportImage")->click();
    QCOMPARE(
        o.dialogs->questions,
        QStringList{QString("Warning!!!: You sure replace Image 2x2x24 to %1x4x32?").arg(width)});
    QTEST(o.dialogs->Texts(), "messages");
    for (const auto& m : o.dialogs->messages) QCOMPARE(m.caption, QString("Error"));
    QCOMPARE(o.Body(3) != before, replaced);
    QCOMPARE(o.w.Control<QPushButton>("ButSaveZyp")->isEnabled(), replaced);
    if (replaced) {
      // The nodes and the labels read the new body.
      o.Show(3);
      QCOMPARE(o.w.Control<QLabel>("LabImgWidth")->text(), QString("4 pixels"));
      QCOMPARE(o.w.Control<QLabel>("ImageT32")->size(), QSize(4, 4));
    }
  }

  // After an import of another size the image's node and the status line read the new body, with
  // the image at the top of the tree or below a group (where the dispatch that follows the import
  // shows the group).
  void importShowsTheNewSizeInTheTree_data() {
    QTest::addColumn<bool>("inGroup");
    QTest::newRow("image at the top") << false;
    QTest::newRow("image in a group") << true;
  }
  void importShowsTheNewSizeInTheTree() {
    QFETCH(bool, inGroup);
    TempDir dir;
    Window w;
    auto d = std::make_unique<AskingDialogs>();
    AskingDialogs* dialogs = d.get();
    w->SetDialogs(std::move(d));
    w->SetWalkOptions(TWalkOptions{});  // the program's scripts, which caption an image by its size
    FileSpec f;
    f.strings = {"face.tga", "root"};
    if (inGroup) f.Add("XGroup", Group(2, {2}));
    f.Add("XImage", SampleDxtImageBody(1, false));
    w->SelectEdition(Edition::Q3D);
    w->OpenDocument(WriteFile(dir, "doc.zyp", f.Build()));
    TContainer* image = w->Doc().Containers[inGroup ? 2 : 1];
    w.Select(w->ClassModel()->Node(w->FindContainerNode(image)));
    const auto imageCaption = [&] {
      return QString::fromStdString(w->ClassModel()->Node(w->FindContainerNode(image))->Caption());
    };
    QVERIFY2(imageCaption().contains(" [64x64 "), qPrintable(imageCaption()));
    QCOMPARE(w->StatusText(0), imageCaption());

    const std::string file = dir.File("top.tga");
    WriteFileBytes(file, EncodeTGA(TPixelBuffer(256, 256, 32)));
    dialogs->answer = true;
    dialogs->openAnswer = QString::fromStdString(file);
    w.Control<QPushButton>("ImportImage")->click();
    QCOMPARE(dialogs->questions.size(), qsizetype{1});
    QVERIFY2(dialogs->messages.empty(), qPrintable(dialogs->Texts().join(u'\n')));
    QVERIFY2(imageCaption().contains(" [256x256 "), qPrintable(imageCaption()));
    QCOMPARE(w->SelectedNode(), w->ClassModel()->Node(w->FindContainerNode(image)));
    QCOMPARE(w->StatusText(0), imageCaption());
  }

  // A cancelled dialog exports and imports nothing.
  void cancelledDialogsDoNothing() {
    Opened o;
    const Bytes before = o.Body(3);
    o.Show(3);
    o.w.Control<QPushButton>("ExportImage")->click();
    o.w.Control<QPushButton>("ImportImage")->click();
    QCOMPARE(o.dialogs->saveCalls, 1);
    QCOMPARE(o.dialogs->openCalls, 1);
    QCOMPARE(o.Body(3), before);
    QVERIFY(o.dialogs->messages.empty());
    QVERIFY(!o.w.Control<QPushButton>("ButSaveZyp")->isEnabled());
  }

  // An image the document drops, by a delete or by opening a file, is no longer the one the page
  // imports into or previews.
  void droppedImageIsNoLongerCurrent() {
    Opened o;
    o.Show(3);
    QCOMPARE(o.w->ImageViewPage().CurrentImage(), o.Image(3));
    o.w->StructureCommands().DeleteCntrClick();
    QVERIFY2(o.dialogs->messages.empty(), qPrintable(o.dialogs->Texts().join(u'\n')));
    QCOMPARE(o.w->Doc().Containers.Count(), 4);
    QVERIFY(o.w->ImageViewPage().CurrentImage() == nullptr);
    o.dialogs->openAnswer = WriteFile(o.dir, "in.tga", Bytes(18, 0));
    o.w->ImageViewPage().ImportImageClick();
    QVERIFY(o.dialogs->messages.empty());

    o.Show(3);
    QCOMPARE(o.w->ImageViewPage().CurrentImage(), o.Image(3));
    o.w->OpenDocument(QString::fromStdString(o.dir.File("doc.zyp")));
    QVERIFY(o.w->ImageViewPage().CurrentImage() == nullptr);
  }

  // "Show UV" frames the font's cells in yellow (v counted from the bottom); clearing it shows
  // the plain preview again.
  void showUVFramesTheCells() {
    Opened o;
    o.Show(2);
    const QImage plain = o.Shown();
    o.w->ImageViewPage().UVData.SetCount(1);
    o.w->ImageViewPage().UVData.Origins[0] = {0.5f, 0.0f};
    o.w->ImageViewPage().UVData.Sizes[0] = {0.25f, 0.25f};
    o.w.Control<QCheckBox>("ShowUV")->setChecked(true);
    QVERIFY(o.w->ImageViewPage().ShowUVFlag);
    QImage framed = o.Shown();
    // Pixels 32..47 by 48..63: the frame's bottom edge is the picture's last row. Its number
    // sits in its top-left corner, on the frame's colour.
    for (QPoint at :
         {QPoint(40, 63), QPoint(47, 56), QPoint(32, 62), QPoint(47, 48), QPoint(32, 48)})
      QCOMPARE(framed.pixel(at), kYellow);
    for (QPoint at : {QPoint(40, 56), QPoint(48, 56), QPoint(31, 40), QPoint(10, 10)})
      QCOMPARE(framed.pixel(at), plain.pixel(at));

    o.w.Control<QCheckBox>("ShowUV")->setChecked(false);
    QVERIFY(!o.w->ImageViewPage().ShowUVFlag);
    QCOMPARE(o.Shown(), plain);
    QCOMPARE(o.w.Control<QLabel>("XLabel")->text(),
             QString("XImage [2] - 64x64x32bit\r\nMaps:1 Size:2048"));
  }

  // The image sits in the middle of the scroll box, also after the box changes size.
  void centresTheImage() {
    Opened o;
    o.w->show();
    o.Show(2);
    auto centred = [&] {
      const QWidget* box = o.w.Control<QScrollArea>("ScrollBox1")->viewport();
      return QPoint(std::max(0, box->width() / 2 - 32), std::max(0, box->height() / 2 - 32));
    };
    QCOMPARE(o.w.Control<QLabel>("ImageT32")->pos(), centred());
    o.w->resize(o.w->width() + 101, o.w->height() + 51);
    QApplication::processEvents();
    QCOMPARE(o.w.Control<QLabel>("ImageT32")->pos(), centred());
    QVERIFY(o.w.Control<QLabel>("ImageT32")->pos().x() > 0);
  }
};

QTEST_MAIN(ImageViewTest)
#include "ImageViewTest.moc"
