// The model exchange of the 3D page, and the vertex-colour import, the geometry conversions and the
// colour fills of the class tree's menu, mostly on the sample file make-sample writes: the shown
// model goes out to a Zyp3D or 3DS file and comes back into its containers, whose class-tree nodes
// and scene are then rebuilt; a file or a conversion that is refused leaves the document as it was.
#include "AppTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include "app/dialogs/CompareTree.h"
#include "app/pages/ModelExchange.h"
#include "app/pages/StructureCommands.h"
#include "document/ZypRemap.h"
#include "models/File3ds.h"
#include "scene/SceneBodies.h"
#include "support/ContainerBodies.h"
#include "support/CubeModel.h"

using namespace dravik;
using namespace dravik::test;

namespace {

// Answers the comparison dialog in place of a user: "Import" when it is offered and wanted.
class ScriptedCompareTree : public TCompareTree {
 public:
  bool confirm = true;
  int shown = 0;
  bool importOffered = false;
  QString inTop, outTop;  // the first top-level texts of the two trees
  int exec() override {
    ++shown;
    FormShow();
    importOffered = Button1->isEnabled();
    inTop = InTree->topLevelItemCount() ? InTree->topLevelItem(0)->text(0) : QString();
    outTop = OutTree->topLevelItemCount() ? OutTree->topLevelItem(0)->text(0) : QString();
    return confirm && importOffered ? Accepted : Rejected;
  }
};

// Makes a dialog a window's comparison dialog for the life of a test.
struct CompareScope {
  TFormZyp& form;
  ScriptedCompareTree dialog;
  explicit CompareScope(TFormZyp& f) : form(f) { form.DialogForms().CompareTree = &dialog; }
  ~CompareScope() { form.DialogForms().CompareTree = nullptr; }
};

// Every container's body, by slot.
std::vector<Bytes> Bodies(const TZyp& doc) {
  std::vector<Bytes> bodies;
  for (std::int32_t slot = 0; slot < doc.Containers.Count(); ++slot) {
    const TContainer* c = doc.Containers[slot];
    bodies.push_back(c ? Bytes(c->Bytes().begin(), c->Bytes().end()) : Bytes{});
  }
  return bodies;
}

QString Selected(const Window& w) {
  const TClassNode* node = w->SelectedNode();
  return node ? QString::fromStdString(node->Caption()) : QString();
}

// The first class-tree node whose caption holds a text (the schema shows a geometry container
// under its base types' names first).
TClassNode* NodeWith(const Window& w, const char* text) {
  auto* model = w->ClassModel();
  for (TClassNode* n = model->First(); n; n = model->Next(n))
    if (n->Caption().find(text) != std::string::npos) return n;
  qFatal("The class tree has no node holding \"%s\"", text);
}

bool SaveOffered(const Window& w) { return w.Control<QPushButton>("ButSaveZyp")->isEnabled(); }

// A .vc file: points, faces of three corners, 3 colours (r, g, b) a face.
Bytes VcFile(const std::vector<TVec3>& points, const std::vector<std::uint16_t>& corners,
             const std::vector<std::uint8_t>& colours) {
  Bytes b;
  PutU32(b, static_cast<std::uint32_t>(points.size()));
  for (const TVec3& p : points) {
    PutF32(b, p.x);
    PutF32(b, p.y);
    PutF32(b, p.z);
  }
  PutU32(b, static_cast<std::uint32_t>(corners.size() / 3));
  for (std::uint16_t i : corners) PutU16(b, i);
  PutU32(b, static_cast<std::uint32_t>(corners.size() / 3));
  b.insert(b.end(), colours.begin(), colours.end());
  return b;
}

// The first node of a scene tree that has faces and a colour set.
const TMesh* ColouredNode(const TMesh& node) {
  if (!node.Faces.empty() && node.ColorSetIndex != 0) return &node;
  for (const auto& child : node.Children)
    if (child)
      if (const TMesh* found = ColouredNode(*child)) return found;
  return nullptr;
}

// The two cameras are the same in every field.
bool SameCamera(const TViewCamera& a, const TViewCamera& b) {
  return a.PanX == b.PanX && a.PanY == b.PanY && a.PanZ == b.PanZ && a.Pitch == b.Pitch &&
         a.Yaw == b.Yaw && a.Distance == b.Distance && a.Fov == b.Fov;
}

constexpr std::int32_t kCrateImage = 15;
constexpr std::int32_t kColourSet = 24;

}  // namespace

class ModelExchangeTest : public QObject {
  Q_OBJECT

 private slots:
  // The crate goes out as a model file with its texture beside it and comes back: the comparison
  // offers the import, and every container keeps its bytes but the texture's image, whose smaller
  // levels are made anew from the TGA file. The nodes are rebuilt, the selection stays, the scene
  // is shown again and saving is offered.
  void zyp3dRoundTripKeepsTheModel() {
    Sample s;
    QVERIFY(s.made);
    s.Show("XShape [10]");
    QVERIFY(s.Root());
    // The buttons are offered for interior nodes only; the handlers work on any shown model.
    TModelExchange& exchange = s.w->View3DPage().ModelExchange();

    const std::string model = s.dir.File("crate.zyp3d");
    s.w.dialogs->saveAnswer = QString::fromStdString(model);
    s.w->ImageViewPage().SetCurrentImage(nullptr);
    s.w->ImageViewPage().ClearPicture();
    exchange.ExportZyp3DClick();
    QCOMPARE(s.w.dialogs->savePresetSeen, QStringLiteral("(Crate).zyp3d"));
    QVERIFY(QFile::exists(QString::fromStdString(model)));
    QVERIFY(QFile::exists(QString::fromStdString(s.dir.File("XTexture#15.tga"))));
    QVERIFY(s.w.dialogs->messages.empty());
    // The Image View page shows the texture written, as an image export leaves it.
    QVERIFY(s.w->ImageViewPage().CurrentImage());
    QCOMPARE(s.w->ImageViewPage().CurrentImage()->Id, kCrateImage);
    QCOMPARE(s.w.Control<QLabel>("ImageT32")->size(), QSize(16, 16));
    QVERIFY(!SaveOffered(s.w));

    const std::vector<Bytes> before = Bodies(s.w->Doc());
    CompareScope compare(*s.w.form);
    s.w.dialogs->openAnswer = QString::fromStdString(model);
    exchange.ImportZyp3DClick();
    QCOMPARE(compare.dialog.shown, 1);
    QVERIFY(compare.dialog.importOffered);
    QCOMPARE(compare.dialog.inTop, QStringLiteral("Shape"));
    QCOMPARE(compare.dialog.outTop, QStringLiteral("Shape"));
    QVERIFY(s.w.dialogs->messages.empty());

    const std::vector<Bytes> after = Bodies(s.w->Doc());
    QCOMPARE(after.size(), before.size());
    for (std::size_t slot = 0; slot < before.size(); ++slot)
      if (slot != kCrateImage)
        QVERIFY2(after[slot] == before[slot], qPrintable(QString::number(slot)));
    QCOMPARE(after[kCrateImage].size(), before[kCrateImage].size());
    // The vertices were written: their set owns a body of its own now.
    QVERIFY(s.w->Doc().Containers[22]->OwnsData());
    QVERIFY(SaveOffered(s.w));
    // The class tree's first node is shown again, its scene built from the written bodies.
    QVERIFY(Selected(s.w).startsWith("XGraphSet [1]"));
    QVERIFY(s.Root());
    QCOMPARE(s.Root()->Index, 5);
  }

  // A model whose tree is not the selected container's is shown in the dialog without "Import";
  // closing it changes nothing.
  void zyp3dOfAnotherStructureIsNotImported() {
    Sample s;
    QVERIFY(s.made);
    s.Show("XShape [10]");
    const std::string model = s.dir.File("crate.zyp3d");
    s.w.dialogs->saveAnswer = QString::fromStdString(model);
    s.w->View3DPage().ModelExchange().ExportZyp3DClick();

    s.Show("XGroup [6]");
    QVERIFY(s.Root());
    const std::vector<Bytes> before = Bodies(s.w->Doc());
    CompareScope compare(*s.w.form);
    s.w.dialogs->openAnswer = QString::fromStdString(model);
    s.w->View3DPage().ModelExchange().ImportZyp3DClick();
    QCOMPARE(compare.dialog.shown, 1);
    QVERIFY(!compare.dialog.importOffered);
    QVERIFY(Bodies(s.w->Doc()) == before);
    QVERIFY(!SaveOffered(s.w));
    // The dialog does not keep the trees of a model that is gone.
    QCOMPARE(compare.dialog.InTree->topLevelItemCount(), 0);
  }

  // The crate as a 3DS file: the core reads back its vertices, faces and texture coordinates, and
  // importing the file gives the crate's geometry sets their own values again.
  void a3dsExportReadsBackAndImports() {
    Sample s;
    QVERIFY(s.made);
    s.Show("XShape [10]");
    const TMesh* root = s.Root();
    QVERIFY(root);
    QVERIFY(s.w.Control<QPushButton>("Export3DS")->isEnabled());
    QVERIFY(s.w.Control<QPushButton>("Import3DS")->isEnabled());
    const std::string file = s.dir.File("crate.3ds");
    s.w.dialogs->saveAnswer = QString::fromStdString(file);
    s.w.Control<QPushButton>("Export3DS")->click();
    QCOMPARE(s.w.dialogs->savePresetSeen, QStringLiteral("Crate.3ds"));
    QVERIFY(s.w.dialogs->messages.empty());
    QVERIFY(QFile::exists(QString::fromStdString(s.dir.File("#15.tga"))));

    TMesh read(&s.w->Doc().Containers);
    Read3ds(read, test::ReadFileBytes(file));
    QCOMPARE(read.Name, std::string("Crate"));
    QVERIFY(read.Vertices == root->Vertices);
    QCOMPARE(read.Faces.size(), root->Faces.size());
    for (std::size_t i = 0; i < read.Faces.size(); ++i) {
      QCOMPARE(read.Faces[i].a, root->Faces[i].a);
      QCOMPARE(read.Faces[i].b, root->Faces[i].b);
      QCOMPARE(read.Faces[i].c, root->Faces[i].c);
    }
    QVERIFY(read.TexCoords1 == root->TexCoords1);

    // The user has opened the shape's row and looks at it from closer than its framing.
    QTreeView* tree = s.w->ClassTreeView();
    tree->expand(tree->currentIndex());
    s.w.scene->ViewCamera().Distance = 2.5f;
    const AVer vertices = root->Vertices;
    const std::vector<Bytes> before = Bodies(s.w->Doc());
    s.w.dialogs->openAnswer = QString::fromStdString(file);
    s.w.Control<QPushButton>("Import3DS")->click();
    QVERIFY2(s.w.dialogs->messages.empty(), qPrintable(s.w.dialogs->Texts().join('\n')));
    const std::vector<Bytes> after = Bodies(s.w->Doc());
    for (int slot : {21, 22, 25})
      QVERIFY2(after[slot] == before[slot], qPrintable(QString::number(slot)));
    QVERIFY(s.w->Doc().Containers[22]->OwnsData());
    QVERIFY(SaveOffered(s.w));
    // The trees are refreshed, the selection and the opened row stay, and the shape's scene is
    // built again from the written bodies where the camera was.
    QVERIFY(Selected(s.w).startsWith("XShape [10]"));
    QVERIFY(tree->isExpanded(tree->currentIndex()));
    QVERIFY(s.Root());
    QCOMPARE(s.Root()->Index, 10);
    QVERIFY(s.Root()->Vertices == vertices);
    QCOMPARE(s.w.scene->ViewCamera().Distance, 2.5f);
    // Zoom Selected still frames the crate.
    s.w.Control<QToolButton>("CentrBut")->click();
    QCOMPARE(s.w.scene->ViewCamera().Distance, 3.0f);
    s.w.scene->ViewCamera().Distance = 2.5f;
    // So the same file goes in again at once.
    QVERIFY(s.w.Control<QPushButton>("Import3DS")->isEnabled());
    s.w.Control<QPushButton>("Import3DS")->click();
    QVERIFY2(s.w.dialogs->messages.empty(), qPrintable(s.w.dialogs->Texts().join('\n')));
    QCOMPARE(s.w.dialogs->openCalls, 2);
    QVERIFY(Bodies(s.w->Doc()) == after);
    QVERIFY(Selected(s.w).startsWith("XShape [10]"));
  }

  // The crate of a file whose set of texture coordinates is stored empty is drawn untextured, and
  // "Export 3DS" writes it so: with its material but without its texture, which is not written
  // beside the file nor shown. A warning box names the file, the crate and what is missing.
  void a3dsExportOfACrateWithoutTextureCoordinatesLeavesTheTextureOut() {
    Sample s;
    QVERIFY(s.made);
    TZyp damaged;
    std::string caption;
    QVERIFY(damaged.LoadZypFileName(s.dir.File("demo.zyp"), Edition::Q3D, caption, false,
                                    QuietLinks()));
    TContainer* texCoords = damaged.Containers[25];
    QCOMPARE(texCoords->Type, XTypes::XTexCoord2fSet);
    texCoords->SetArray({}, 0, 8);
    s.w->OpenDocument(QString::fromStdString(damaged.SaveToFile(s.dir.File("no coordinates.zyp"))));
    s.Show("XShape [10]");
    QVERIFY(s.Root());
    QCOMPARE(s.Root()->LeftOut, std::uint8_t{kLeftOutTexCoords});
    s.w.dialogs->messages.clear();
    s.w->ImageViewPage().SetCurrentImage(nullptr);
    s.w->ImageViewPage().ClearPicture();

    const std::string file = s.dir.File("crate.3ds");
    s.w.dialogs->saveAnswer = QString::fromStdString(file);
    QTest::mouseClick(s.w.Control<QPushButton>("Export3DS"), Qt::LeftButton);
    QCOMPARE(s.w.dialogs->saveCalls, 1);
    QCOMPARE(s.w.dialogs->Texts(),
             QStringList{QString::fromStdString(file) +
                         " is written without the texture #15.tga of XShape [10] \"Crate\": its "
                         "faces use 24 vertices, and it has 0 texture coordinates"});
    QCOMPARE(s.w.dialogs->messages[0].caption, QStringLiteral("Warning!!!"));
    QVERIFY(!QFile::exists(QString::fromStdString(s.dir.File("#15.tga"))));
    QVERIFY(!s.w->ImageViewPage().CurrentImage());

    TMesh read(nullptr);
    Read3ds(read, test::ReadFileBytes(file));
    QCOMPARE(read.Faces.size(), std::size_t{12});
    QVERIFY(read.TexCoords1.empty());
    QCOMPARE(read.Attr.TextureFile, std::string());
    QVERIFY(read.Attr.Material.HasMaterial);
  }

  // A model with an empty child slot (a null reference in an interior node's list) goes out
  // through "Export Zyp3D" whole, the slot written as an empty record.
  void aZyp3dExportOfAModelWithAnEmptyChildSlot() {
    TempDir dir;
    Window w({QStringLiteral("dravik")}, false, true);
    FileSpec f;
    Bytes interior = Empty();
    PutVar(interior, 2);
    PutVar(interior, 2);
    PutVar(interior, 0);
    for (float v : {0.f, 1.f, 0.f, 2.5f}) PutF32(interior, v);
    PutI32(interior, 0);
    PutVar(interior, 0);
    f.Add("XInteriorNode", interior).Add("XGroup", Group(0, {}));
    w->OpenDocument(WriteFile(dir, "model.zyp", f.Build()));
    w.dialogs->messages.clear();
    w.Select(NodeWith(w, "XInteriorNode [1]"));
    const TMesh* root = w.scene->Scene() ? w.scene->Scene()->Mesh() : nullptr;
    QVERIFY(root);
    QCOMPARE(root->Children.size(), std::size_t{2});
    QVERIFY(root->Children[0] && !root->Children[1]);
    auto* exportButton = w.Control<QPushButton>("ExportZyp3D");
    QVERIFY(exportButton->isEnabled());

    const std::string file = dir.File("model.zyp3d");
    w.dialogs->saveAnswer = QString::fromStdString(file);
    QTest::mouseClick(exportButton, Qt::LeftButton);
    QVERIFY2(w.dialogs->messages.empty(), qPrintable(w.dialogs->Texts().join('\n')));
    const TZyp3DModel model = LoadZyp3D(test::ReadFileBytes(file), nullptr);
    QVERIFY(model.Ok());
    QVERIFY(model.Root);
    QCOMPARE(model.Root->Children.size(), std::size_t{2});
    QVERIFY(model.Root->Children[0] && !model.Root->Children[1]);
  }

  // The cube of another program's 3DS file, 83 units wide, comes in over the crate, 1 unit wide,
  // whose framing put the camera 3 units from its centre, inside the cube. The camera frames the
  // cube as a first show does (keeping the yaw the user turned it to), and Zoom Selected comes
  // back to that framing, not the crate's.
  void anImportOfAnotherSizeIsFramed() {
    Sample s;
    QVERIFY(s.made);
    s.Show("XShape [10]");
    QCOMPARE(s.w.scene->ViewCamera().Distance, 3.0f);
    s.w.scene->ViewCamera().Yaw = 100;
    const TViewCamera user = s.w.scene->ViewCamera();
    s.w.dialogs->openAnswer =
        QStringLiteral(DRAVIK_SHARED_DATA) + QStringLiteral("/3ds/cube_with_diffuse_texture.3DS");
    s.w.Control<QPushButton>("Import3DS")->click();
    // The file names a texture that is not there: the crate keeps its own.
    for (const auto& m : s.w.dialogs->messages)
      QVERIFY2(m.text.startsWith(QStringLiteral("Can not open ")), qPrintable(m.text));
    QVERIFY(SaveOffered(s.w));
    QVERIFY(s.Root());
    QCOMPARE(s.Root()->Index, 10);

    const TBounds cube = s.w->View3DPage().SceneBounds;
    QVERIFY2(cube.LargestExtent() > 80, qPrintable(QString::number(cube.LargestExtent())));
    const TViewCamera framed = FrameCamera(user, cube, false);
    QVERIFY(framed.Distance > 240);
    QVERIFY(SameCamera(s.w.scene->ViewCamera(), framed));
    QVERIFY(SameCamera(s.w.scene->HomeCamera(), framed));
    s.w.scene->ViewCamera() = user;
    s.w.Control<QToolButton>("CentrBut")->click();
    QVERIFY(SameCamera(s.w.scene->ViewCamera(), framed));
  }

  // A collision mesh's reader frames the camera on the mesh: built again after the mesh came back
  // from a 3DS file of itself, it leaves the camera where the user put it all the same.
  void aCollisionMeshImportKeepsTheUsersCamera() {
    TempDir dir;
    Window w({QStringLiteral("dravik")}, false, true);
    FileSpec f;
    f.Add("XCollisionGeometry", CollisionGeometry({0, 1, 2}, {0, 0, 0, 4, 0, 0, 0, 4, 0}));
    w->OpenDocument(WriteFile(dir, "mesh.zyp", f.Build()));
    w.dialogs->messages.clear();
    w.Select(w.Node(QStringLiteral("XCollisionGeometry [1]")));
    QVERIFY(w.scene->Scene() && w.scene->Scene()->Mesh());
    QCOMPARE(w.scene->ViewCamera().Distance, 12.0f);
    w.scene->ViewCamera().Distance = 30;
    w.scene->ViewCamera().PanX = 1;
    const TViewCamera user = w.scene->ViewCamera();

    const std::string file = dir.File("mesh.3ds");
    w.dialogs->saveAnswer = QString::fromStdString(file);
    w.Control<QPushButton>("Export3DS")->click();
    w.dialogs->openAnswer = QString::fromStdString(file);
    w.Control<QPushButton>("Import3DS")->click();
    QVERIFY2(w.dialogs->messages.empty(), qPrintable(w.dialogs->Texts().join('\n')));
    QVERIFY(SaveOffered(w));
    QVERIFY(SameCamera(w.scene->ViewCamera(), user));
    QCOMPARE(w.scene->HomeCamera().Distance, 12.0f);
  }

  // Files that cannot be imported are reported with the reason (for a file that is read but
  // refused, on a second line after its name), and the document keeps every byte; saving is not
  // offered.
  void refusedImportsChangeNothing() {
    const TVec3 a{0.5f, -0.5f, 0.5f}, b{0.5f, -0.5f, -0.5f}, c{0.5f, 0.5f, -0.5f};
    Bytes shortChunk{0x4D, 0x4D};
    PutU32(shortChunk, 5);
    struct Case {
      const char* what;
      const char* button;  // a 3D page button, or the menu row of the vertex colours
      std::string name;
      Bytes file;
      QString message;  // the start of the message shown
      bool reasoned;    // the first line, then the file's name and the reason
    };
    const Case cases[] = {
        {"no model file", "ImportZyp3D", "bad.zyp3d", Bytes{'n', 'o', 'p', 'e'},
         "Bad format Zyp3D!!!", true},
        {"a model file cut short", "ImportZyp3D", "short.zyp3d",
         Bytes{'Z', '3', 'D', 0, 'S', 'H', 0, 'x'}, "Bad format Zyp3D!!!", true},
        {"a 3DS chunk shorter than its header", "Import3DS", "short.3ds", shortChunk,
         "Bad format 3DS!!!", true},
        {"a missing 3DS file", "Import3DS", "", {}, "Can not open ", false},
        {"vertex colours naming a corner past the points", "ImportVertexColor1", "bad.vc",
         VcFile({a, b, c}, {0, 1, 3}, std::vector<std::uint8_t>(9, 7)),
         "Can not import the vertex colours", true},
    };
    for (const Case& k : cases) {
      Sample s;
      QVERIFY(s.made);
      const bool menuRow = QByteArray(k.button) == "ImportVertexColor1";
      s.Show(menuRow ? "XGraphSet [1]" : "XShape [10]");
      const std::vector<Bytes> before = Bodies(s.w->Doc());
      CompareScope compare(*s.w.form);
      const std::string path = s.dir.File(k.name.empty() ? "gone" : k.name);
      s.w.dialogs->openAnswer = QString::fromStdString(path);
      if (!k.name.empty()) WriteFileBytes(path, k.file);
      if (menuRow) s.w.Control<QAction>(k.button)->trigger();
      else if (QByteArray(k.button) == "ImportZyp3D")
        s.w->View3DPage().ModelExchange().ImportZyp3DClick();
      else s.w.Control<QPushButton>(k.button)->click();
      QCOMPARE(s.w.dialogs->openCalls, 1);
      QVERIFY2(s.w.dialogs->messages.size() == 1, k.what);
      const QString shown =
          k.reasoned ? k.message + '\n' + QString::fromStdString(path) + ": " : k.message;
      QVERIFY2(s.w.dialogs->messages[0].text.startsWith(shown),
               qPrintable(s.w.dialogs->messages[0].text));
      QCOMPARE(s.w.dialogs->messages[0].caption, QStringLiteral("Error"));
      QCOMPARE(compare.dialog.shown, 0);
      QVERIFY2(Bodies(s.w->Doc()) == before, k.what);
      QVERIFY2(!SaveOffered(s.w), k.what);
    }
  }

  // A command of the exchange that finds no model to work on says so, naming what is selected,
  // and changes nothing. The buttons are off for such selections; their handlers never end
  // without a word all the same.
  void anExchangeWithoutAModelSaysWhyByName() {
    Sample s;
    QVERIFY(s.made);
    s.Show("XImage [15]");
    QVERIFY(!s.Root());
    TModelExchange& exchange = s.w->View3DPage().ModelExchange();
    const std::vector<Bytes> before = Bodies(s.w->Doc());
    const QString noModel = QStringLiteral(
        "XImage [15] \"crate.tga\" is not exported: it makes no model in the 3D "
        "view");
    const std::string cube = s.dir.File("cube.3ds");
    WriteFileBytes(cube, UntexturedCube3ds());
    s.w.dialogs->openAnswer = QString::fromStdString(cube);
    struct Case {
      const char* what;
      void (TModelExchange::*click)();
      QString message;
    };
    const Case cases[] = {
        {"Export 3DS", &TModelExchange::Export3dsClick, noModel},
        {"Export Zyp3D", &TModelExchange::ExportZyp3DClick, noModel},
        {"Import 3DS", &TModelExchange::Import3dsClick,
         QStringLiteral("Can not import a mesh into XImage [15] \"crate.tga\": only an XShape or "
                        "an XCollisionGeometry takes one")},
    };
    for (const Case& c : cases) {
      s.w.dialogs->messages.clear();
      (exchange.*c.click)();
      QVERIFY2(s.w.dialogs->Texts() == QStringList{c.message},
               qPrintable(QString::fromLatin1(c.what) + ": " + s.w.dialogs->Texts().join('\n')));
      QCOMPARE(s.w.dialogs->messages[0].caption, QStringLiteral("Error"));
    }
    QVERIFY(Bodies(s.w->Doc()) == before);
    QVERIFY(!SaveOffered(s.w));
  }

  // Vertex colours go onto the crate faces lying on the file's face, in one of its rotations; the
  // colour set takes them, its nodes are rebuilt and the scene shows them. A face of the file in
  // mirrored order matches nothing and nothing changes.
  void vertexColoursImportOntoMatchingFaces() {
    struct Case {
      const char* what;
      bool mirrored;
    };
    for (const Case& k : {Case{"rotated", false}, Case{"mirrored", true}}) {
      Sample s;
      QVERIFY(s.made);
      s.Show("XGroup [6]");
      QVERIFY(s.w.Control<QAction>("ImportVertexColor1")->isEnabled());
      const TMesh* shape = s.Root() ? ColouredNode(*s.Root()) : nullptr;
      QVERIFY(shape);
      QCOMPARE(shape->ColorSetIndex, kColourSet);
      const TFace face = shape->Faces[0];
      const TVec3 a = shape->Vertices[face.a], b = shape->Vertices[face.b],
                  c = shape->Vertices[face.c];
      // The file lists the face from its second corner: b, c, a, coloured red, green, blue.
      const std::vector<std::uint16_t> order =
          k.mirrored ? std::vector<std::uint16_t>{0, 2, 1} : std::vector<std::uint16_t>{0, 1, 2};
      const std::string file = s.dir.File("colours.vc");
      WriteFileBytes(file, VcFile({b, c, a}, order, {255, 0, 0, 0, 255, 0, 0, 0, 255}));
      const std::vector<Bytes> before = Bodies(s.w->Doc());

      s.w.dialogs->openAnswer = QString::fromStdString(file);
      s.w.Control<QAction>("ImportVertexColor1")->trigger();
      QVERIFY2(s.w.dialogs->messages.empty(), qPrintable(s.w.dialogs->Texts().join('\n')));
      const std::vector<Bytes> after = Bodies(s.w->Doc());
      if (k.mirrored) {
        QVERIFY2(after == before, k.what);
        continue;
      }
      for (std::size_t slot = 0; slot < before.size(); ++slot)
        if (slot != kColourSet) QVERIFY(after[slot] == before[slot]);
      const TContainer& colours = *s.w->Doc().Containers[kColourSet];
      const auto colourOf = [&](std::uint16_t vertex) {
        ByteReader r = colours.Reader(TContainer::Body());
        ReadVarInt(r);
        r.Skip(4u * vertex);
        const std::uint8_t red = r.U8(), green = r.U8(), blue = r.U8();
        return std::array<int, 4>{red, green, blue, r.U8()};
      };
      QCOMPARE(colourOf(face.b), (std::array<int, 4>{255, 0, 0, 255}));
      QCOMPARE(colourOf(face.c), (std::array<int, 4>{0, 255, 0, 255}));
      QCOMPARE(colourOf(face.a), (std::array<int, 4>{0, 0, 255, 255}));
      QVERIFY(SaveOffered(s.w));
      // The selection stays, and its scene is built again from the new colours.
      QVERIFY(Selected(s.w).startsWith("XGroup [6]"));
      QVERIFY(s.Root());
      QCOMPARE(s.Root()->Index, 6);
      QVERIFY(s.w.Control<QAction>("ImportVertexColor1")->isEnabled());
      const TMesh* shown = s.Root() ? ColouredNode(*s.Root()) : nullptr;
      QVERIFY(shown);
      QCOMPARE(shown->Colors[face.b], (TUColor{255, 0, 0, 255}));
    }
  }

  // "XTri -> XStrip" turns the crate's triangle set into a strip set and retypes its record; the
  // trees are refreshed and offer the way back, which restores the type. The model shown is built
  // again from the new bodies where the camera was, its clips still offered. The document saves
  // and loads back the same.
  void conversionsRetypeEveryContainerOfTheType() {
    Sample s;
    QVERIFY(s.made);
    TZyp& doc = s.w->Doc();
    s.Show("XGraphSet [1]");
    QVERIFY(s.Root());
    s.w.scene->ViewCamera().Distance = 2.5f;
    const auto showsTheModel = [&](const char* after) {
      QVERIFY2(s.Root(), after);
      QCOMPARE(s.Root()->Index, 5);
      QVERIFY2(s.Root()->Children[0] && !s.Root()->Children[0]->Faces.empty(), after);
      QVERIFY2(s.w.Control<QToolButton>("EditAnim")->isEnabled(), after);
      QVERIFY2(s.w.Control<QWidget>("TrackPanel1")->isVisibleTo(s.w.form.get()), after);
      QCOMPARE(s.w.Control<QComboBox>("AnimBox")->count(), 2);
      QCOMPARE(s.w.scene->ViewCamera().Distance, 2.5f);
    };
    auto* toStrip = s.w.Control<QAction>("TriStripConv");
    auto* toTriangles = s.w.Control<QAction>("StripSetConv");
    QVERIFY(toStrip->isEnabled());
    QVERIFY(!toTriangles->isEnabled());

    toStrip->trigger();
    QVERIFY2(s.w.dialogs->messages.empty(), qPrintable(s.w.dialogs->Texts().join('\n')));
    QCOMPARE(doc.Containers[20]->Type, XTypes::XIndexedTriangleStripSet);
    std::size_t at = 0;
    QVERIFY(doc.FindType(XTypes::XIndexedTriangleStripSet, at));
    QVERIFY(!doc.FindType(XTypes::XIndexedTriangleSet, at));
    QVERIFY(NodeWith(s.w, "::XIndexedTriangleStripSet [20]"));
    QVERIFY(toTriangles->isEnabled());
    QVERIFY(!toStrip->isEnabled());
    QVERIFY(SaveOffered(s.w));
    QCOMPARE(CheckDocumentConsistency(doc), std::string());
    showsTheModel("to a strip");

    toTriangles->trigger();
    QVERIFY(s.w.dialogs->messages.empty());
    QCOMPARE(doc.Containers[20]->Type, XTypes::XIndexedTriangleSet);
    QVERIFY(NodeWith(s.w, "::XIndexedTriangleSet [20]"));
    showsTheModel("back to triangles");
    const Bytes saved = doc.SaveToBytes();
    TZyp again;
    QVERIFY(again.LoadZypBuffer(saved, doc.GetEdition(), false, test::QuietLinks()));
    QVERIFY(again.SaveToBytes() == saved);

    // Another document took the scene: a conversion then leaves nothing offered on a scene.
    s.w->OpenDocument(QString::fromStdString(s.dir.File("demo.zyp")));
    QVERIFY(!s.Root());
    s.w.Control<QAction>("TriStripConv")->trigger();
    QVERIFY(s.w.dialogs->messages.empty());
    QVERIFY(!s.Root());
    for (const char* name : {"EditAnim", "ImportAnim", "ExportAnim", "Export3DS"})
      QVERIFY2(!s.w.Control<QWidget>(name)->isEnabled(), name);
    QVERIFY(!s.w.Control<QWidget>("TrackPanel1")->isVisibleTo(s.w.form.get()));
    QVERIFY(!s.w.Control<QAction>("ImportVertexColor1")->isEnabled());
  }

  // "-> XPaletteWeightSet" makes the weight sets palette weight sets; the submenu is then no
  // longer offered.
  void weightSetsBecomePaletteWeightSets() {
    TempDir dir;
    Window w;
    FileSpec f;
    Bytes weights{0, 0, 0};
    PutU16(weights, 2);
    PutVar(weights, 2);
    PutF32(weights, 0.25f);
    PutF32(weights, 0.75f);
    f.Add("XGroup", GroupBody({2})).Add("XWeightSet", weights);
    w->OpenDocument(WriteFile(dir, "doc.zyp", f.Build()));
    w.dialogs->messages.clear();
    QVERIFY(w.Control<QAction>("XWeightSet1")->isEnabled());
    w.Control<QAction>("toXPallette")->trigger();
    QVERIFY2(w.dialogs->messages.empty(), qPrintable(w.dialogs->Texts().join('\n')));
    QCOMPARE(w->Doc().Containers[2]->Type, XTypes::XPaletteWeightSet);
    std::size_t at = 0;
    QVERIFY(w->Doc().FindType(XTypes::XPaletteWeightSet, at));
    QVERIFY(!w.Control<QAction>("XWeightSet1")->isEnabled());
    QVERIFY(SaveOffered(w));
  }

  // One container of the type that cannot be converted refuses the whole command with the
  // reason; the document keeps every byte and its types.
  void aRefusedConversionChangesNothing() {
    TempDir dir;
    Window w;
    FileSpec f;
    Bytes triangles{1, 0, 0};
    PutVar(triangles, 3);  // an index set reference, and nothing after it
    f.Add("XGroup", GroupBody({})).Add("XIndexedTriangleSet", triangles).Add("XIndexSet", Empty());
    w->OpenDocument(WriteFile(dir, "doc.zyp", f.Build()));
    w.dialogs->messages.clear();
    const std::vector<Bytes> before = Bodies(w->Doc());
    w.Control<QAction>("TriStripConv")->trigger();
    QCOMPARE(w.dialogs->messages.size(), std::size_t{1});
    QVERIFY2(w.dialogs->messages[0].text.startsWith("Can not convert XIndexedTriangleSet"),
             qPrintable(w.dialogs->messages[0].text));
    QCOMPARE(w.dialogs->messages[0].caption, QStringLiteral("Error"));
    QVERIFY(Bodies(w->Doc()) == before);
    QCOMPARE(w->Doc().Containers[2]->Type, XTypes::XIndexedTriangleSet);
    std::size_t at = 0;
    QVERIFY(w->Doc().FindType(XTypes::XIndexedTriangleSet, at));
    QVERIFY(!SaveOffered(w));
    QVERIFY(w.Control<QAction>("TriStripConv")->isEnabled());
  }

  // The fills are offered on a colour set and give every colour the grey level, alpha 255.
  void fillsGreyTheSelectedColourSet() {
    struct Case {
      const char* item;
      int grey;
    };
    for (const Case& k : {Case{"FilltoWhite1", 255}, Case{"FillToBlack1", 0}}) {
      Sample s;
      QVERIFY(s.made);
      s.w.Select(NodeWith(s.w, "::XCoord3fSet [22]"));
      s.w->StructureCommands().PopupMenu1Popup();
      QVERIFY(!s.w.Control<QAction>("XColor4ubSet1")->isEnabled());
      s.w.Select(NodeWith(s.w, "::XColor4ubSet [24]"));
      s.w->StructureCommands().PopupMenu1Popup();
      QVERIFY(s.w.Control<QAction>("XColor4ubSet1")->isEnabled());
      s.w.Control<QAction>(k.item)->trigger();
      QVERIFY(s.w.dialogs->messages.empty());
      ByteReader r = s.w->Doc().Containers[kColourSet]->Reader(TContainer::Body());
      QCOMPARE(ReadVarInt(r), 24);
      for (int i = 0; i < 24; ++i) {
        const std::uint8_t red = r.U8(), green = r.U8(), blue = r.U8(), alpha = r.U8();
        QVERIFY2(red == k.grey && green == k.grey && blue == k.grey && alpha == 255, k.item);
      }
      QVERIFY(r.AtEnd());
      QVERIFY(SaveOffered(s.w));
    }
  }
};

QTEST_MAIN(ModelExchangeTest)
#include "ModelExchangeTest.moc"
