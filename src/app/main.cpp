// Dravik: opens, shows and edits the resource container files of the Quogs games.
//
//   dravik [FILE]
#include <QApplication>
#include <QLocale>

#include "app/AppForms.h"
#include "document/Format.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Dravik"));
  QApplication::setApplicationVersion(QStringLiteral("3.0"));
  // Numbers are shown with the user's decimal separator.
  const QString separator = QLocale().decimalPoint();
  if (separator.size() == 1 && separator.at(0).unicode() < 128)
    dravik::SetDecimalSeparator(static_cast<char>(separator.at(0).unicode()));
  dravik::CreateForms(QApplication::arguments());
  const int result = QApplication::exec();
  dravik::DestroyForms();
  return result;
}
