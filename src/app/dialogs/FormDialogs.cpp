#include "app/dialogs/FormDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

namespace dravik {

QString QtFilterText(const TFileFilter& filter) {
  return filter.Caption + " (" + filter.Patterns + ")";
}

namespace {

QStringList QtFilters(const std::vector<TFileFilter>& filters) {
  QStringList list;
  for (const auto& f : filters) list << QtFilterText(f);
  return list;
}

// The dialog shows the captions exactly as given (the patterns stay hidden), which the platform
// dialogs cannot promise; the filter chosen picks the edition, so its caption must read right.
void Prepare(QFileDialog& dialog, const QStringList& filters, const QString& presetName) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters(filters);
  if (!presetName.isEmpty()) {
    QFileInfo preset(presetName);
    if (preset.isAbsolute()) dialog.setDirectory(preset.absolutePath());
    dialog.selectFile(preset.fileName());
  }
}

QString Chosen(QFileDialog& dialog) {
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.first().isEmpty()) return {};
  QDir::setCurrent(QFileInfo(files.first()).absolutePath());
  return files.first();
}

}  // namespace

QString TQtFormDialogs::OpenFile(QWidget* owner, const std::vector<TFileFilter>& filters,
                                 int& filterIndex, const QString& presetName) {
  const QStringList list = QtFilters(filters);
  QFileDialog dialog(owner, QObject::tr("Open"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  Prepare(dialog, list, presetName);
  if (filterIndex >= 1 && filterIndex <= list.size())
    dialog.selectNameFilter(list[filterIndex - 1]);
  if (dialog.exec() != QDialog::Accepted) return {};
  const qsizetype chosen = list.indexOf(dialog.selectedNameFilter());
  if (chosen >= 0) filterIndex = static_cast<int>(chosen) + 1;
  return Chosen(dialog);
}

QString TQtFormDialogs::SaveFile(QWidget* owner, const std::vector<TFileFilter>& filters,
                                 const QString& presetName) {
  QFileDialog dialog(owner, QObject::tr("Save As"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  Prepare(dialog, QtFilters(filters), presetName);
  if (dialog.exec() != QDialog::Accepted) return {};
  return Chosen(dialog);
}

void TQtFormDialogs::Message(QWidget* owner, const QString& text, const QString& caption,
                             TMessageIcon icon) {
  Report(owner, text, QString(), caption, icon);
}

void TQtFormDialogs::Report(QWidget* owner, const QString& text, const QString& details,
                            const QString& caption, TMessageIcon icon) {
  QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
  switch (icon) {
    case TMessageIcon::None: qtIcon = QMessageBox::NoIcon; break;
    case TMessageIcon::Information: qtIcon = QMessageBox::Information; break;
    case TMessageIcon::Exclamation: qtIcon = QMessageBox::Warning; break;
    case TMessageIcon::Error: qtIcon = QMessageBox::Critical; break;
  }
  QMessageBox box(qtIcon, caption, text, QMessageBox::Ok, owner);
  if (!details.isEmpty()) box.setDetailedText(details);
  box.exec();
}

bool TQtFormDialogs::AskYesNo(QWidget* owner, const QString& text, const QString& caption,
                              bool yesIsDefault) {
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, owner);
  if (!yesIsDefault) {
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
  }
  return box.exec() == QMessageBox::Yes;
}

TSaveChoice TQtFormDialogs::AskSaveChanges(QWidget* owner, const QString& text,
                                           const QString& caption) {
  // The platform's own buttons: their captions and order follow the desktop's conventions.
  QMessageBox box(QMessageBox::Warning, caption, text,
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, owner);
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Save: return TSaveChoice::Save;
    case QMessageBox::Discard: return TSaveChoice::Discard;
    default: return TSaveChoice::Cancel;
  }
}

}  // namespace dravik
