// The type tree as a Qt model: one row per type record, one child row per container.
#pragma once

#include <QAbstractItemModel>
#include <string>
#include <vector>

#include "document/ZypLib.h"

namespace dravik {

class TTypeTreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  explicit TTypeTreeModel(QObject* parent = nullptr);

  // Shows a new tree (the model keeps its own copy).
  void Reset(TypeTree tree);
  const TypeTree& Tree() const { return tree_; }

  // The container of a level-1 row; null for type rows.
  TContainer* Container(const QModelIndex& index) const;
  // The level of a row: 0 for a type, 1 for a container.
  static int Level(const QModelIndex& index);
  // The row of the root container, invalid when the document has none.
  QModelIndex RootNode() const;
  // The first container row, in index order, that shows a container; invalid when none does.
  QModelIndex FindContainer(const TContainer* container) const;
  // Gives every container row a new caption from its container: '%d. "%s"' of its Id and display
  // name as they are now, or "%d. Data" when the name is empty. Captions are made when shown.
  void Relabel();

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  // The caption of a container row.
  std::string ItemCaption(std::size_t group, std::size_t item) const;

  TypeTree tree_;
  // After Relabel: each container row's Id and name as they were then, names in one block.
  bool relabelled_ = false;
  std::vector<std::size_t> firstOfGroup_;
  struct TLabel {
    std::int32_t Id = 0;
    std::uint32_t From = 0, Size = 0;
  };
  std::vector<TLabel> labels_;
  std::string names_;
};

}  // namespace dravik
