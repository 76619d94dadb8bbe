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
  void AppendRow(StringRow row);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // The values can be edited (the keys are the indices' codes); a changed text reports dataChanged.
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  std::vector<StringRow> rows_;
};

}  // namespace dravik
