// An event whose handling runs out of memory ends with the program's message, and the program goes
// on: the next event is handled as usual.
#include <QtTest>

#include <new>
#include <string>
#include <vector>

#include "app/Application.h"

namespace dravik {
namespace {

// Runs out of memory on its first event of the user type, and counts the events it handles.
class TFailingOnce : public QObject {
 public:
  int Handled = 0;
  bool Failed = false;

  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    if (!Failed) {
      Failed = true;
      throw std::bad_alloc();
    }
    ++Handled;
    return true;
  }
};

}  // namespace

class OutOfMemoryTest : public QObject {
  Q_OBJECT

 public:
  explicit OutOfMemoryTest(TApplication& app) : app_(app) {}

 private slots:
  void anEventThatRunsOutOfMemoryEndsWithAMessage() {
    for (const bool posted : {false, true}) {
      std::vector<std::string> shown;
      app_.ShowOutOfMemory = [&](const std::string& text) { shown.push_back(text); };
      TFailingOnce receiver;
      for (int i = 0; i < 2; ++i) {
        if (posted) QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        else {
          QEvent e(QEvent::User);
          QCoreApplication::sendEvent(&receiver, &e);
        }
      }
      QCoreApplication::processEvents();
      app_.ShowOutOfMemory = nullptr;
      QCOMPARE(shown.size(), std::size_t{1});
      QCOMPARE(shown[0], std::string("Error \"EOutOfMemory\": the last command was stopped\n"
                                     "out of memory"));
      QCOMPARE(receiver.Handled, 1);
    }
  }

 private:
  TApplication& app_;
};

}  // namespace dravik

int main(int argc, char** argv) {
  dravik::TApplication app(argc, argv);
  dravik::OutOfMemoryTest test(app);
  return QTest::qExec(&test, argc, argv);
}

#include "OutOfMemoryTest.moc"
