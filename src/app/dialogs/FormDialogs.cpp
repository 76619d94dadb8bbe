#include "app/dialogs/FormDialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/TextConvert.h"
#include "document/UiLinks.h"

namespace dravik {

TMessageIcon BoxIcon(const QString& caption, TMessageIcon icon) {
  return caption == QLatin1String(kCaptionError) ? TMessageIcon::Error : icon;
}

namespace {

// Whether a folder entry's name (its bytes) may be the name a user gave: as Qt shows a name that is
// not valid UTF-8 (U+FFFD for its odd bytes), or with those bytes read as Latin-1, the way the
// name reads on the systems that wrote it ("caf\xE9" is "café").
bool NamesEntry(const std::string& entry, const QString& given) {
  return QFile::decodeName(QByteArray::fromStdString(entry)) == given ||
         Latin1FileName(DecodeFileName(entry)) == given;
}

// Whether a name given may stand for an entry other than the one its own bytes name: only one with
// U+FFFD or a character that a byte read as Latin-1 gives. An entry whose name is valid UTF-8 reads
// the same both ways, as its own bytes.
bool MayNameAnotherEntry(const QString& given) {
  return std::any_of(given.begin(), given.end(), [](QChar c) {
    return c == QChar::ReplacementCharacter || (c.unicode() >= 0x80 && c.unicode() <= 0xFF);
  });
}

}  // namespace

QString FileChosenInDialog(const QString& shown) {
  std::error_code error;
  if (shown.isEmpty() || std::filesystem::exists(EncodeFileName(shown), error)) return shown;
  const bool absolute = shown.startsWith(u'/');
  std::string at = absolute ? std::string() : std::string(".");
  for (const QString& part : shown.split(u'/', Qt::SkipEmptyParts)) {
    const std::string next = at + '/' + EncodeFileName(part);
    if (std::filesystem::exists(next, error) || !MayNameAnotherEntry(part)) {
      at = next;
      continue;
    }
    // The entries of the folder that the name may stand for.
    std::vector<std::string> matches;
    std::filesystem::directory_iterator entry(at.empty() ? std::string("/") : at, error), end;
    for (; !error && entry != end; entry.increment(error)) {
      const std::string name = entry->path().filename().string();
      if (NamesEntry(name, part)) matches.push_back(name);
    }
    at = matches.size() == 1 ? at + '/' + matches.front() : next;
  }
  return DecodeFileName(absolute ? at : at.substr(2));
}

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
    QFileInfo preset(ShownFileName(presetName));
    if (preset.isAbsolute()) dialog.setDirectory(preset.absolutePath());
    dialog.selectFile(preset.fileName());
  }
}

QString Chosen(QFileDialog& dialog) {
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.first().isEmpty()) return {};
  const QString file = FileChosenInDialog(files.first());
  // By the folder's bytes, which need not be UTF-8 either.
  std::error_code error;
  std::filesystem::current_path(std::filesystem::path(EncodeFileName(file)).parent_path(), error);
  return file;
}

}  // namespace

QString TQtFormDialogs::OpenFile(QWidget* owner, const std::vector<TFileFilter>& filters,
                                 int& filterIndex, const QString& presetName) {
  const QStringList list = QtFilters(filters);
  QFileDialog dialog(owner, QObject::tr("Open"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Not ExistingFile: the dialog would refuse a name that is not valid UTF-8, which it cannot find,
  // as no file at all. The open reports a file that is not there.
  dialog.setFileMode(QFileDialog::AnyFile);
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
  const QString file = Chosen(dialog);
  // The dialog asks before a file is replaced only where it could find the file by the name it
  // shows; for the others it is asked here, as the dialog asks.
  std::error_code error;
  if (!file.isEmpty() && file != dialog.selectedFiles().first() &&
      std::filesystem::exists(EncodeFileName(file), error) &&
      QMessageBox::warning(owner, dialog.windowTitle(),
                           QObject::tr("%1 already exists.\nDo you want to replace it?")
                               .arg(QFileInfo(ShownFileName(file)).fileName()),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
    return {};
  return file;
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
