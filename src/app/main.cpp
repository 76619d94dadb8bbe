// Dravik: opens, shows and edits the resource container files of the Quogs games.
//
//   dravik [FILE]
#include <cstdio>

#include <QLocale>

#include "app/AppForms.h"
#include "app/Application.h"
#include "app/FormZyp.h"
#include "document/Format.h"

int main(int argc, char** argv) {
  dravik::TApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Dravik"));
  QApplication::setApplicationVersion(QStringLiteral("3.0"));
  // Numbers are shown with the user's decimal separator.
  const QString separator = QLocale().decimalPoint();
  if (separator.size() == 1 && separator.at(0).unicode() < 128)
    dravik::SetDecimalSeparator(static_cast<char>(separator.at(0).unicode()));
  app.ShowOutOfMemory = [&app](const std::string& text) {
    if (dravik::TAppForms* forms = app.Forms())
      forms->FormZyp().ShowMessage(text, dravik::kCaptionError);
    else std::fprintf(stderr, "%s\n", text.c_str());
  };
  // Qt has taken its own options out of argv; a file name is passed on by its bytes.
  app.CreateForms(dravik::ProgramArguments(argc, argv));
  const int result = QApplication::exec();
  app.DestroyForms();
  return result;
}
