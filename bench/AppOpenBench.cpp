// Opening files in the main window as a user sees it: the time from the open command to the first
// painted class tree, with the file cold (dropped from the page cache first, so it comes from the
// disk) and warm (opened again), in turns with its references in the same process:
//
// - the file read into a fresh buffer of 4 KiB pages (the plain read) and into huge pages (the
//   floor of a read into memory of one's own);
// - the steps of the open done as the window does them, in a document of their own that is gone
//   before the window opens the file: the load, the check for damaged geometry, the type tree and
//   the walk of the class tree (repeats and deep containers kept folded). They are shown beside
//   the open, not taken from it: the window's document and this one meet fresh memory differently
//   (the window's open follows the release of its previous document), and on a machine where
//   fresh pages are slow to touch that difference is larger than the window's own share.
//
// The files (BenchFiles.h): scene files of about 100 and 200 MB and the small file whose groups
// share sub-groups, written to a fresh folder under TMPDIR and removed at the end. Runs offscreen.
// Targets: the 200 MB file takes no more than its share of bytes more than the 100 MB one, 10%
// allowed (linear), cold and warm, and the shared file opens in well under a second. Each figure
// is the median of the rounds, each ratio the median of the rounds' ratios.
//
//   app_open_bench [--rounds N]
#include <malloc.h>

#include <QApplication>
#include <QEvent>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "WindowBench.h"
#include "app/FormZyp.h"
#include "scene/GeometryDamage.h"
#include "schema/SchemaWalk.h"

using namespace dravik;
using namespace dravik::bench;

namespace {

constexpr double kGrowthSlack = 1.1;
constexpr double kSharedOpenMs = 500;

// From the open command to the first paint of the class tree.
TTiming OpenInWindow(TFormZyp& form, const std::string& path) {
  PaintWatch watch;
  form.ClassTreeView()->viewport()->installEventFilter(&watch);
  const TTiming t = Time([&] {
    form.OpenDocument(QString::fromStdString(path));
    while (!watch.painted) QApplication::processEvents(QEventLoop::AllEvents, 50);
  });
  form.ClassTreeView()->viewport()->removeEventFilter(&watch);
  return t;
}

// The steps of an open that the window does before it shows the trees, as it does them.
TTiming OpenSteps(const std::string& path) {
  return Time([&] {
    TZyp doc;
    std::string caption;
    TUiLinks quiet;
    doc.LoadZypFileName(path, Edition::Q3D, caption, true, quiet);
    const auto damage = FindGeometryDamage(doc);
    const TypeTree types = doc.ReBuildTypeTree(quiet);
    TClassTree tree;
    TWalkVisits visits;
    TWalkOptions options;
    options.deferRepeats = true;
    options.visits = &visits;
    BuildClassTree(doc, doc.Root, tree, options);
  });
}

struct TFileTimes {
  std::vector<double> Plain, Huge, Steps, Cold, Warm;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int rounds = 3;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
  QApplication app(argc, argv);
  BeginReport();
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

  std::vector<TFileTimes> times(files.size());
  for (int round = 0; round < rounds; ++round)
    for (std::size_t i = 0; i < files.size(); ++i) {
      const TBenchFile& f = files[i];
      TFileTimes& t = times[i];
      {
        std::unique_ptr<std::uint8_t[]> buffer;
        std::size_t size = 0;
        t.Plain.push_back(Time([&] { ReadPlain(f.Path, buffer, size); }).Ms);
      }
      t.Huge.push_back(Time([&] { ReadHuge(f.Path); }).Ms);
      t.Steps.push_back(OpenSteps(f.Path).Ms);
      ::malloc_trim(0);
      EvictFromCache(f.Path);
      t.Cold.push_back(OpenInWindow(form, f.Path).Ms);
      t.Warm.push_back(OpenInWindow(form, f.Path).Ms);
    }

  std::printf("Medians of %d rounds in turns (ms):\n", rounds);
  std::printf("%-7s %7s %8s %8s %9s %9s %9s\n", "file", "MB", "read", "huge", "steps", "cold",
              "warm");
  for (std::size_t i = 0; i < files.size(); ++i) {
    const TBenchFile& f = files[i];
    const TFileTimes& t = times[i];
    std::printf("%-7s %7.1f %8.1f %8.1f %9.1f %9.1f %9.1f\n", f.Label.c_str(),
                static_cast<double>(f.Size) / 1e6, Median(t.Plain), Median(t.Huge), Median(t.Steps),
                Median(t.Cold), Median(t.Warm));
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    const TFileTimes& t = times[i];
    std::printf(
        "  %s (no targets): the warm open %s the read into huge pages, %s the plain read; "
        "the cold open %s the plain read\n",
        files[i].Label.c_str(), RatioText(t.Warm, t.Huge).c_str(),
        RatioText(t.Warm, t.Plain).c_str(), RatioText(t.Cold, t.Plain).c_str());
  }

  const TFileTimes& shared = times[2];
  ReportTarget(
      Text("the shared file opens in well under a second (%.1f s), warm and cold",
           kSharedOpenMs / 1e3),
      Median(shared.Warm) < kSharedOpenMs && Median(shared.Cold) < kSharedOpenMs,
      Text("warm %.0f ms, cold %.0f ms; warm %s the read into huge pages", Median(shared.Warm),
           Median(shared.Cold), RatioText(shared.Warm, shared.Huge).c_str()));
  // Twice the bytes may take twice the time, not more.
  const double bytes = static_cast<double>(files[1].Size) / static_cast<double>(files[0].Size);
  for (const bool warm : {true, false}) {
    const auto& small = warm ? times[0].Warm : times[0].Cold;
    const auto& large = warm ? times[1].Warm : times[1].Cold;
    ReportTarget(Text("the 200 MB file opens (%s) in at most %.2fx the time of the 100 MB one "
                      "(%.2fx the bytes, linear)",
                      warm ? "warm" : "cold", bytes * kGrowthSlack, bytes),
                 MedianRatio(large, small) <= bytes * kGrowthSlack, RatioText(large, small));
  }
  PrintTally();
  return 0;
}
