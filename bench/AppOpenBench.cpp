// Opening a large container file in the main window: the time from the open command to the first
// painted class tree, beside the two parts of it that grow with the file, the load and the walk.
// What is left over is the window's own cost, which must stay flat as the tree grows.
//
// The files are trees of groups, each with a transform, at two sizes (the larger four times the
// smaller), written to a fresh folder under TMPDIR and removed at the end. Runs offscreen.
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTreeView>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/FormDialogs.h"
#include "app/FormZyp.h"
#include "document/ByteWriter.h"
#include "document/ZypLib.h"
#include "schema/SchemaWalk.h"

using namespace dravik;

namespace {

namespace fs = std::filesystem;

// Groups 1 .. g and transforms g + 1 .. 2g: group 1 holds groups 2 .. 101, and each of those an
// equal share of the rest; group k refers to transform g + k.
void WriteFile(const std::string& path, std::uint32_t groups) {
  TZyp doc;
  doc.InitHeader();
  doc.Strings = {"", "group", "transform"};
  doc.Containers.Reset(2 * static_cast<std::size_t>(groups) + 1);
  doc.Containers.Put(0, std::make_unique<TContainer>(&doc.Containers, 0));
  const std::uint32_t branches = 100;
  std::vector<std::vector<std::uint32_t>> children(groups + 1);
  for (std::uint32_t k = 2; k <= groups; ++k)
    children[k <= branches + 1 ? 1 : 2 + (k % branches)].push_back(k);
  for (std::uint32_t k = 1; k <= 2 * groups; ++k) {
    std::vector<std::uint8_t> body{0, 0, 0};
    ByteWriter w(body);
    if (k <= groups) {
      w.VarInt(groups + k);
      w.VarInt(static_cast<std::uint32_t>(children[k].size()));
      for (auto c : children[k]) w.VarInt(c);
      for (int i = 0; i < 4; ++i) w.F32(1.0f);
      w.Zeros(4);
      w.VarInt(1);
    } else {
      for (int i = 0; i < 9; ++i) w.F32(0.5f);
      w.Zeros(4);
      for (int i = 0; i < 12; ++i) w.F32(0.25f);
    }
    auto c = std::make_unique<TContainer>(&doc.Containers, static_cast<std::int32_t>(k));
    c->Type = k <= groups ? XTypes::XGroup : XTypes::XTransform;
    c->HasTag = true;
    c->LoadFromStream(std::move(body));
    doc.Containers.Put(static_cast<std::int32_t>(k), std::move(c));
  }
  for (XTypes type : {XTypes::XGroup, XTypes::XTransform}) {
    TZypTypeRecord rec;
    std::memcpy(rec.Bytes.data(), "TYPE", 4);
    rec.SetName(XTypeName(type));
    rec.SetCount(groups);
    doc.Types.push_back(rec);
  }
  doc.Header.SetTypeCount(2);
  doc.Header.SetContainerCount(2 * groups);
  doc.Header.SetRootIndex(1);
  doc.SaveToFile(path);
}

// Messages go to the console instead of boxes nobody could close.
class ConsoleDialogs : public IFormDialogs {
 public:
  QString OpenFile(QWidget*, const std::vector<TFileFilter>&, int&, const QString&) override {
    return {};
  }
  QString SaveFile(QWidget*, const std::vector<TFileFilter>&, const QString&) override { return {}; }
  void Message(QWidget*, const QString& text, const QString&, TMessageIcon) override {
    std::printf("  message: %s\n", text.left(120).toLocal8Bit().constData());
  }
};

class PaintWatch : public QObject {
 public:
  bool painted = false;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return false;
  }
};

double Ms(QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const fs::path folder = fs::temp_directory_path() / ("dravik-app-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::printf("%-8s %10s %10s %10s %10s %10s %10s\n", "file", "groups", "nodes", "load ms",
              "walk ms", "window ms", "rest ms");
  for (std::uint32_t groups : {25000u, 100000u}) {
    const std::string path = (folder / ("groups-" + std::to_string(groups) + ".zyp")).string();
    WriteFile(path, groups);

    QElapsedTimer t;
    TZyp doc;
    std::string caption;
    TUiLinks quiet;
    t.start();
    doc.LoadZypFileName(path, Edition::Q3D, caption, false, quiet);
    const double load = Ms(t);
    TClassTree tree;
    t.start();
    BuildClassTree(doc, doc.Root, tree);
    const double walk = Ms(t);
    std::size_t nodes = 0;
    for (std::vector<const TClassNode*> stack{&tree.Root}; !stack.empty();) {
      const TClassNode* n = stack.back();
      stack.pop_back();
      nodes += n->Children.size();
      for (const auto& c : n->Children) stack.push_back(c.get());
    }
    tree.Clear();

    TFormZyp form;
    form.SetDialogs(std::make_unique<ConsoleDialogs>());
    form.FormCreate({QStringLiteral("dravik")});
    form.show();
    QApplication::processEvents();
    PaintWatch watch;
    form.ClassTree->viewport()->installEventFilter(&watch);
    t.start();
    form.OpenDocument(QString::fromStdString(path));
    while (!watch.painted) QApplication::processEvents(QEventLoop::AllEvents, 50);
    const double window = Ms(t);
    std::printf("%-8s %10u %10zu %10.1f %10.1f %10.1f %10.1f\n",
                groups == 25000u ? "small" : "large", groups, nodes, load, walk, window,
                window - load - walk);
  }
  fs::remove_all(folder);
  return 0;
}
