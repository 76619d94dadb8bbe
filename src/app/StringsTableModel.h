// The rows of the string-table editor: the display code of each index and its text.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "document/ZypLib.h"

namespace dravik {

class TStringsTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TStringsTableModel(QObject* parent = nullptr);

  void SetRows(std::vector<StringRow> rows);
  const std::vector<StringRow>& Rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  std::vector<StringRow> rows_;
};

}  // namespace dravik
