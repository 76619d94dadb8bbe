#include "app/Application.h"

#include <QAccessible>

#include <cstdio>
#include <new>

#include "app/AppForms.h"
#include "app/TextConvert.h"
#include "document/Errors.h"

namespace dravik {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The accessibility bridge starts with the application rather than at the first text a widget
  // is given. It asks the session bus for the screen reader's bus, and where no session bus is
  // named, the bus library forks a helper to look for one: a fork costs the more, the more memory
  // the process has written, and every page written before it costs a fault when next written.
  QAccessible::isActive();
}

// The widgets must go while the application that runs them is still there.
TApplication::~TApplication() { DestroyForms(); }

void TApplication::CreateForms(const QStringList& arguments) {
  forms_ = std::make_unique<TAppForms>(arguments);
}

void TApplication::DestroyForms() { forms_.reset(); }

QStringList ProgramArguments(int argc, const char* const* argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << DecodeFileName(argv[i]);
  return arguments;
}

std::string OutOfMemoryMessage() {
  return WithReason("Error \"EOutOfMemory\": the last command was stopped", "out of memory");
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc&) {
    // What failed has given back what it held while unwinding, so the message can be made.
    const std::string text = OutOfMemoryMessage();
    if (ShowOutOfMemory) ShowOutOfMemory(text);
    else std::fprintf(stderr, "%s\n", text.c_str());
    return false;
  }
}

}  // namespace dravik
