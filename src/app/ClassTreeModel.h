// The class tree as a Qt model: a thin view over the walk's TClassNode tree. Nothing is copied;
// the view asks only for the rows it shows, so a tree of a million nodes opens as fast as a small
// one.
#pragma once

#include <QAbstractItemModel>
#include <unordered_map>

#include "schema/SchemaWalk.h"

namespace dravik {

class TClassTreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  static constexpr int ImageIndexRole = Qt::UserRole + 1;

  explicit TClassTreeModel(QObject* parent = nullptr);

  // Changes to the tree's nodes happen between these two calls; the view asks nothing meanwhile.
  void BeginRebuild();
  void EndRebuild();
  // The tree shown (or none); it must live as long as the model shows it.
  void SetTree(TClassTree* tree);
  TClassTree* Tree() const { return tree_; }

  TClassNode* Node(const QModelIndex& index) const;
  QModelIndex IndexOf(const TClassNode* node) const;
  // The first node of the tree, and the node after a node in index order (depth first, parents
  // before children); null at the end.
  TClassNode* First() const;
  TClassNode* Next(const TClassNode* node) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  const TClassNode* Container(const QModelIndex& parent) const;
  // A node's place among its siblings, remembered per parent once asked for.
  int RowOf(const TClassNode* node) const;

  TClassTree* tree_ = nullptr;
  mutable std::unordered_map<const TClassNode*, int> rows_;
};

}  // namespace dravik
