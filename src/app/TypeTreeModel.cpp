/*
 * Shows the type tree as a Qt model of two levels, groups at the top with each group's items as
 * their children. An index's internal id alone tells which level it is on and which group it
 * belongs to, so parent() needs no stored links. Captions come from the items themselves until
 * Relabel copies every container's id and name into one flat label table, after which captions are
 * formatted from that copy. Reset replaces the tree and drops that copy, so Relabel must run again
 * after each Reset for the copied captions.
 */
#include "app/TypeTreeModel.h"

#include "app/TextConvert.h"
#include "document/Format.h"

namespace dravik {

// Type rows carry the id 0, container rows the number of their type row plus 1.
TTypeTreeModel::TTypeTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void TTypeTreeModel::Reset(TypeTree tree) {
  beginResetModel();
  tree_ = std::move(tree);
  relabelled_ = false;
  labels_.clear();
  names_.clear();
  firstOfGroup_.clear();
  // firstOfGroup_ holds where each group's items start in the flat label table: groups of 3 and 5
  // items give 0 and 3.
  std::size_t first = 0;
  for (const auto& group : tree_.Groups) {
    firstOfGroup_.push_back(first);
    first += group.Items.size();
  }
  endResetModel();
}

int TTypeTreeModel::Level(const QModelIndex& index) {
  return index.isValid() && index.internalId() != 0 ? 1 : 0;
}

TContainer* TTypeTreeModel::Container(const QModelIndex& index) const {
  // The model check keeps an index of another model from being read as a row of this one.
  if (!index.isValid() || index.model() != this || index.internalId() == 0) return nullptr;
  const auto& group = tree_.Groups[index.internalId() - 1];
  return group.Items[static_cast<std::size_t>(index.row())].Container;
}

QModelIndex TTypeTreeModel::RootNode() const {
  // The pair holds the group number first and the item's row second.
  if (!tree_.RootNode) return {};
  return createIndex(static_cast<int>(tree_.RootNode->second), 0,
                     static_cast<quintptr>(tree_.RootNode->first + 1));
}

QModelIndex TTypeTreeModel::FindContainer(const TContainer* container) const {
  // A linear search over every item of every group.
  for (std::size_t g = 0; g < tree_.Groups.size(); ++g) {
    const auto& items = tree_.Groups[g].Items;
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].Container == container)
        return createIndex(static_cast<int>(i), 0, static_cast<quintptr>(g + 1));
  }
  return {};
}

void TTypeTreeModel::Relabel() {
  labels_.clear();
  names_.clear();
  // Sized once: a file of half a million containers would otherwise copy both as they grow.
  std::size_t rows = 0, nameBytes = 0;
  // A first pass counts rows and name bytes so both containers are reserved once.
  for (const auto& group : tree_.Groups)
    for (const auto& item : group.Items) {
      ++rows;
      if (item.Container) nameBytes += item.Container->Name.size();
    }
  labels_.reserve(rows);
  names_.reserve(nameBytes);
  for (const auto& group : tree_.Groups)
    for (const auto& item : group.Items) {
      TLabel label;
      if (const TContainer* c = item.Container) {
        const std::string& name = c->Name;
        label.Id = c->Id;
        // The name is found later by From and Size within names_, held as 32-bit numbers to keep
        // each label small.
        label.From = static_cast<std::uint32_t>(names_.size());
        label.Size = static_cast<std::uint32_t>(name.size());
        names_ += name;
      }
      // A label is pushed for every item, with a container or without, so firstOfGroup_[group] +
      // item always finds its own.
      labels_.push_back(label);
    }
  relabelled_ = true;
  for (std::size_t g = 0; g < tree_.Groups.size(); ++g) {
    const auto& items = tree_.Groups[g].Items;
    if (!items.empty()) {
      // index(g, 0) is the group's row; the notice covers its children 0 to count - 1 so views ask
      // for their captions again.
      const QModelIndex parentRow = index(static_cast<int>(g), 0);
      emit dataChanged(index(0, 0, parentRow),
                       index(static_cast<int>(items.size()) - 1, 0, parentRow), {Qt::DisplayRole});
    }
  }
}

std::string TTypeTreeModel::ItemCaption(std::size_t group, std::size_t item) const {
  const TypeTreeItem& it = tree_.Groups[group].Items[item];
  if (!it.Container) return {};
  // Before Relabel, the item makes its own caption from its container as it is now.
  if (!relabelled_) return it.Caption();
  const TLabel& label = labels_[firstOfGroup_[group] + item];
  // A container with id 12 gives "12. Data" when its name was empty at Relabel, and 12. "Hull"
  // when it was Hull.
  if (label.Size == 0) return Format("%d. %s", {label.Id, "Data"});
  return Format("%d. \"%s\"", {label.Id, std::string_view(names_).substr(label.From, label.Size)});
}

QModelIndex TTypeTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  if (!parent.isValid()) {
    if (static_cast<std::size_t>(row) >= tree_.Groups.size()) return {};
    return createIndex(row, 0, quintptr(0));
  }
  // Items have no children: only a group row can be a parent.
  if (parent.internalId() != 0) return {};
  const std::size_t g = static_cast<std::size_t>(parent.row());
  if (g >= tree_.Groups.size() || static_cast<std::size_t>(row) >= tree_.Groups[g].Items.size())
    return {};
  return createIndex(row, 0, static_cast<quintptr>(g + 1));
}

QModelIndex TTypeTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || child.internalId() == 0) return {};
  // A group's row is its number, the id minus 1.
  return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
}

int TTypeTreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(tree_.Groups.size());
  // Items, and any column other than 0, have no children.
  if (parent.internalId() != 0 || parent.column() > 0) return 0;
  return static_cast<int>(tree_.Groups[static_cast<std::size_t>(parent.row())].Items.size());
}

int TTypeTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TTypeTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  if (index.internalId() == 0)
    return ToQString(tree_.Groups[static_cast<std::size_t>(index.row())].Caption);
  // A row of a container the document has dropped shows nothing until the tree is rebuilt.
  if (!relabelled_ && !tree_.Current()) return {};
  return ToQString(ItemCaption(index.internalId() - 1, static_cast<std::size_t>(index.row())));
}

Qt::ItemFlags TTypeTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace dravik
