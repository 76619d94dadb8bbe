// The node-selection dispatch: the page a node brings up, the first-child rule, what a container
// hands the pages, the image labels, the sound containers and the camera framing.
#include "AppTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

using namespace dravik;
using namespace dravik::test;

Q_DECLARE_METATYPE(dravik::Edition)
Q_DECLARE_METATYPE(dravik::test::Bytes)

namespace {

struct Opened {
  TempDir dir;
  Window w;
  explicit Opened(const FileSpec& fileSpec, Edition edition = Edition::Q3D) {
    w->SelectEdition(edition);
    w->OpenDocument(WriteFile(dir, "doc.zyp", fileSpec.Build()));
    w.dialogs->messages.clear();
  }
  void Show(const QString& caption) { w.Select(w.Node(caption)); }
};

// An image body: name 1, 64 x 32, mip field 0x0107, flags 2, one pitch, one offset, a format,
// the compression field for formats above 8, 16 bytes of pixels and no palette.
Bytes ImageBody(std::uint32_t format) {
  Bytes b{0, 0, 0};
  PutVar(b, 1);
  PutU16(b, 64);
  PutU16(b, 32);
  PutU16(b, 0x0107);
  PutU16(b, 2);
  PutU8(b, 1);
  PutU32(b, 32);
  PutU8(b, 1);
  PutU32(b, 0);
  PutU32(b, format);
  if (format > 8) {
    PutU32(b, 2);
    PutU8(b, 0);
  }
  PutVar(b, 16);
  b.insert(b.end(), 16, 0xAB);
  PutVar(b, 0);
  return b;
}

// A group holding an image, a shape and a transform.
FileSpec Mixed(Bytes image) {
  FileSpec f;
  f.strings = {"face.tga"};
  Bytes transform{0, 0, 0, 0, 255, 0, 255};
  PutI32(transform, 3);
  f.Add("XGroup", GroupBody({2, 3, 4}))
      .Add("XImage", std::move(image))
      .Add("XShape", Empty())
      .Add("XTransform", transform);
  return f;
}

}  // namespace

class DispatchTest : public QObject {
  Q_OBJECT

 private slots:
  // The page by the node's picture; with "Hex View" in front the page never changes.
  void choosesThePage_data() {
    QTest::addColumn<int>("image");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("page");
    QTest::newRow("sprite") << 1 << int(kPageAudio) << int(kPageImage);
    QTest::newRow("image") << 3 << int(kPageAudio) << int(kPageImage);
    for (int image : {2, 4, 5, 12, 13, 15, 19})
      QTest::newRow(qPrintable(QString("model %1").arg(image)))
          << image << int(kPageAudio) << int(kPage3D);
    QTest::newRow("sound") << 25 << int(kPage3D) << int(kPageAudio);
    QTest::newRow("plain") << 0 << int(kPageImage) << int(kPageImage);
    QTest::newRow("descriptor") << 20 << int(kPageAudio) << int(kPageAudio);
    QTest::newRow("swatch") << kSwatchImage + 255 << int(kPage3D) << int(kPage3D);
    QTest::newRow("hex stays") << 3 << int(kPageHex) << int(kPageHex);
  }
  void choosesThePage() {
    QFETCH(int, image);
    QFETCH(int, start);
    Opened o(Mixed(ImageBody(0)));
    TClassNode* shape = o.w.Node("XShape");
    shape->ImageIndex = image;
    o.w->SetCurrentPage(start);
    o.w.Select(shape);
    QTEST(o.w->CurrentPage(), "page");
  }

  // With the hex view in front an image shows its bytes there and fills no image labels.
  void hexViewShowsTheBytes() {
    Opened o(Mixed(ImageBody(0)));
    o.w->SetCurrentPage(kPageHex);
    o.Show("XImage");
    QCOMPARE(o.w->CurrentPage(), int(kPageHex));
    const QString hex = o.w.Control<QPlainTextEdit>("HexEdit")->toPlainText();
    QVERIFY(hex.startsWith("00 00 00 01 40 00 20 00 07 01 02 00 01 20 00 00 00 "));
    QCOMPARE(hex, hex.left(hex.size() - 1) + "\n");
    QCOMPARE(hex.size(), static_cast<qsizetype>(o.w->Doc().Containers[2]->Size() * 3 + 1));
    QVERIFY(o.w.Control<QLabel>("LabImgWidth")->text().isEmpty());
    QVERIFY(!o.w.Control<QPlainTextEdit>("HexEdit")->isReadOnly());
    QVERIFY(o.w.Control<QAction>("SaveAsBin")->isEnabled());
  }

  void fillsTheImageLabels_data() {
    QTest::addColumn<Bytes>("body");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("plain") << ImageBody(1)
                           << QStringList{"face.tga", "64 pixels", "32 pixels", "7 maps",  "2",
                                          "A8R8G8B8", "not used",  "16 bytes",  "not used"};
    QTest::newRow("DXT1") << ImageBody(9)
                          << QStringList{"face.tga", "64 pixels", "32 pixels", "7 maps",  "2",
                                         "DXT1",     "ForceDXT1", "16 bytes",  "not used"};
    QTest::newRow("format beyond the table")
        << ImageBody(99) << QStringList{"face.tga", "64 pixels", "32 pixels", "7 maps",  "2",
                                        "[OUT]99",  "ForceDXT1", "16 bytes",  "not used"};
    QTest::newRow("cut short") << Bytes{0, 0, 0, 1, 64}
                               << QStringList{"", "", "", "", "", "", "", "", ""};
  }
  void fillsTheImageLabels() {
    QFETCH(Bytes, body);
    Opened o(Mixed(body));
    o.Show("XImage");
    QCOMPARE(o.w->CurrentPage(), int(kPageImage));
    QStringList labels;
    for (const char* name :
         {"LabImgName", "LabImgWidth", "LabImgHeight", "LabImgMipLevels", "LabImgFlags",
          "LabImgFormat", "LabImgCompr", "LabImgSize", "LabImgPalette"})
      labels << o.w.Control<QLabel>(name)->text();
    QTEST(labels, "labels");
  }

  void handsTheContainerToThePages() {
    Opened o(Mixed(ImageBody(0)));
    o.w.pages->scene.HasScene = true;
    o.w.pages->scene.MeshShown = true;
    o.w.pages->scene.AnimPresent = true;
    o.w.pages->scene.SceneChildren = 2;
    o.Show("XShape");
    QCOMPARE(o.w.pages->built.back()->Id, 3);
    QCOMPARE(o.w->StatusText(1), QStringLiteral("3"));
    QCOMPARE(o.w->StatusText(0), QStringLiteral("XShape [3]"));
    QCOMPARE(o.w.Control<QLabel>("LabelTime")->text(), QStringLiteral("0.00 sec"));
    QVERIFY(o.w.Control<QPushButton>("Export3DS")->isEnabled() &&
            o.w.Control<QPushButton>("Import3DS")->isEnabled());
    QVERIFY(o.w.Control<QPushButton>("ExportZyp3D")->isEnabled() &&
            o.w.Control<QPushButton>("ImportZyp3D")->isEnabled());
    QVERIFY(!o.w.Control<QPushButton>("ExportImage")->isEnabled());
    QVERIFY(o.w.Control<QPushButton>("ImportAnim")->isEnabled() &&
            o.w.Control<QToolButton>("EditAnim")->isEnabled());
    QVERIFY(!o.w.Control<QWidget>("TrackPanel1")->isHidden());
    QVERIFY(o.w.Control<QAction>("ImportVertexColor1")->isEnabled());
    QCOMPARE(std::count(o.w.pages->calls.begin(), o.w.pages->calls.end(), "AnimBoxChange"), 1);

    o.w.pages->scene = {};
    o.Show("XGroup");
    QVERIFY(!o.w.Control<QPushButton>("Export3DS")->isEnabled() &&
            !o.w.Control<QPushButton>("Import3DS")->isEnabled());
    QVERIFY(o.w.Control<QWidget>("TrackPanel1")->isHidden());
    QVERIFY(!o.w.Control<QAction>("ImportVertexColor1")->isEnabled());
  }

  // A value node resets the pages' state and changes only the page and the status text.
  void valueNodeHasNoContainer() {
    Opened o(Mixed(ImageBody(0)));
    o.Show("XShape");
    QVERIFY(o.w.Control<QAction>("SaveAsBin")->isEnabled());
    const std::size_t builds = o.w.pages->built.size();
    o.w->SetCurrentPage(kPageImage);
    o.Show("Size");
    QCOMPARE(o.w.pages->built.size(), builds);
    QCOMPARE(o.w->CurrentPage(), int(kPageImage));
    QCOMPARE(o.w->StatusText(0), QStringLiteral("Size = 3"));
    QVERIFY(!o.w.Control<QAction>("SaveAsBin")->isEnabled());
    QVERIFY(o.w.Control<QPlainTextEdit>("HexEdit")->isReadOnly());
    // A colour value's swatch picks no page either.
    o.w->SetCurrentPage(kPageAudio);
    o.Show("Tint");
    QCOMPARE(o.w->CurrentPage(), int(kPageAudio));
  }

  // A node without data shows its first child when that is a descriptor, or in edition QP.
  void firstChildRule_data() {
    QTest::addColumn<QString>("childType");
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<QString>("shown");
    QTest::newRow("descriptor") << "XMeshDescriptor" << Edition::Q3D << "XMeshDescriptor [2]";
    QTest::newRow("QP, any child") << "XShape" << Edition::QP << "XShape [2]";
    QTest::newRow("other child") << "XShape" << Edition::Q3D << "<entry>";
  }
  void firstChildRule() {
    QFETCH(QString, childType);
    QFETCH(Edition, edition);
    QFETCH(QString, shown);
    FileSpec f;
    f.strings = {"entry"};
    // A mesh descriptor's body: its name, a byte, a number and two more bytes.
    f.Add("XGraphSet", GraphBody(2))
        .Add(childType.toStdString(), childType == "XShape" ? Empty() : Bytes{0, 0, 0, 0, 0});
    Opened o(f, edition);
    o.w.pages->built.clear();
    o.Show("<entry>");
    QTEST(o.w->StatusText(0), "shown");
    if (shown == "<entry>") {
      QVERIFY(o.w.pages->built.empty());
      QCOMPARE(o.w.pages->payloads.back(), o.w.Node("<entry>"));
    } else {
      QCOMPARE(o.w.pages->built.size(), std::size_t{1});
      QCOMPARE(o.w.pages->built[0]->Id, 2);
    }
  }

  // Anything at or below a clip library shows the model of the graph set that holds it.
  void clipLibraryShowsItsModel() {
    FileSpec f;
    f.strings = {"entry"};
    // An empty library: its name, no key types, no clips.
    f.Add("XGraphSet", GraphBody(2)).Add("XAnimClipLibrary", Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0});
    Opened o(f);
    o.Show("XAnimClipLibrary");
    QCOMPARE(o.w.pages->built.back()->Id, 1);
    QCOMPARE(o.w->StatusText(1), QStringLiteral("2"));
  }

  void ignoresAHiddenTree() {
    Opened o(Mixed(ImageBody(0)));
    o.w->ClassTreeView()->hide();
    o.w->ClassTreeChange(o.w.Node("XShape"));
    QVERIFY(o.w.pages->built.empty());
    QVERIFY(o.w->StatusText(0).isEmpty());
  }

  void reportsAnEarlierDrawingFailure() {
    Opened o(Mixed(ImageBody(0)));
    o.w.pages->drawFailed = true;
    o.Show("XShape");
    QCOMPARE(o.w.dialogs->Texts(), QStringList{"It's official, you suck!!! OpenGL Crash..."});
    QCOMPARE(o.w.dialogs->messages[0].caption, QStringLiteral("Error"));
    QCOMPARE(o.w.pages->built.size(), std::size_t{1});
  }

  // Everything one selection reports comes in one box; a second selection gets its own.
  void oneSelectionGivesOneBox() {
    Opened o(Mixed(ImageBody(0)));
    o.w.pages->drawFailed = true;
    o.w.pages->buildMessages = {"The shape has 3 normals for 4 vertices", "The image is damaged"};
    o.Show("XShape");
    QCOMPARE(o.w.dialogs->messages.size(), std::size_t{1});
    QCOMPARE(o.w.dialogs->messages[0].text,
             QStringLiteral("It's official, you suck!!! OpenGL Crash...\n\n"
                            "The shape has 3 normals for 4 vertices\n\nThe image is damaged"));
    QCOMPARE(o.w.dialogs->messages[0].caption, QStringLiteral("Error"));
    QCOMPARE(o.w.dialogs->messages[0].icon, TMessageIcon::Error);
    o.w.pages->drawFailed = false;
    o.w.pages->buildMessages = {"The image is damaged"};
    o.w->ClassTreeDblClick();
    QCOMPARE(o.w.dialogs->Texts().size(), 2);
    QCOMPARE(o.w.dialogs->Texts()[1], QStringLiteral("The image is damaged"));
  }

  void framesTheCamera_data() {
    QTest::addColumn<QVector<float>>("bounds");  // min x y z, max x y z
    QTest::addColumn<bool>("qb");
    QTest::addColumn<QVector<double>>("camera");  // pan x y z, pitch, distance, fov
    QTest::newRow("model") << QVector<float>{-1, 0, -2, 3, 4, 2} << false
                           << QVector<double>{-1, -2, 0, -20, 12, 35};
    QTest::newRow("level") << QVector<float>{0, 0, 0, 10000, 10, 10} << false
                           << QVector<double>{0, -86, 0, 30, 100, 90};
    QTest::newRow("level in QB") << QVector<float>{0, 0, 0, 10000, 10, 10} << true
                                 << QVector<double>{-5000, -5, -5, -20, 30000, 35};
    QTest::newRow("large level in QB") << QVector<float>{0, 0, 0, 16000, 10, 10} << true
                                       << QVector<double>{0, -86, 0, 30, 100, 90};
    QTest::newRow("empty") << QVector<float>{1e34f, 1e34f, 1e34f, -1e34f, -1e34f, -1e34f} << false
                           << QVector<double>{7, 8, 9, 5, 50, 60};
  }
  void framesTheCamera() {
    QFETCH(QVector<float>, bounds);
    QFETCH(bool, qb);
    QFETCH(QVector<double>, camera);
    TBounds b;
    for (int i = 0; i < 3; ++i) b.Min[i] = bounds[i], b.Max[i] = bounds[3 + i];
    TViewCamera start;
    start.PanX = 7, start.PanY = 8, start.PanZ = 9, start.Pitch = 5, start.Distance = 50,
    start.Fov = 60, start.Yaw = 123;
    const TViewCamera c = FrameCamera(start, b, qb);
    QCOMPARE((QVector<double>{c.PanX, c.PanY, c.PanZ, c.Pitch, c.Distance, c.Fov}), camera);
    QCOMPARE(c.Yaw, 123.0f);
  }

  // The window has the view frame the model the pages built, from bounds that start empty at
  // every selection; without a scene nothing is framed.
  void framesWhatWasBuilt() {
    Opened o(Mixed(ImageBody(0)));
    o.w.pages->scene.HasScene = true;
    o.w.pages->scene.WorldBounds.Min[0] = -2, o.w.pages->scene.WorldBounds.Max[0] = 2;
    o.w.pages->scene.WorldBounds.Min[1] = 0, o.w.pages->scene.WorldBounds.Max[1] = 1;
    o.w.pages->scene.WorldBounds.Min[2] = 0, o.w.pages->scene.WorldBounds.Max[2] = 1;
    o.Show("XShape");
    o.w.pages->scene.WorldBounds.Max[0] = 1;
    o.Show("XGroup");
    QCOMPARE(o.w.pages->framed.size(), std::size_t{2});
    QCOMPARE(o.w.pages->framed[0].Min[0], -2.0f);
    QCOMPARE(o.w.pages->framed[0].Max[0], 2.0f);
    QCOMPARE(o.w.pages->framed[1].Max[0], 1.0f);
    o.w.pages->scene = {};
    o.Show("XShape");
    QCOMPARE(o.w.pages->framed.size(), std::size_t{2});
  }

  // A sample container names a sample container, whose bytes are played.
  void playsSampleData_data() {
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<int>("sampleId");
    QTest::addColumn<bool>("played");
    QTest::newRow("Q3D") << Edition::Q3D << 2 << true;
    QTest::newRow("QP") << Edition::QP << 2 << true;
    QTest::newRow("no such container") << Edition::Q3D << 9 << false;
  }
  void playsSampleData() {
    QFETCH(Edition, edition);
    QFETCH(int, sampleId);
    QFETCH(bool, played);
    const bool qp = edition == Edition::QP;
    Bytes sample;
    PutVar(sample, 1);
    PutVar(sample, static_cast<std::uint32_t>(sampleId));
    PutU8(sample, 1);  // loop
    sample.insert(sample.end(), qp ? 9 : 10, 0);
    PutU32(sample, 22050);
    sample.resize(2 + (qp ? 34 : 47), 0);  // the rest of the fields
    Bytes block{4, 0, 0, 0, 1, 2, 3, 4};
    if (!qp) block.resize(block.size() + 12, 0);
    FileSpec f;
    f.strings = {"boom"};
    f.Add("XSampleData", sample).Add("XInternalSampleData", block);
    Opened o(f, edition);
    o.Show("XSampleData");
    QCOMPARE(o.w->CurrentPage(), int(kPageAudio));
    QCOMPARE(o.w.Control<QLabel>("AudName")->text(), QStringLiteral("boom"));
    QCOMPARE(o.w->AudioViewPage().WavSaveName, QStringLiteral("boom.wav"));
    QCOMPARE(o.w.Control<QLabel>("oggformat")->text(), QStringLiteral("WAV"));
    QCOMPARE(o.w.Control<QLabel>("OggFileName")->text(), QStringLiteral("SampleData"));
    QVERIFY(o.w.Control<QCheckBox>("OggLoop")->isChecked());
    QCOMPARE(o.w->AudioViewPage().SoundRate, 22050);
    QCOMPARE(o.w->AudioViewPage().SoundChannels, 1);
    QCOMPARE(o.w.pages->playedBlocks.size(), std::size_t(played ? 1 : 0));
    if (played) QCOMPARE(o.w.pages->playedBlocks[0], block);
  }

  // A stream names a sound file beside the document, which is handed to the player whether it is
  // there or not (the player reports one it cannot play).
  void playsStreamFiles() {
    Bytes stream;
    PutVar(stream, 1);
    PutVar(stream, 2);
    PutU32(stream, 44100);
    stream.insert(stream.end(), 8, 0);
    PutU8(stream, 1);  // loop, 12 bytes after the rate
    stream.insert(stream.end(), 20, 0);
    PutU32(stream, 2);  // channels, 21 bytes after the loop byte
    stream.resize(2 + 45, 0);
    PutU32(stream, 0);  // no bytes of its own
    stream.insert(stream.end(), 8, 0);
    FileSpec f;
    f.strings = {"music", "..\\..\\Data\\Sounds\\theme.ogg"};
    f.Add("XStreamData", stream);
    Opened o(f);
    o.Show("XStreamData");
    QCOMPARE(o.w.Control<QLabel>("AudName")->text(), QStringLiteral("music"));
    QCOMPARE(o.w->AudioViewPage().SoundRate, 44100);
    QCOMPARE(o.w->AudioViewPage().SoundChannels, 2);
    QVERIFY(o.w.Control<QCheckBox>("OggLoop")->isChecked());
    QCOMPARE(o.w.Control<QLabel>("oggformat")->text(), QStringLiteral("OGG"));
    QCOMPARE(o.w.pages->playedFiles, std::vector<std::string>{o.dir.File("Sounds/theme.ogg")});

    std::filesystem::create_directories(o.dir.Path() / "Sounds");
    WriteFileBytes(o.dir.File("Sounds/theme.ogg"), Bytes{1});
    o.Show("XStreamData");
    QCOMPARE(o.w.pages->playedFiles.size(), std::size_t(2));
    QCOMPARE(o.w.pages->playedFiles.back(), o.dir.File("Sounds/theme.ogg"));
  }
};

QTEST_MAIN(DispatchTest)
#include "DispatchTest.moc"
