// Opening files in the main window as a user sees it: the time from the open command to the first
// painted class tree (load, walk and first paint), with the file cold (dropped from the page
// cache first, so it comes from the disk) and warm (opened again). Beside it the load and the walk
// alone, and the window's own share: what is left over, which must stay flat as the tree grows.
//
// The files (BenchFiles.h): scene files of about 100 and 200 MB and the small file whose groups
// share sub-groups, written to a fresh folder under TMPDIR and removed at the end. Runs offscreen.
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTreeView>
#include <cstdio>
#include <memory>
#include <string>

#include "BenchFiles.h"
#include "app/FormZyp.h"
#include "app/dialogs/FormDialogs.h"
#include "schema/SchemaWalk.h"

using namespace dravik;
using namespace dravik::bench;

namespace {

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

// From the open command to the first paint of the class tree.
double OpenInWindow(TFormZyp& form, const std::string& path) {
  PaintWatch watch;
  form.ClassTreeView()->viewport()->installEventFilter(&watch);
  QElapsedTimer t;
  t.start();
  form.OpenDocument(QString::fromStdString(path));
  while (!watch.painted) QApplication::processEvents(QEventLoop::AllEvents, 50);
  const double ms = Ms(t);
  form.ClassTreeView()->viewport()->removeEventFilter(&watch);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TTempFolder folder("dravik-app-bench");
  std::vector<TBenchFile> files;
  for (const std::uint32_t mb : {100u, 200u})
    files.push_back(WriteSceneFile(folder.Path(), std::to_string(mb) + "MB", mb * kSceneUnitsPerMB));
  files.push_back(WriteSharedFile(folder.Path(), "shared"));

  TFormZyp form;
  form.SetDialogs(std::make_unique<ConsoleDialogs>());
  form.FormCreate({QStringLiteral("dravik")});
  form.show();
  QApplication::processEvents();

  std::printf("%-7s %7s %9s %9s %10s %10s %9s\n", "file", "MB", "load ms", "walk ms", "cold ms",
              "warm ms", "rest ms");
  for (const TBenchFile& f : files) {
    QElapsedTimer t;
    TZyp doc;
    std::string caption;
    TUiLinks quiet;
    t.start();
    doc.LoadZypFileName(f.Path, Edition::Q3D, caption, false, quiet);
    const double load = Ms(t);
    TClassTree tree;
    t.start();
    BuildClassTree(doc, doc.Root, tree);
    const double walk = Ms(t);
    tree.Clear();

    EvictFromCache(f.Path);
    const double cold = OpenInWindow(form, f.Path);
    const double warm = OpenInWindow(form, f.Path);
    std::printf("%-7s %7.1f %9.1f %9.1f %10.1f %10.1f %9.1f\n", f.Label.c_str(),
                static_cast<double>(f.Size) / 1e6, load, walk, cold, warm, warm - load - walk);
    if (f.Label == "shared")
      std::printf("Target the shared file opens in well under a second (0.5 s): %s (warm %.0f ms, "
                  "cold %.0f ms)\n",
                  MetOrMissed(warm < 500 && cold < 500), warm, cold);
  }
  return 0;
}
