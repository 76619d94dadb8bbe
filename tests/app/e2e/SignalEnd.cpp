// The program ends on the signals that ask a process to end (SIGTERM, SIGINT) as it ends when its
// window is closed: starts it on the X display this test runs on, waits for its window, sends the
// signal and waits for it to end. The wait is long: a loaded machine can take seconds to tear down
// a sanitizer build's address space, and what matters is that the program ends, not how fast.
//
//   app_signal_end DRAVIK
//
// Run it under `xvfb-run -a` with SDL_AUDIODRIVER=dummy, so that the audio starts as on a machine
// with a sound card.
#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <string>

#include "XWindows.h"

namespace {

// Empty when the program ended in time, else why not.
std::string EndsOn(const QString& program, int signalNumber, const char* signalName) {
  QProcess dravik;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  dravik.setProcessEnvironment(env);
  dravik.setProcessChannelMode(QProcess::ForwardedChannels);
  dravik.start(program, {});
  if (!dravik.waitForStarted(10000)) return "dravik did not start";

  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) return "no X display";
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  // The window is shown once start-up, audio included, is done.
  bool shown = false;
  QElapsedTimer clock;
  clock.start();
  while (!shown && clock.elapsed() < 60000 && dravik.state() == QProcess::Running) {
    shown = dravik::e2e::FindWindow(x, root, "Dravik v.3.0 by Tessmark").has_value();
    if (!shown) QThread::msleep(100);
  }
  xcb_disconnect(x);
  std::string why;
  if (!shown) {
    why = "the window did not appear";
  } else {
    ::kill(static_cast<pid_t>(dravik.processId()), signalNumber);
    if (!dravik.waitForFinished(30000))
      why = std::string("still running thirty seconds after ") + signalName;
  }
  if (dravik.state() != QProcess::NotRunning) {
    dravik.kill();
    dravik.waitForFinished(5000);
  }
  return why;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: app_signal_end DRAVIK\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  const QString program = QString::fromLocal8Bit(argv[1]);
  int failed = 0;
  for (const auto& [number, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}}) {
    const std::string why = EndsOn(program, number, name);
    if (why.empty()) {
      std::printf("PASS: ends on %s\n", name);
    } else {
      std::printf("FAIL: %s: %s\n", name, why.c_str());
      ++failed;
    }
  }
  std::printf("%d passed, %d failed\n", 2 - failed, failed);
  return failed == 0 ? 0 : 1;
}
