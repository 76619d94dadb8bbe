// What the benchmarks that open files in the main window share: dialogs that write to a stream
// instead of showing boxes nobody could close, and a watch for the first paint of a widget.
#pragma once

#include <QEvent>
#include <QObject>
#include <QString>
#include <cstdio>
#include <vector>

#include "app/dialogs/FormDialogs.h"

namespace dravik::bench {

class ConsoleDialogs : public IFormDialogs {
 public:
  // Messages go to `out`, each line led by `lead`.
  explicit ConsoleDialogs(std::FILE* out = stdout, const char* lead = "  ")
      : out_(out), lead_(lead) {}
  QString OpenFile(QWidget*, const std::vector<TFileFilter>&, int&, const QString&) override {
    return {};
  }
  QString SaveFile(QWidget*, const std::vector<TFileFilter>&, const QString&) override {
    return {};
  }
  void Message(QWidget*, const QString& text, const QString&, TMessageIcon) override {
    std::fprintf(out_, "%smessage: %s\n", lead_, text.left(120).toLocal8Bit().constData());
  }

 private:
  std::FILE* out_;
  const char* lead_;
};

// Installed as an event filter on a widget: notes that the widget was painted.
class PaintWatch : public QObject {
 public:
  bool painted = false;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return false;
  }
};

}  // namespace dravik::bench
