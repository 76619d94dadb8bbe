#include "app/StringsTableModel.h"

namespace dravik {

TStringsTableModel::TStringsTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void TStringsTableModel::SetRows(std::vector<StringRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int TStringsTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TStringsTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 2;
}

QVariant TStringsTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  const StringRow& row = rows_[static_cast<std::size_t>(index.row())];
  const std::string& text = index.column() == 0 ? row.first : row.second;
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant TStringsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return section == 0 ? QStringLiteral("Key") : QStringLiteral("Value");
}

}  // namespace dravik
