// The program's application object. It owns the forms of the run. An event whose handling runs out
// of memory (a walk, a reader, a page building its view) ends there with a message, and the
// program goes on with what it had.
#pragma once

#include <QApplication>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

namespace dravik {

class TAppForms;

class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  bool notify(QObject* receiver, QEvent* event) override;

  // Makes the forms of the run (TAppForms), and destroys them before the application goes.
  void CreateForms(const QStringList& arguments);
  void DestroyForms();
  // Null before CreateForms and after DestroyForms.
  TAppForms* Forms() const { return forms_.get(); }

  // Shows the message of an event stopped for want of memory; none when empty (the message goes
  // to standard error).
  std::function<void(const std::string& text)> ShowOutOfMemory;

 private:
  std::unique_ptr<TAppForms> forms_;
};

// The program's arguments, each by its bytes (DecodeFileName): a file name that is not valid UTF-8
// still names its file.
QStringList ProgramArguments(int argc, const char* const* argv);

// "Error \"EOutOfMemory\"" and what was stopped, with the reason on a second line.
std::string OutOfMemoryMessage();

}  // namespace dravik
