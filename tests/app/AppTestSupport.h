// The main window under test: scripted dialogs, recording pages, small walk scripts and container
// files built byte by byte.
#pragma once

#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtTest>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/ClassTreeModel.h"
#include "app/FormZyp.h"
#include "app/PageServices.h"
#include "app/StringsTableModel.h"
#include "app/TypeTreeModel.h"
#include "app/View3DServices.h"
#include "app/dialogs/FormDialogs.h"
#include "app/pages/AudioViewPage.h"
#include "app/pages/HexViewPage.h"
#include "app/pages/ImageViewPage.h"
#include "app/pages/LanguageViewPage.h"
#include "app/pages/StringTablePage.h"
#include "app/pages/StructureCommands.h"
#include "app/pages/View3DPage.h"
#include "schema/SchemaWalk.h"
#include "support/FakeUiLinks.h"
#include "support/SampleFile.h"
#include "support/TempDir.h"
#include "support/ZypFileBuilder.h"

namespace dravik::test {

// Answers the window's dialogs in place of a user and records what it asked.
class FakeDialogs : public IFormDialogs {
 public:
  struct Shown {
    QString text, caption;
    TMessageIcon icon;
    QString details;  // what the box keeps behind its details button
  };
  // A question asked: Yes/No (with its default) or Save/Discard/Cancel.
  struct Question {
    QString text, caption;
    bool yesIsDefault = true;
  };
  QString openAnswer;
  int openFilterAnswer = 1;
  QString savePresetSeen;
  QString saveAnswer;
  int openCalls = 0, saveCalls = 0;
  std::vector<TFileFilter> openFilters;
  std::vector<Shown> messages;
  bool yesAnswer = false;
  TSaveChoice saveChangesAnswer = TSaveChoice::Cancel;
  std::vector<Question> questions;

  QString OpenFile(QWidget*, const std::vector<TFileFilter>& filters, int& filterIndex,
                   const QString&) override {
    ++openCalls;
    openFilters = filters;
    if (openAnswer.isEmpty()) return {};
    filterIndex = openFilterAnswer;
    return openAnswer;
  }
  QString SaveFile(QWidget*, const std::vector<TFileFilter>&, const QString& preset) override {
    ++saveCalls;
    savePresetSeen = preset;
    return saveAnswer;
  }
  void Message(QWidget*, const QString& text, const QString& caption, TMessageIcon icon) override {
    messages.push_back({text, caption, icon, {}});
  }
  void Report(QWidget*, const QString& text, const QString& details, const QString& caption,
              TMessageIcon icon) override {
    messages.push_back({text, caption, icon, details});
  }
  bool AskYesNo(QWidget*, const QString& text, const QString& caption, bool yesIsDefault) override {
    questions.push_back({text, caption, yesIsDefault});
    return yesAnswer;
  }
  TSaveChoice AskSaveChanges(QWidget*, const QString& text, const QString& caption) override {
    questions.push_back({text, caption});
    return saveChangesAnswer;
  }
  QStringList Questions() const {
    QStringList list;
    for (const auto& q : questions) list << q.text;
    return list;
  }
  QStringList Texts() const {
    QStringList list;
    for (const auto& m : messages) list << m.text;
    return list;
  }
};

// Records the calls the window makes into the pages, and answers with a scene set by the test.
class RecordingPages : public IPageServices {
 public:
  std::vector<std::string> calls;
  bool failGL = false;
  bool drawFailed = false;
  TSceneBuild scene;
  // Messages each build reports through the window, as scene building's do.
  QStringList buildMessages;
  std::vector<TContainer*> built;
  std::vector<std::string> playedFiles;
  std::vector<std::vector<std::uint8_t>> playedBlocks;
  std::vector<const TClassNode*> payloads;
  std::vector<TBounds> framed;
  TFormZyp* form = nullptr;  // the window the pages serve

  void SetFontListBase(int base) override {
    calls.push_back("SetFontListBase " + std::to_string(base));
  }
  void InitGL() override {
    calls.push_back("InitGL");
    if (failGL) throw std::runtime_error("Error loading GL_ARB_multitexture!");
  }
  void InitGLState() override { calls.push_back("InitGLState"); }
  void CreateAnimClock() override { calls.push_back("CreateAnimClock"); }
  void BuildDisplayLists() override { calls.push_back("BuildDisplayLists"); }
  bool InitAudio() override {
    calls.push_back("InitAudio");
    return true;
  }
  void CreateSoundBankReaders() override { calls.push_back("CreateSoundBankReaders"); }
  void StopSound() override { calls.push_back("StopSound"); }
  bool PlayNodePayload(const TClassNode& node) override {
    payloads.push_back(&node);
    return false;
  }
  void FreeScene() override { calls.push_back("FreeScene"); }
  bool DrawFailed() const override { return drawFailed; }
  // Records the container; an image is the image the build shows, and is previewed, as the
  // scene builder makes it.
  TSceneBuild BuildMesh(TContainer& c) override {
    built.push_back(&c);
    for (const QString& m : buildMessages)
      if (form) form->Message(m, QStringLiteral("Error"), TMessageIcon::Error);
    TSceneBuild result = scene;
    if (c.Type == XTypes::XImage) {
      result.Image = &c;
      result.ImageShown = true;
      if (form) form->ImageViewPage().PreviewImage(c);
    }
    return result;
  }
  void FrameScene(const TBounds& bounds, bool) override { framed.push_back(bounds); }
  void DocumentOpened() override { calls.push_back("DocumentOpened"); }
  void PlaySoundFile(const std::string& path) override { playedFiles.push_back(path); }
  void PlaySoundBlock(std::span<const std::uint8_t> block) override {
    playedBlocks.emplace_back(block.begin(), block.end());
  }
  void AnimBoxChange() override { calls.push_back("AnimBoxChange"); }
};

// Scripts for the window's walks, so the tests decide each type's picture and fields.
//   XGroup (5): a reference list "childs".   XShape (15), XImage (3), XMeshDescriptor (20),
//   XAnimClipLibrary (0), XSampleData and XStreamData (25): no fields.
//   XTransform (17): a colour "Tint" (vkColor4ub) and a value "Size" (vkInt32).
//   XGraphSet (4): a count, then per entry a GUID, a reference and a name; the referenced
//   container is shown under an entry node "<name>".
//   XSkin (14): a string index that names the container.
inline void GraphEntries(TWalkState& st) {
  const std::int32_t count = ReadVarInt(st.Cursor);
  for (std::int32_t i = 0; i < count; ++i) {
    st.Cursor.Skip(16);
    const std::int32_t id = ReadContainerRef(st);
    std::string name;
    ReadStringRef(st, name);
    WalkChildId(st, id, st.ContainerNode->Add("<" + name + ">"));
  }
}

inline const TScriptSet& TestScripts() {
  static const TScriptSet set = [] {
    TScriptSet s;
    s.Add({XTypes::XGroup}, {List("childs", kImgPlain)});
    s.Add({XTypes::XShape}, {});
    s.Add({XTypes::XImage}, {});
    s.Add({XTypes::XMeshDescriptor}, {});
    s.Add({XTypes::XAnimClipLibrary}, {});
    s.Add({XTypes::XSampleData, XTypes::XStreamData}, {});
    s.Add({XTypes::XTransform}, {Field("Tint", vkColor4ub), Field("Size", vkInt32)});
    s.Add({XTypes::XGraphSet}, {Special(GraphEntries, "GraphEntries")});
    s.Add({XTypes::XSkin}, {NameString()});
    return s;
  }();
  return set;
}

inline TWalkOptions TestWalk() {
  TWalkOptions options;
  options.scripts = &TestScripts();
  return options;
}

// Bodies for the test scripts.
inline Bytes GroupBody(std::vector<std::uint32_t> childs) {
  Bytes b{0, 0, 0};
  PutVar(b, static_cast<std::uint32_t>(childs.size()));
  for (auto c : childs) PutVar(b, c);
  return b;
}
inline Bytes Empty() { return Bytes{0, 0, 0}; }
// A graph set of one entry named by string 1.
inline Bytes GraphBody(std::uint32_t entry) {
  Bytes b;
  PutVar(b, 1);
  b.insert(b.end(), 16, 0);
  PutVar(b, entry);
  PutVar(b, 1);
  return b;
}

// A container file of records given type by type, in order; Ids follow that order from 1. The
// records of the types whose bodies have no header bytes go without the "CTNR" tag, as files
// store them.
struct FileSpec {
  struct Record {
    std::string type;
    Bytes body;
  };
  std::vector<Record> records;
  std::vector<std::string> strings;
  std::uint32_t root = 1;

  FileSpec& Add(const std::string& type, Bytes body) {
    records.push_back({type, std::move(body)});
    return *this;
  }
  Bytes Build() const {
    ZypFileBuilder b;
    b.rootIndex = root;
    b.strings = strings;
    for (const auto& r : records) {
      if (b.types.empty() || b.types.back().name != r.type) b.AddType(r.type);
      const bool tagged = !IsHeaderless(XTypeFromName(r.type));
      b.types.back().records.push_back({tagged, r.body});
    }
    return b.Build();
  }
};

inline QString WriteFile(const TempDir& dir, const std::string& name, const Bytes& bytes) {
  WriteFileBytes(dir.File(name), bytes);
  return QString::fromStdString(dir.File(name));
}

// A control of the window, or of one of its pages, by the name the form gives it (its object
// name); the test run stops when there is none.
template <typename T>
T* Control(const QObject* window, const char* name) {
  T* found = window->findChild<T*>(QString::fromLatin1(name));
  if (!found) qFatal("The window has no %s named \"%s\"", T::staticMetaObject.className(), name);
  return found;
}

// A started main window with fakes in place of its dialogs and pages. With `sceneServices` the
// 3D view's services stand over the recording pages and build real scenes, and the window walks
// with the program's own scripts.
struct Window {
  std::unique_ptr<TFormZyp> form;
  FakeDialogs* dialogs = nullptr;
  RecordingPages* pages = nullptr;
  T3DViewServices* scene = nullptr;

  explicit Window(QStringList arguments = {QStringLiteral("dravik")}, bool failGL = false,
                  bool sceneServices = false) {
    form = std::make_unique<TFormZyp>();
    auto d = std::make_unique<FakeDialogs>();
    auto p = std::make_unique<RecordingPages>();
    dialogs = d.get();
    pages = p.get();
    pages->failGL = failGL;
    pages->form = form.get();
    form->SetDialogs(std::move(d));
    if (sceneServices) {
      auto s = std::make_unique<T3DViewServices>(*form, std::move(p));
      scene = s.get();
      form->SetPageServices(std::move(s));
    } else {
      form->SetPageServices(std::move(p));
      form->SetWalkOptions(TestWalk());
    }
    form->FormCreate(arguments);
  }
  TFormZyp* operator->() const { return form.get(); }
  // A control of the window or of a page; the pages the window makes when they are first needed
  // are made first, as a user's look at them would.
  template <typename T>
  T* Control(const char* name) const {
    if (!form->findChild<T*>(QString::fromLatin1(name))) {
      form->ImageViewPage();
      form->HexViewPage();
      form->LanguageViewPage();
    }
    return test::Control<T>(form.get(), name);
  }

  // The class tree as text: two spaces a level, the caption as shown.
  QStringList Tree() const {
    QStringList lines;
    auto* model = form->ClassModel();
    for (TClassNode* n = model->First(); n; n = model->Next(n)) {
      int level = 0;
      for (QModelIndex i = model->IndexOf(n).parent(); i.isValid(); i = i.parent()) ++level;
      lines << QString(level * 2, u' ') + QString::fromStdString(n->Caption());
    }
    return lines;
  }
  // The first class-tree node whose caption starts with a text.
  TClassNode* Node(const QString& caption) const {
    auto* model = form->ClassModel();
    for (TClassNode* n = model->First(); n; n = model->Next(n))
      if (QString::fromStdString(n->Caption()).startsWith(caption)) return n;
    return nullptr;
  }
  // Selects a class-tree node as a user's click does; the node selected already is shown again
  // as a double-click does.
  void Select(TClassNode* node) const {
    const QModelIndex index = form->ClassModel()->IndexOf(node);
    if (form->ClassTreeView()->currentIndex() == index) form->ClassTreeDblClick();
    else form->ClassTreeView()->setCurrentIndex(index);
  }
};

#ifdef DRAVIK_MAKE_SAMPLE
// The sample file make-sample writes, open in a window with the real scene services.
struct Sample {
  TempDir dir;
  Window w{{QStringLiteral("dravik")}, false, true};
  bool made = false;

  Sample() {
    const std::string file = dir.File("demo.zyp");
    made = WriteSampleFile(file);
    w->SelectEdition(Edition::Q3D);
    w->OpenDocument(QString::fromStdString(file));
    w.dialogs->messages.clear();
  }
  // Selects the first node whose caption starts with a text.
  void Show(const QString& caption) {
    TClassNode* node = w.Node(caption);
    QVERIFY2(node, qPrintable(caption));
    w.Select(node);
  }
  // The root node of the scene shown; null while there is none.
  TMesh* Root() const { return w.scene->Scene() ? w.scene->Scene()->Mesh() : nullptr; }
};
#endif

}  // namespace dravik::test
