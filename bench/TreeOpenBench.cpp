// Opening large files as a user meets them, each figure against a reference of the same run:
//
// - the window, the real one with its OpenGL view: from the start of a fresh process to the first
//   painted class tree of the file named on its command line, for the project's own scene file
//   of about 100 MB and a file of 548k coordinate sets under groups (BenchFiles.h), against a
//   fresh process that reads the same file whole (plain_read); and the window's peak memory above
//   that of the window started without a file, against the file's size;
// - zypdump's listing of the 93 MB file of 514k containers against the plain read of that file
//   (target 3x) and against the read into huge pages (target 3.5x), and the peak memory of
//   `zypdump --tree` of it against its size.
//
// The file is in the page cache throughout (a warm read), and the program and its reference take
// turns, round by round; each figure is the best of the rounds (the run least disturbed by other
// work on the machine). The ratio to a read into huge pages, the floor of a read into memory of
// one's own, is shown beside each: on a machine where fresh 4 KiB pages are slow to touch, the
// plain read is slow too and hides where the rest of the time goes.
//
// The window needs an X display with OpenGL: `make bench` runs this under xvfb-run. The measuring
// process stays small (children write the files), since a child's peak counts from what its parent
// held when it was started.
//
//   tree_open_bench [--rounds N]       the run above
//   tree_open_bench --write FILE MB    writes a scene file of about MB megabytes (for profiling)
//   tree_open_bench --write-sets FILE  writes the file of coordinate sets under groups
//   tree_open_bench --write-dump FILE  writes the 93 MB file of the command-line figures
//   tree_open_bench --window [FILE]    the measured window: prints "painted NS peak MIB" (the
//                                      monotonic clock when the class tree of FILE, or the empty
//                                      window, was first painted)
#include <QApplication>
#include <QEvent>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "BenchFiles.h"
#include "WindowBench.h"
#include "app/AppForms.h"
#include "app/Application.h"
#include "app/FormZyp.h"

using namespace dravik;
using namespace dravik::bench;

namespace {

constexpr int kRounds = 5;
constexpr double kWindowTimeTarget = 3.0;    // x the plain read
constexpr double kWindowMemoryTarget = 2.0;  // x the file, above the empty window
constexpr double kListingTarget = 3.0;       // x the plain read
constexpr double kListingHugeTarget = 3.5;   // x the read into huge pages
constexpr double kDumpMemoryTarget = 2.0;    // x the file

// ---- The window process ------------------------------------------------------------------------

int WindowMain(int argc, char** argv) {
  // The real window on the display, with its OpenGL view; sound through SDL's silent driver where
  // none is chosen, since a machine without a sound card would stop start-up on a message box.
  qputenv("QT_QPA_PLATFORM", "xcb");
  if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  TApplication app(argc, argv);
  const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  QStringList arguments{QStringLiteral("dravik")};
  if (!file.isEmpty()) arguments << file;
  // As the program's main does: the forms, the window shown, the file opened from the event loop.
  app.CreateForms(arguments);
  TFormZyp& form = app.Forms()->FormZyp();
  form.SetDialogs(std::make_unique<ConsoleDialogs>(stderr, ""));
  // The first paint after the open is of the file's tree.
  while (!file.isEmpty() && form.DocumentPath != file)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  PaintWatch watch;
  form.ClassTreeView()->viewport()->installEventFilter(&watch);
  form.ClassTreeView()->viewport()->update();
  while (!watch.painted) QApplication::processEvents(QEventLoop::AllEvents, 50);
  const std::int64_t painted = NowNs();
  std::printf("painted %lld peak %.1f\n", static_cast<long long>(painted), PeakMiB());
  std::fflush(stdout);
  // What the window does after the paint is not measured: the process ends without its teardown.
  std::_Exit(0);
}

// ---- The measuring process ---------------------------------------------------------------------

// A file written by a child of this program (`mode` FILE [MB]).
std::optional<TBenchFile> WriteInChild(const std::string& mode, const fs::path& path,
                                       const std::string& out, const char* mb = nullptr) {
  std::vector<std::string> args{SelfPath(), mode, path.string()};
  if (mb) args.emplace_back(mb);
  const auto written = RunChild(args, out);
  TBenchFile f;
  if (!written || std::sscanf(written->Output.c_str(), "%u", &f.Containers) != 1) {
    std::fprintf(stderr, "Cannot write %s\n", path.c_str());
    return std::nullopt;
  }
  f.Path = path.string();
  f.Size = fs::file_size(f.Path);
  return f;
}

struct TReferences {
  std::vector<double> Plain, Huge;
};

// One round of the two references.
void ReadReferences(const TBenchFile& f, const std::string& out, TReferences& r) {
  if (const auto c = RunChild({BesideSelf("plain_read"), f.Path}, out)) r.Plain.push_back(c->Ms);
  if (const auto c = RunChild({BesideSelf("plain_read"), "--huge", f.Path}, out))
    r.Huge.push_back(c->Ms);
}

void PrintReferences(const TBenchFile& f, const TReferences& r) {
  std::printf("%s: %.1f MB, %u containers; warm plain read %.1f ms, into huge pages %.1f ms\n",
              f.Label.c_str(), static_cast<double>(f.Size) / 1e6, f.Containers, Lowest(r.Plain),
              Lowest(r.Huge));
}

bool MeasureWindow(const TBenchFile& f, const std::string& out, int rounds, double emptyPeak) {
  TReferences refs;
  std::vector<double> open, peak;
  for (int i = 0; i < rounds; ++i) {
    ReadReferences(f, out, refs);
    if (const auto c = RunChild({SelfPath(), "--window", f.Path}, out)) {
      double at = 0, mib = 0;
      if (std::sscanf(c->Output.c_str(), "painted %lf peak %lf", &at, &mib) == 2) {
        open.push_back(c->Ms);
        peak.push_back(mib);
      }
    }
  }
  if (refs.Plain.empty() || refs.Huge.empty() || open.empty()) {
    ReportUnmeasured("window start to class tree painted, " + f.Label, "the processes failed");
    ReportUnmeasured("window peak memory, " + f.Label, "the processes failed");
    return false;
  }
  PrintReferences(f, refs);
  const double read = Lowest(refs.Plain), huge = Lowest(refs.Huge), best = Lowest(open);
  ReportTarget(
      Text("window start to class tree painted <= %.1fx the plain read, %s", kWindowTimeTarget,
           f.Label.c_str()),
      best / read <= kWindowTimeTarget,
      Text("%.2fx, %.0f ms; %.2fx the read into huge pages", best / read, best, best / huge));
  const double fileMiB = static_cast<double>(f.Size) / 1048576.0;
  const double above = Lowest(peak) - emptyPeak;
  ReportTarget(Text("window peak memory above the empty window's <= %.1fx the file, %s",
                    kWindowMemoryTarget, f.Label.c_str()),
               above / fileMiB <= kWindowMemoryTarget,
               Text("%.2fx, %.0f MiB above %.0f MiB", above / fileMiB, above, emptyPeak));
  return true;
}

bool MeasureZypdump(const TBenchFile& f, const std::string& out, int rounds) {
  TReferences refs;
  std::vector<double> listing, tree, treePeak;
  for (int i = 0; i < rounds; ++i) {
    ReadReferences(f, out, refs);
    if (const auto c = RunChild({DRAVIK_ZYPDUMP, f.Path}, {})) listing.push_back(c->Ms);
    if (const auto c = RunChild({DRAVIK_ZYPDUMP, "--tree", f.Path}, {})) {
      tree.push_back(c->Ms);
      treePeak.push_back(c->PeakMiB);
    }
  }
  if (refs.Plain.empty() || refs.Huge.empty() || listing.empty() || tree.empty()) {
    ReportUnmeasured("zypdump FILE (the listing)", "the processes failed");
    ReportUnmeasured("zypdump --tree peak memory", "the processes failed");
    return false;
  }
  PrintReferences(f, refs);
  const double read = Lowest(refs.Plain), huge = Lowest(refs.Huge), best = Lowest(listing);
  ReportTarget(
      Text("zypdump FILE (the listing) <= %.1fx the read into huge pages", kListingHugeTarget),
      best / huge <= kListingHugeTarget,
      Text("%.2fx, %.0f ms; %.2fx the plain read", best / huge, best, best / read));
  ReportTarget(
      Text("zypdump FILE (the listing) <= %.1fx the plain read", kListingTarget),
      best / read <= kListingTarget,
      Text("%.2fx, %.0f ms; %.2fx the read into huge pages", best / read, best, best / huge));
  const double fileMiB = static_cast<double>(f.Size) / 1048576.0;
  const double peak = Lowest(treePeak);
  ReportTarget(Text("zypdump --tree peak memory <= %.1fx the file", kDumpMemoryTarget),
               peak / fileMiB <= kDumpMemoryTarget, Text("%.2fx, %.0f MiB", peak / fileMiB, peak));
  std::printf(
      "zypdump --tree takes %.2fx the plain read, %.2fx the read into huge pages (%.0f ms; "
      "no target)\n",
      Lowest(tree) / read, Lowest(tree) / huge, Lowest(tree));
  return true;
}

int MeasureMain(int rounds) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "tree_open_bench needs an X display with OpenGL (xvfb-run -a)\n");
    return 1;
  }
  BeginReport();
  TTempFolder folder("dravik-tree-bench");
  const std::string out = (folder.Path() / "out.txt").string();
  std::fprintf(stderr, "Writing the test files...\n");
  auto scene = WriteInChild("--write", folder.Path() / "scene.zyp", out, "100");
  auto sets = WriteInChild("--write-sets", folder.Path() / "sets.zyp", out);
  auto dump = WriteInChild("--write-dump", folder.Path() / "dump.zyp", out);
  if (!scene || !sets || !dump) return 1;
  scene->Label = "the 100 MB scene";
  sets->Label = "548k coordinate sets under groups";
  dump->Label = "the 93 MB file";

  std::vector<double> emptyPeak, emptyMs;
  for (int i = 0; i < rounds; ++i)
    if (const auto c = RunChild({SelfPath(), "--window"}, out)) {
      double at = 0, mib = 0;
      if (std::sscanf(c->Output.c_str(), "painted %lf peak %lf", &at, &mib) == 2) {
        emptyPeak.push_back(mib);
        emptyMs.push_back(c->Ms);
      }
    }
  if (emptyPeak.empty()) {
    std::fprintf(stderr, "the empty window did not start\n");
    return 1;
  }
  std::printf("Best of %d rounds, the program and its references taking turns.\n", rounds);
  // What every open pays before the file: the process, Qt, the forms and OpenGL.
  std::printf("The empty window: start to painted %.0f ms, peak memory %.0f MiB (no target)\n",
              Lowest(emptyMs), Lowest(emptyPeak));
  bool ok = MeasureWindow(*scene, out, rounds, Lowest(emptyPeak));
  ok = MeasureWindow(*sets, out, rounds, Lowest(emptyPeak)) && ok;
  ok = MeasureZypdump(*dump, out, rounds) && ok;
  PrintTally();
  return ok ? 0 : 1;
}

int WriteMain(const char* mode, const fs::path& path, std::uint32_t mb) {
  const fs::path folder = path.parent_path().empty() ? "." : path.parent_path();
  const std::string stem = path.stem().string();
  const std::string m = mode;
  const TBenchFile f = m == "--write-sets"   ? WriteCoordinateSetFile(folder, stem)
                       : m == "--write-dump" ? WriteDumpFile(folder, stem)
                                             : WriteSceneFile(folder, stem, mb * kSceneUnitsPerMB);
  std::printf("%u containers, %s\n", f.Containers, f.Path.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--window" && argc <= 3) return WindowMain(argc, argv);
  if (argc == 4 && mode == "--write")
    return WriteMain(argv[1], argv[2], static_cast<std::uint32_t>(std::stoul(argv[3])));
  if (argc == 3 && (mode == "--write-sets" || mode == "--write-dump"))
    return WriteMain(argv[1], argv[2], 0);
  int rounds = kRounds;
  if (argc == 3 && mode == "--rounds") rounds = std::max(1, std::atoi(argv[2]));
  else if (argc != 1) {
    std::fprintf(stderr,
                 "usage: tree_open_bench [--rounds N | --write FILE MB | --write-sets FILE | "
                 "--write-dump FILE | --window [FILE]]\n");
    return 2;
  }
  return MeasureMain(rounds);
}
