// How fast the window comes up: from the launch of a fresh process to the first paint of the
// class tree of the sample file (make-sample's) named on its command line, with the real forms,
// the OpenGL view and the audio on SDL's silent driver, against the launch of a minimal Qt program
// with one OpenGL widget to its first paint (startup_reference, beside this program). Target: the
// window within 1.35x the reference.
//
// Both run on the X display this program is given (make bench runs it under xvfb-run), taking
// turns round by round after one round that is not counted (it brings the libraries into the page
// cache); each figure is the median of the rounds, which one disturbed round moves least, with
// the best beside it.
//
//   startup_bench [--rounds N]   the run above
//   startup_bench --window FILE  the measured window: prints "painted NS" (the monotonic clock
//                                when the class tree of FILE was first painted)
#include <QApplication>
#include <QEvent>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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

constexpr double kTarget = 1.35;  // x the reference
constexpr int kRounds = 25;

// ---- The window process ------------------------------------------------------------------------

// Watches the class tree: its first paint once the file is open ends the measured process.
class TTreePainted : public QObject {
 public:
  TTreePainted(const TFormZyp& form, QString file) : form_(form), file_(std::move(file)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint || form_.DocumentPath != file_) return false;
    std::printf("painted %lld\n", static_cast<long long>(NowNs()));
    std::fflush(stdout);
    // What the window does after the paint is not measured: the process ends without its
    // teardown.
    std::_Exit(0);
  }

 private:
  const TFormZyp& form_;
  QString file_;
};

int WindowMain(int argc, char** argv) {
  // As the program's main does: the forms, the window shown, the file opened from the event loop.
  TApplication app(argc, argv);
  const QString file = QString::fromLocal8Bit(argv[2]);
  app.CreateForms({QStringLiteral("dravik"), file});
  TFormZyp& form = app.Forms()->FormZyp();
  form.SetDialogs(std::make_unique<ConsoleDialogs>(stderr, ""));
  TTreePainted watch(form, file);
  form.ClassTreeView()->viewport()->installEventFilter(&watch);
  return QApplication::exec();
}

// ---- The measuring process ---------------------------------------------------------------------

// The time to the printed paint, or none when the child failed.
std::optional<double> PaintedMs(const std::vector<std::string>& args, const std::string& out) {
  const auto child = RunChild(args, out);
  long long at = 0;
  if (!child || std::sscanf(child->Output.c_str(), "painted %lld", &at) != 1) return std::nullopt;
  return child->Ms;
}

int MeasureMain(int rounds) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "startup_bench needs an X display with OpenGL (xvfb-run -a)\n");
    return 1;
  }
  BeginReport();
  // Both programs on the display, with the program's sound on the silent driver: a machine
  // without a sound card would stop its start-up on a message box.
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  TTempFolder folder("dravik-startup-bench");
  const std::string out = (folder.Path() / "out.txt").string();
  const std::string sample = (folder.Path() / "demo.zyp").string();
  if (!RunChild({DRAVIK_MAKE_SAMPLE, sample}, out)) {
    std::fprintf(stderr, "make-sample failed\n");
    return 1;
  }

  std::vector<double> reference, window;
  for (int i = 0; i <= rounds; ++i) {
    const auto r = PaintedMs({BesideSelf("startup_reference")}, out);
    const auto w = PaintedMs({SelfPath(), "--window", sample}, out);
    if (!r || !w) {
      std::fprintf(stderr, "the measured processes failed\n");
      return 1;
    }
    if (i == 0) continue;  // the libraries come into the page cache
    reference.push_back(*r);
    window.push_back(*w);
  }
  const double r = Median(reference), w = Median(window);
  const double bestR = Lowest(reference), bestW = Lowest(window);
  std::printf("Median of %d rounds (best), the window and its reference taking turns.\n", rounds);
  std::printf("A Qt program with one OpenGL widget, launch to its first paint: %.0f ms (%.0f ms)\n",
              r, bestR);
  std::printf("The window with the sample, launch to the class tree painted: %.0f ms (%.0f ms)\n",
              w, bestW);
  ReportTarget(Text("the window <= %.2fx the reference", kTarget), w / r <= kTarget,
               Text("%.2fx; best %.2fx", w / r, bestW / bestR));
  PrintTally();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--window" && argc == 3) return WindowMain(argc, argv);
  int rounds = kRounds;
  if (argc == 3 && mode == "--rounds") rounds = std::max(1, std::atoi(argv[2]));
  else if (argc != 1) {
    std::fprintf(stderr, "usage: startup_bench [--rounds N | --window FILE]\n");
    return 2;
  }
  return MeasureMain(rounds);
}
