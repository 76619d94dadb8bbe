// The reference of the start-up benchmark (StartupBench.cpp): the least a Qt program with an
// OpenGL view does before its first picture. One QOpenGLWidget, alone in a window of the main
// window's size, clears itself; at its first paint event (the window's first exposure, where the
// measured window paints its class tree too) the program prints "painted NS" (the monotonic clock
// at that moment) and ends. Qt renders the widget once before that, as the window is shown and the
// widget sized: that picture is not on screen yet.
#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <cstdio>
#include <cstdlib>

#include "BenchChild.h"

namespace {

class TFirstPaint : public QOpenGLWidget {
 protected:
  void paintGL() override {
    QOpenGLFunctions* gl = context()->functions();
    gl->glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  void paintEvent(QPaintEvent* event) override {
    std::printf("painted %lld\n", static_cast<long long>(dravik::bench::NowNs()));
    std::fflush(stdout);
    QOpenGLWidget::paintEvent(event);
    // What follows the first picture is not measured.
    std::_Exit(0);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TFirstPaint view;
  view.resize(1000, 728);
  view.show();
  return QApplication::exec();
}
