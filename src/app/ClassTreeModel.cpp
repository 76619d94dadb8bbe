/*
 * Presents a TClassTree to Qt views through indexes whose internal pointer is the TClassNode
 * itself; the invisible root is the parent of top-level rows. SetTree registers the model as the
 * tree's listener, so children built later arrive as row insertions, while whole rebuilds run
 * between BeginRebuild and EndRebuild as a model reset. Deferred nodes claim children but show no
 * rows until fetchMore builds them.
 */
#include "app/ClassTreeModel.h"

#include "app/Resources.h"
#include "app/TextConvert.h"

namespace dravik {

namespace {
// Below this many children a row is found by walking the siblings.
constexpr int kRowsWalked = 32;
}  // namespace

TClassTreeModel::TClassTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

// The tree may be gone by now: it is left alone (SetTree(nullptr) detaches a tree that stays).
TClassTreeModel::~TClassTreeModel() = default;

// The row cache is cleared on both sides of a rebuild, since its pointers may name nodes the
// rebuild replaces.
void TClassTreeModel::BeginRebuild() {
  beginResetModel();
  rebuilding_ = true;
  rows_.clear();
}

void TClassTreeModel::EndRebuild() {
  rows_.clear();
  rebuilding_ = false;
  endResetModel();
}

void TClassTreeModel::SetTree(TClassTree* tree) {
  BeginRebuild();
  // Only a tree still listening to this model is detached, so one that another listener has taken
  // keeps it.
  if (tree_ && tree_->Listener == this) tree_->Listener = nullptr;
  tree_ = tree;
  if (tree_) tree_->Listener = this;
  EndRebuild();
}

void TClassTreeModel::ChildrenAboutToAppear(const TClassNode& parent, std::size_t count) {
  // This parent's cached rows are stale once its children change, even when nothing is announced.
  rows_.erase(&parent);
  if (rebuilding_ || count == 0) return;
  inserting_ = true;
  // The new children are announced as rows 0 to count-1 of the parent: three children give rows
  // 0..2. inserting_ makes ChildrenAppeared end only an insertion that was begun.
  beginInsertRows(IndexOf(&parent), 0, static_cast<int>(count) - 1);
}

void TClassTreeModel::ChildrenAppeared() {
  if (!inserting_) return;
  inserting_ = false;
  endInsertRows();
}

TClassNode* TClassTreeModel::Node(const QModelIndex& index) const {
  // Indexes of another model, or invalid ones, give null.
  if (!index.isValid() || index.model() != this) return nullptr;
  return static_cast<TClassNode*>(index.internalPointer());
}

QModelIndex TClassTreeModel::IndexOf(const TClassNode* node) const {
  // The root and parentless nodes have no row of their own, so they map to the invalid index.
  if (!tree_ || !node || node == &tree_->Root || !node->Parent) return {};
  return createIndex(static_cast<int>(node->Row()), 0, const_cast<TClassNode*>(node));
}

TClassNode* TClassTreeModel::ChildAt(const TClassNode& parent, int row) const {
  const TNodeChildren children = parent.BuiltChildren();
  // Rows below kRowsWalked read the children directly; later rows come from a pointer list built
  // once per parent. Row 40 of a 100-child parent builds a 100-entry list, and a row past the end
  // gives null.
  if (row < kRowsWalked) return children[static_cast<std::size_t>(row)].get();
  auto it = rows_.find(&parent);
  if (it == rows_.end()) {
    std::vector<TClassNode*> all;
    all.reserve(children.size());
    for (const TNodeRef& child : children) all.push_back(child.get());
    it = rows_.emplace(&parent, std::move(all)).first;
  }
  return static_cast<std::size_t>(row) < it->second.size()
             ? it->second[static_cast<std::size_t>(row)]
             : nullptr;
}

TClassNode* TClassTreeModel::First() const {
  if (!tree_) return nullptr;
  // The root is never shown, so the first node is its first built child.
  return tree_->Root.BuiltChildren().front().get();
}

TClassNode* TClassTreeModel::After(const TClassNode* node, bool build) const {
  if (!tree_ || !node) return nullptr;
  // Building the children is allowed only when asked for, or for a folded node.
  const TNodeChildren children =
      build || node->IsFolded() ? node->Children() : node->BuiltChildren();
  // A deferred node is not descended into; its successor is found among the siblings.
  if (!children.empty() && !(node->IsDeferred())) return children.front().get();
  // Climbs the ancestors until one has a next sibling; the last child of a last child climbs two
  // levels.
  for (const TClassNode* n = node; n && n != &tree_->Root; n = n->Parent) {
    const TClassNode* parent = n->Parent;
    if (!parent) break;
    const TNodeChildren siblings = parent->BuiltChildren();
    if (n->Row() + 1 < siblings.size()) return ChildAt(*parent, static_cast<int>(n->Row() + 1));
  }
  return nullptr;
}

TClassNode* TClassTreeModel::Next(const TClassNode* node) const { return After(node, true); }

TClassNode* TClassTreeModel::NextBuilt(const TClassNode* node) const { return After(node, false); }

bool TClassTreeModel::FetchAll(const QModelIndex& index) {
  TClassNode* top = Node(index);
  if (!top || !tree_) return true;
  for (std::vector<const TClassNode*> stack{top}; !stack.empty();) {
    const TClassNode* n = stack.back();
    stack.pop_back();
    // A deferred, unfolded node that would need building stops the walk once the tree's on-demand
    // budget is spent.
    if (n->IsDeferred() && !n->IsFolded() && tree_->OnDemandSpent()) return false;
    for (const TNodeRef& child : n->Children()) stack.push_back(child.get());
  }
  return true;
}

const TClassNode* TClassTreeModel::Container(const QModelIndex& parent) const {
  if (!tree_) return nullptr;
  // An invalid parent stands for the root.
  return parent.isValid() ? Node(parent) : &tree_->Root;
}

QModelIndex TClassTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const TClassNode* p = Container(parent);
  // A deferred parent has no rows until fetched, matching rowCount.
  if (!p || column != 0 || row < 0 || p->IsDeferred() ||
      static_cast<std::size_t>(row) >= p->BuiltChildren().size())
    return {};
  return createIndex(row, 0, ChildAt(*p, row));
}

QModelIndex TClassTreeModel::parent(const QModelIndex& child) const {
  const TClassNode* node = Node(child);
  if (!node || !node->Parent || node->Parent == &tree_->Root) return {};
  return IndexOf(node->Parent);
}

int TClassTreeModel::rowCount(const QModelIndex& parent) const {
  // Only column 0 has children.
  if (parent.column() > 0) return 0;
  const TClassNode* p = Container(parent);
  return p && !p->IsDeferred() ? static_cast<int>(p->BuiltChildren().size()) : 0;
}

int TClassTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool TClassTreeModel::hasChildren(const QModelIndex& parent) const {
  const TClassNode* p = Container(parent);
  // A deferred node counts as having children, so the view offers to expand it and then calls
  // fetchMore.
  return p && (p->IsDeferred() || !p->BuiltChildren().empty());
}

bool TClassTreeModel::canFetchMore(const QModelIndex& parent) const {
  const TClassNode* p = Node(parent);
  return p && p->IsDeferred();
}

void TClassTreeModel::fetchMore(const QModelIndex& parent) {
  // Children() builds the node's children; the listener calls above then announce the new rows.
  if (TClassNode* p = Node(parent)) p->Children();
}

QVariant TClassTreeModel::data(const QModelIndex& index, int role) const {
  const TClassNode* node = Node(index);
  // A node of containers the document has dropped shows nothing until the tree is rebuilt.
  if (!node || !tree_->Current()) return {};
  switch (role) {
    case Qt::DisplayRole: return ToQString(node->Caption());
    case Qt::DecorationRole: {
      QIcon icon = TreeImage(node->ImageIndex);
      // A null icon gives an empty variant, so no decoration is drawn.
      return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case ImageIndexRole: return node->ImageIndex;
    default: return {};
  }
}

Qt::ItemFlags TClassTreeModel::flags(const QModelIndex& index) const {
  if (!Node(index)) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace dravik
