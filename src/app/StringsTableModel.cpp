/*
 * Holds the string-table editor's rows as key and text pairs and shows them as a flat table of two
 * columns, the key in column 0 and the text in column 1. SetRows replaces every row under a model
 * reset, AppendRow adds one at the end under an insert notice, and setData writes an edit of
 * column 1 back into the stored UTF-8 text.
 */
#include "app/StringsTableModel.h"

#include "app/TextConvert.h"

namespace dravik {

TStringsTableModel::TStringsTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// A reset rather than row notices: views drop every index and selection they held, so it suits a
// whole new table.
void TStringsTableModel::SetRows(std::vector<StringRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

void TStringsTableModel::AppendRow(StringRow row) {
  // The new row's number is the old count: with 3 rows the row goes in as row 3.
  const int at = static_cast<int>(rows_.size());
  beginInsertRows({}, at, at);
  rows_.push_back(std::move(row));
  endInsertRows();
}

Qt::ItemFlags TStringsTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (index.isValid() && index.column() == 1) f |= Qt::ItemIsEditable;
  return f;
}

bool TStringsTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != 1 || role != Qt::EditRole) return false;
  // Only column 1 gets this far, so only the text half of a pair is ever overwritten; the row
  // index is trusted to be in range.
  std::string& text = rows_[static_cast<std::size_t>(index.row())].second;
  // Compared as shown, so that closing the editor on a text that is not valid UTF-8 changes
  // nothing.
  const QString typed = value.toString();
  // Returning true on an equal text still tells the view the edit was taken, but no dataChanged
  // goes out.
  if (typed == ToQString(text)) return true;
  text = FromQString(typed);
  emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
  return true;
}

int TStringsTableModel::rowCount(const QModelIndex& parent) const {
  // Rows have no children: only the invisible root has rows.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TStringsTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 2;
}

QVariant TStringsTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  const StringRow& row = rows_[static_cast<std::size_t>(index.row())];
  const std::string& text = index.column() == 0 ? row.first : row.second;
  return ToQString(text);
}

QVariant TStringsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  // Any section other than 0 is headed "Value".
  return section == 0 ? QStringLiteral("Key") : QStringLiteral("Value");
}

}  // namespace dravik
