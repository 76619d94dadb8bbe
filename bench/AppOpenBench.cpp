// Opening files in the main window as a user sees it: the time from the open command to the first
// painted class tree (load, walk and first paint), with the file cold (dropped from the page
// cache first, so it comes from the disk) and warm (opened again). Beside it the load and the walk
// alone, and the window's own share: what is left over, which must stay flat as the tree grows.
// Each figure is the median of several rounds.
//
// The files (BenchFiles.h): scene files of about 100 and 200 MB and the small file whose groups
// share sub-groups, written to a fresh folder under TMPDIR and removed at the end. Runs offscreen.
// The 200 MB file must take no more than twice as long as the 100 MB one (linear, 10% allowed).
//
//   app_open_bench [--rounds N]
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "BenchFiles.h"
#include "WindowBench.h"
#include "app/FormZyp.h"
#include "schema/SchemaWalk.h"

using namespace dravik;
using namespace dravik::bench;

namespace {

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

constexpr double kGrowthSlack = 1.1;

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int rounds = 3;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
  QApplication app(argc, argv);
  TTempFolder folder("dravik-app-bench");
  std::vector<TBenchFile> files;
  for (const std::uint32_t mb : {100u, 200u})
    files.push_back(
        WriteSceneFile(folder.Path(), std::to_string(mb) + "MB", mb * kSceneUnitsPerMB));
  files.push_back(WriteSharedFile(folder.Path(), "shared"));

  TFormZyp form;
  form.SetDialogs(std::make_unique<ConsoleDialogs>());
  form.FormCreate({QStringLiteral("dravik")});
  form.show();
  QApplication::processEvents();

  struct Times {
    double Load, Walk, Cold, Warm;
  };
  std::vector<Times> times;
  std::printf("%-7s %7s %9s %9s %10s %10s %9s\n", "file", "MB", "load ms", "walk ms", "cold ms",
              "warm ms", "rest ms");
  for (const TBenchFile& f : files) {
    std::vector<double> load, walk, cold, warm;
    for (int round = 0; round < rounds; ++round) {
      // The load and the walk alone, in a document of their own that is gone before the window
      // opens the file: a second document held meanwhile would make the window's open slower.
      {
        QElapsedTimer t;
        TZyp doc;
        std::string caption;
        TUiLinks quiet;
        t.start();
        doc.LoadZypFileName(f.Path, Edition::Q3D, caption, false, quiet);
        load.push_back(Ms(t));
        TClassTree tree;
        t.start();
        BuildClassTree(doc, doc.Root, tree);
        walk.push_back(Ms(t));
      }
      EvictFromCache(f.Path);
      cold.push_back(OpenInWindow(form, f.Path));
      warm.push_back(OpenInWindow(form, f.Path));
    }
    const Times m{Median(load), Median(walk), Median(cold), Median(warm)};
    times.push_back(m);
    std::printf("%-7s %7.1f %9.1f %9.1f %10.1f %10.1f %9.1f\n", f.Label.c_str(),
                static_cast<double>(f.Size) / 1e6, m.Load, m.Walk, m.Cold, m.Warm,
                m.Warm - m.Load - m.Walk);
    if (f.Label == "shared")
      std::printf(
          "Target the shared file opens in well under a second (0.5 s): %s (warm %.0f ms, "
          "cold %.0f ms)\n",
          MetOrMissed(m.Warm < 500 && m.Cold < 500), m.Warm, m.Cold);
  }
  // Twice the bytes may take twice the time, not more.
  const double bytes = static_cast<double>(files[1].Size) / static_cast<double>(files[0].Size);
  for (const auto& [what, small, large] : {std::tuple{"warm", times[0].Warm, times[1].Warm},
                                           std::tuple{"cold", times[0].Cold, times[1].Cold}}) {
    const double growth = large / small;
    std::printf(
        "Target the 200 MB file opens (%s) in at most %.2fx the time of the 100 MB one "
        "(%.2fx the bytes, linear): %s (%.2fx)\n",
        what, bytes * kGrowthSlack, bytes, MetOrMissed(growth <= bytes * kGrowthSlack), growth);
  }
  return 0;
}
