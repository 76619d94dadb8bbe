// The string-table editor of the page "Hex View": the document's strings under the codes of their
// indices. Edits wait in the editor until the user moves to another cell, or until a command that
// reads or rewrites the strings applies them first.
#pragma once

#include <QWidget>

class QAction;
class QMenu;
class QTableView;

namespace dravik {

class TFormZyp;
class TStringsTableModel;

class TStringTablePage : public QWidget {
  Q_OBJECT

 public:
  explicit TStringTablePage(TFormZyp& form, QWidget* parent = nullptr);

  void StringsMenuPopup();
  void StringSTClick();
  void EditSTClick();
  void AddNewSTClick();
  void StringsTableSetEditText();
  void StringsTableSelectCell();
  // Writes the edits waiting in the editor into the document; true when its strings changed.
  bool ApplyPendingStrings();
  // The editor holds edits whose strings differ from the document's.
  bool HasPendingStrings() const;

  TStringsTableModel* Model() const { return stringsModel_; }
  bool StringsDirty = false;  // the editor holds edits not yet written into the document

 private:
  TFormZyp& form_;
  TStringsTableModel* stringsModel_ = nullptr;
  // The controls, under the names the form gives them.
  QTableView* StringsTable = nullptr;
  QMenu* StringsMenu = nullptr;
  QAction *StringST = nullptr, *EditST = nullptr, *AddNewST = nullptr;
};

}  // namespace dravik
