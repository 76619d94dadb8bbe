// The program's application object. An event whose handling runs out of memory (a walk, a reader,
// a page building its view) ends there with a message, and the program goes on with what it had.
#pragma once

#include <QApplication>

#include <functional>
#include <string>

namespace dravik {

class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Shows the message of an event stopped for want of memory; none when empty (the message goes
  // to standard error).
  std::function<void(const std::string& text)> ShowOutOfMemory;
};

// "Error \"EOutOfMemory\"" and what was stopped, with the reason on a second line.
std::string OutOfMemoryMessage();

}  // namespace dravik
