// The page "Language View": the entries of a language string file. Its tab stays hidden.
#pragma once

#include <QWidget>

class QPushButton;
class QTableWidget;
class QTextEdit;

namespace dravik {

class TFormZyp;

class TLanguageViewPage : public QWidget {
  Q_OBJECT

 public:
  explicit TLanguageViewPage(TFormZyp& form, QWidget* parent = nullptr);

  void OpenLangClick();
  void LangStringsSelectCell(int column, int row);

 private:
  TFormZyp& form_;
  // The controls, under the names the form gives them.
  QPushButton *OpenLang = nullptr, *SaveLang = nullptr;
  QTableWidget* LangStrings = nullptr;
  QTextEdit* LangString = nullptr;
};

}  // namespace dravik
