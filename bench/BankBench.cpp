// The memory a sound bank costs, against the bank's size on disk (target: 20x): read into the
// class tree and written by `zypdump --bank` as built, and opened in the window through the audio
// page's open buttons. The banks: FSB5 banks of nothing but 8-byte sample headers (4 MiB, 524,288
// samples, and 16 MiB), the most samples a byte can hold, and a Q4 collection of 16,384 objects
// with 8 entries each over a bank of 65,536 short samples.
//
// Each figure is the median of fresh processes: a child writes the banks, and each measured run
// is a child of its own, since a process's peak counts from what it held when it was started.
// The window's figure is the peak of a window that opened the bank less the peak of the same
// window that opened none (the window's own libraries, fonts and widgets), run in turns with it,
// and the absolute peak is printed beside it. Beside the tool's figure is the peak of a process
// that only reads the bank into huge pages (plain_read), run in turns with it too.
//
//   bank_bench                      the run above
//   bank_bench --write DIR          writes the banks into DIR
//   bank_bench --window [FILE]      the window, opening FILE when given: "peak MIB"
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "BenchFiles.h"
#include "WindowBench.h"
#include "app/AudioPageServices.h"
#include "app/ClassTreeModel.h"
#include "app/FormZyp.h"
#include "app/View3DServices.h"
#include "document/ByteWriter.h"

using namespace dravik;
using namespace dravik::bench;

namespace {

constexpr int kRuns = 3;
constexpr double kTarget = 20.0;  // x the bank's size

// ---- The banks ----------------------------------------------------------------------------------

// An FSB5 bank of `mib` MiB of 8-byte sample headers and nothing else: every sample's data start
// at the end of the headers and hold no bytes.
void WriteFsb5(const fs::path& path, std::uint32_t mib) {
  const std::uint32_t samples = mib * 1024 * 1024 / 8;
  std::vector<std::uint8_t> b;
  ByteWriter w(b);
  w.Tag("FSB5").U32(1).U32(samples).U32(samples * 8).U32(0);
  w.Zeros(60 - b.size());
  for (std::uint32_t i = 0; i < samples; ++i) w.U32(0).U32(100 << 2);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

constexpr std::uint32_t kSobObjects = 16384, kSobEntries = 8, kSabSamples = 65536;

// A collection of sound items with 28-byte entries over a plain bank of 16-byte samples.
void WriteSob(const fs::path& sobPath) {
  std::vector<std::uint8_t> sab;
  ByteWriter bank(sab);
  bank.Zeros(8).U32(kSabSamples).U32(0).Zeros(8);
  for (std::uint32_t i = 0; i < kSabSamples; ++i)
    bank.U32(1).U32(1).U32(22050).U32(16).Zeros(8).U32(i * 16);
  bank.Zeros(std::size_t{kSabSamples} * 16);
  fs::path sabPath = sobPath;
  sabPath.replace_extension(".sab");
  std::ofstream(sabPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(sab.data()), static_cast<std::streamsize>(sab.size()));

  std::vector<std::uint8_t> sob;
  ByteWriter w(sob);
  w.Zeros(8).U32(kSobObjects).Zeros(4);
  for (std::uint32_t i = 0; i < kSobObjects; ++i) {
    w.U8(0).Zeros(3).U32(0xFFFFFFFF).Zeros(24).U32(kSobEntries).Zeros(8);
    for (std::uint32_t e = 0; e < kSobEntries; ++e)
      w.U32(0).U32(0).U32((i * kSobEntries + e) % kSabSamples).Zeros(16);
  }
  for (std::uint32_t i = 0; i < kSobObjects; ++i) {
    const std::string name = "sound" + std::to_string(i);
    w.U32(0).U32(static_cast<std::uint32_t>(name.size())).Bytes(name.data(), name.size());
  }
  std::ofstream(sobPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(sob.data()), static_cast<std::streamsize>(sob.size()));
}

int WriteMain(const fs::path& folder) {
  WriteFsb5(folder / "bank4.fsb", 4);
  WriteFsb5(folder / "bank16.fsb", 16);
  WriteSob(folder / "level.sob");
  return 0;
}

bool IsCollection(const std::string& file) { return fs::path(file).extension() == ".sob"; }

// ---- The measured processes ---------------------------------------------------------------------

// The open dialog answers with the bank.
class BankDialogs : public ConsoleDialogs {
 public:
  explicit BankDialogs(QString file) : ConsoleDialogs(stderr, ""), file_(std::move(file)) {}
  QString OpenFile(QWidget*, const std::vector<TFileFilter>&, int&, const QString&) override {
    return file_;
  }

 private:
  QString file_;
};

int WindowMain(int argc, char** argv, const std::string& file) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  QApplication app(argc, argv);
  auto form = std::make_unique<TFormZyp>();
  form->SetDialogs(std::make_unique<BankDialogs>(QString::fromStdString(file)));
  form->SetPageServices(
      std::make_unique<T3DViewServices>(*form, std::make_unique<TAudioPageServices>(*form)));
  form->FormCreate({QStringLiteral("dravik")});
  form->show();
  QApplication::processEvents();
  if (!file.empty()) {
    // The audio library starts right after the window's first picture.
    QElapsedTimer waited;
    waited.start();
    while (!form->FSoundOk && waited.elapsed() < 10000)
      QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!form->FSoundOk) {
      std::fprintf(stderr, "The window's audio library did not start\n");
      return 1;
    }
    const char* button = IsCollection(file) ? "SobOpen" : "FSBOpen";
    form->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    if (form->ClassModel()->rowCount() == 0) return 1;
  }
  PaintWatch watch;
  form->ClassTreeView()->viewport()->installEventFilter(&watch);
  form->ClassTreeView()->viewport()->update();
  while (!watch.painted) QApplication::processEvents(QEventLoop::AllEvents, 50);
  std::printf("peak %.1f\n", PeakMiB());
  return 0;
}

// ---- The measuring process ----------------------------------------------------------------------

// The peak of a measured child: the one it printed ("peak MIB") when `fromOutput`, else the
// system's count. Negative when it failed.
double PeakOf(const std::vector<std::string>& args, const std::string& out, bool fromOutput) {
  const auto c = RunChild(args, out);
  if (!c) return -1;
  double peak = c->PeakMiB;
  if (fromOutput && std::sscanf(c->Output.c_str(), "peak %lf", &peak) != 1) return -1;
  return peak;
}

int MeasureMain() {
  BeginReport();
  TTempFolder folder("dravik-bank-bench");
  const std::string out = (folder.Path() / "out.txt").string();
  std::fprintf(stderr, "Writing the banks...\n");
  if (!RunChild({SelfPath(), "--write", folder.Path().string()}, out)) return 1;

  bool failed = false;
  for (const char* name : {"bank4.fsb", "bank16.fsb", "level.sob"}) {
    const fs::path path = folder.Path() / name;
    double size = static_cast<double>(fs::file_size(path));
    if (IsCollection(path.string())) {
      fs::path bank = path;
      size += static_cast<double>(fs::file_size(bank.replace_extension(".sab")));
    }
    const double mib = size / 1048576.0;
    std::vector<double> read, tool, alone, window;
    for (int i = 0; i < kRuns; ++i) {
      read.push_back(PeakOf({BesideSelf("plain_read"), "--huge", path.string()}, out, false));
      tool.push_back(PeakOf({DRAVIK_ZYPDUMP, "--bank", path.string()}, out, false));
      alone.push_back(PeakOf({SelfPath(), "--window"}, out, true));
      window.push_back(PeakOf({SelfPath(), "--window", path.string()}, out, true));
    }
    const auto failedRun = [](const std::vector<double>& v) {
      return std::any_of(v.begin(), v.end(), [](double peak) { return peak < 0; });
    };
    std::printf("%s, %.1f MiB with its bank (medians of %d runs in turns):\n", name, mib, kRuns);
    const std::string toolWhat =
        Text("zypdump --bank as built <= %.0fx the bank, %s", kTarget, name);
    const std::string windowWhat =
        Text("the window's memory for the opened bank <= %.0fx the bank, %s", kTarget, name);
    if (failedRun(read) || failedRun(tool)) {
      ReportUnmeasured(toolWhat, "a measured process failed");
      failed = true;
    } else {
      ReportTarget(
          toolWhat, Median(tool) / mib <= kTarget,
          Text("%.1fx, %.0f MiB; %.2fx the peak of a process that reads the bank into "
               "huge pages (%.0f MiB)",
               Median(tool) / mib, Median(tool), Median(tool) / Median(read), Median(read)));
    }
    if (failedRun(alone) || failedRun(window)) {
      ReportUnmeasured(windowWhat, "a measured window failed");
      failed = true;
    } else {
      const double opened = Median(window) - Median(alone);
      ReportTarget(windowWhat, opened / mib <= kTarget,
                   Text("%.1fx, %.0f MiB; the whole window %.0f MiB, %.1fx, the window without a "
                        "bank %.0f MiB",
                        opened / mib, opened, Median(window), Median(window) / mib, Median(alone)));
    }
  }
  PrintTally();
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--write" && argc == 3) return WriteMain(argv[2]);
  if (mode == "--window" && argc <= 3) return WindowMain(argc, argv, argc == 3 ? argv[2] : "");
  if (argc != 1) {
    std::fprintf(stderr, "usage: bank_bench [--write DIR | --window [FILE]]\n");
    return 2;
  }
  return MeasureMain();
}
