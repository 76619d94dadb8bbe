#include "app/ClassTreeModel.h"

#include "app/Resources.h"
#include "app/TextConvert.h"

namespace dravik {

TClassTreeModel::TClassTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void TClassTreeModel::BeginRebuild() {
  beginResetModel();
  rows_.clear();
}

void TClassTreeModel::EndRebuild() {
  rows_.clear();
  endResetModel();
}

void TClassTreeModel::SetTree(TClassTree* tree) {
  BeginRebuild();
  tree_ = tree;
  EndRebuild();
}

TClassNode* TClassTreeModel::Node(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this) return nullptr;
  return static_cast<TClassNode*>(index.internalPointer());
}

int TClassTreeModel::RowOf(const TClassNode* node) const {
  auto it = rows_.find(node);
  if (it != rows_.end()) return it->second;
  const TClassNode* parent = node->Parent;
  if (!parent) return 0;
  const auto& siblings = parent->Children;
  for (std::size_t i = 0; i < siblings.size(); ++i)
    rows_.emplace(siblings[i].get(), static_cast<int>(i));
  it = rows_.find(node);
  return it == rows_.end() ? 0 : it->second;
}

QModelIndex TClassTreeModel::IndexOf(const TClassNode* node) const {
  if (!tree_ || !node || node == &tree_->Root) return {};
  return createIndex(RowOf(node), 0, const_cast<TClassNode*>(node));
}

TClassNode* TClassTreeModel::First() const {
  if (!tree_ || tree_->Root.Children.empty()) return nullptr;
  return tree_->Root.Children.front().get();
}

TClassNode* TClassTreeModel::Next(const TClassNode* node) const {
  if (!tree_ || !node) return nullptr;
  if (!node->Children.empty()) return node->Children.front().get();
  for (const TClassNode* n = node; n && n != &tree_->Root; n = n->Parent) {
    const TClassNode* parent = n->Parent;
    if (!parent) break;
    const std::size_t row = static_cast<std::size_t>(RowOf(n));
    if (row + 1 < parent->Children.size()) return parent->Children[row + 1].get();
  }
  return nullptr;
}

const TClassNode* TClassTreeModel::Container(const QModelIndex& parent) const {
  if (!tree_) return nullptr;
  return parent.isValid() ? Node(parent) : &tree_->Root;
}

QModelIndex TClassTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const TClassNode* p = Container(parent);
  if (!p || column != 0 || row < 0 || static_cast<std::size_t>(row) >= p->Children.size())
    return {};
  return createIndex(row, 0, p->Children[static_cast<std::size_t>(row)].get());
}

QModelIndex TClassTreeModel::parent(const QModelIndex& child) const {
  const TClassNode* node = Node(child);
  if (!node || !node->Parent || node->Parent == &tree_->Root) return {};
  return IndexOf(node->Parent);
}

int TClassTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  const TClassNode* p = Container(parent);
  return p ? static_cast<int>(p->Children.size()) : 0;
}

int TClassTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool TClassTreeModel::hasChildren(const QModelIndex& parent) const {
  const TClassNode* p = Container(parent);
  return p && !p->Children.empty();
}

QVariant TClassTreeModel::data(const QModelIndex& index, int role) const {
  const TClassNode* node = Node(index);
  if (!node) return {};
  switch (role) {
    case Qt::DisplayRole:
      return ToQString(node->Caption);
    case Qt::DecorationRole: {
      QIcon icon = TreeImage(node->ImageIndex);
      return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case ImageIndexRole:
      return node->ImageIndex;
    default:
      return {};
  }
}

Qt::ItemFlags TClassTreeModel::flags(const QModelIndex& index) const {
  if (!Node(index)) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace dravik
