// The modal parts of the main window: file dialogs and message boxes. The window asks for them
// through this interface, so tests can answer in place of a user and never block on a dialog.
#pragma once

#include <QString>
#include <vector>

class QWidget;

namespace dravik {

// One filter of a file dialog: the caption the user reads and its patterns, blank-separated.
struct TFileFilter {
  QString Caption;
  QString Patterns;
};

enum class TMessageIcon { None, Information, Exclamation, Error };

// The icon a box shows: every box under the error caption shows the error icon, whoever raised it;
// under any other caption, `icon`.
TMessageIcon BoxIcon(const QString& caption, TMessageIcon icon);

// The answer to the question asked before unsaved changes would be lost.
enum class TSaveChoice { Save, Discard, Cancel };

class IFormDialogs {
 public:
  virtual ~IFormDialogs() = default;
  // The file chosen, or an empty string when the dialog was cancelled. `filterIndex` counts the
  // filters from 1: it gives the filter shown first and returns the one the user chose.
  virtual QString OpenFile(QWidget* owner, const std::vector<TFileFilter>& filters,
                           int& filterIndex, const QString& presetName) = 0;
  virtual QString SaveFile(QWidget* owner, const std::vector<TFileFilter>& filters,
                           const QString& presetName) = 0;
  virtual void Message(QWidget* owner, const QString& text, const QString& caption,
                       TMessageIcon icon) = 0;
  // A message box whose text shows the first of several messages and whose details area, opened
  // by the user, holds the rest. Dialogs without such an area show both in one text.
  virtual void Report(QWidget* owner, const QString& text, const QString& details,
                      const QString& caption, TMessageIcon icon) {
    Message(owner, details.isEmpty() ? text : text + QStringLiteral("\n\n") + details, caption,
            icon);
  }
  // A question with Yes and No buttons; true for Yes. Without `yesIsDefault`, No is the default
  // button and Escape answers No. Dialogs that cannot ask answer No, which always leaves the
  // document as it was.
  virtual bool AskYesNo(QWidget* owner, const QString& text, const QString& caption,
                        bool yesIsDefault = true) {
    (void)owner, (void)text, (void)caption, (void)yesIsDefault;
    return false;
  }
  // The question before unsaved changes would be lost, with the buttons Save, Discard and Cancel:
  // Save is the default, Escape cancels. Dialogs that cannot ask cancel, which leaves everything
  // as it was.
  virtual TSaveChoice AskSaveChanges(QWidget* owner, const QString& text, const QString& caption) {
    (void)owner, (void)text, (void)caption;
    return TSaveChoice::Cancel;
  }
};

// The real dialogs. A confirmed file choice also makes the file's folder the current directory,
// against which the exchange commands resolve their relative texture names. The file is returned
// by its bytes (FileChosenInDialog), so that a name that is not valid UTF-8 can be opened and saved
// over.
class TQtFormDialogs : public IFormDialogs {
 public:
  QString OpenFile(QWidget* owner, const std::vector<TFileFilter>& filters, int& filterIndex,
                   const QString& presetName) override;
  QString SaveFile(QWidget* owner, const std::vector<TFileFilter>& filters,
                   const QString& presetName) override;
  void Message(QWidget* owner, const QString& text, const QString& caption,
               TMessageIcon icon) override;
  void Report(QWidget* owner, const QString& text, const QString& details, const QString& caption,
              TMessageIcon icon) override;
  bool AskYesNo(QWidget* owner, const QString& text, const QString& caption,
                bool yesIsDefault = true) override;
  TSaveChoice AskSaveChanges(QWidget* owner, const QString& text, const QString& caption) override;
};

// The file a Qt file dialog returned, by its bytes. The dialog neither lists nor returns a name
// that is not valid UTF-8; the user gives it as other programs show it (U+FFFD for its odd bytes)
// or as it reads with those bytes taken as Latin-1 ("café" for "caf\xE9"). A name that names no
// file, or a folder on its way, is taken to be the one entry of its folder that it may stand for;
// where no entry or several do, the name stays as given.
QString FileChosenInDialog(const QString& shown);

// "Caption (patterns)" as Qt's file dialog reads a filter. Qt takes the patterns from the last
// parentheses and shows the text before them, so a caption may carry its own "(*.zyp;*.aud)".
QString QtFilterText(const TFileFilter& filter);

}  // namespace dravik
