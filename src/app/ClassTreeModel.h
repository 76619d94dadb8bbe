// The class tree as a Qt model: a thin view over the walk's TClassNode tree. Nothing is copied;
// the view asks only for the rows it shows, so a tree of a million nodes opens as fast as a small
// one. A container met again along another path comes without its children (a deferred node):
// the view fetches them when the user expands it there, and the model announces them wherever
// else they are built first (a search, expand all, a command).
#pragma once

#include <QAbstractItemModel>
#include <unordered_map>
#include <vector>

#include "schema/SchemaWalk.h"

namespace dravik {

class TClassTreeModel : public QAbstractItemModel, private INodeStoreListener {
  Q_OBJECT

 public:
  static constexpr int ImageIndexRole = Qt::UserRole + 1;

  explicit TClassTreeModel(QObject* parent = nullptr);
  ~TClassTreeModel() override;

  // Changes to the tree's nodes happen between these two calls; the view asks nothing meanwhile.
  void BeginRebuild();
  void EndRebuild();
  // The tree shown (or none); it must live as long as the model shows it, and a tree that outlives
  // the model is detached first (SetTree(nullptr)).
  void SetTree(TClassTree* tree);
  TClassTree* Tree() const { return tree_; }

  TClassNode* Node(const QModelIndex& index) const;
  QModelIndex IndexOf(const TClassNode* node) const;
  // The first node of the tree, and the node after a node in index order (depth first, parents
  // before children), building deferred nodes on the way; null at the end (or where building is
  // refused: the tree has grown by its budget since the walk).
  TClassNode* First() const;
  TClassNode* Next(const TClassNode* node) const;
  // The node after a node in index order among the nodes built so far, and those below folded
  // nodes (IsFolded), built on the way. Everything below any other deferred node shows containers
  // met before it, so a search for a container's first node needs no more.
  TClassNode* NextBuilt(const TClassNode* node) const;
  // Builds everything below a node, for expanding all of it; false when the tree's budget stopped
  // the building short.
  bool FetchAll(const QModelIndex& index);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  void ChildrenAboutToAppear(const TClassNode& parent, std::size_t count) override;
  void ChildrenAppeared() override;

  const TClassNode* Container(const QModelIndex& parent) const;
  TClassNode* ChildAt(const TClassNode& parent, int row) const;
  TClassNode* After(const TClassNode* node, bool build) const;

  TClassTree* tree_ = nullptr;
  bool rebuilding_ = false;
  bool inserting_ = false;
  // The children of the parents with many, in order, once asked for by row.
  mutable std::unordered_map<const TClassNode*, std::vector<TClassNode*>> rows_;
};

}  // namespace dravik
