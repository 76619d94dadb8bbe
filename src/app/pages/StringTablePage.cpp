#include "app/pages/StringTablePage.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "app/FormZyp.h"
#include "app/NamedControls.h"
#include "app/StringsTableModel.h"
#include "app/TextConvert.h"
#include "document/Format.h"
#include "document/ZypCntrLib.h"

namespace dravik {

namespace {

constexpr int kKeyWidth = 30, kValueWidth = 308;

// The value column is 308 pixels wide, and fills what the table shows beyond the key column when
// that is more.
class TValueColumnFit : public QObject {
 public:
  explicit TValueColumnFit(QTableView* table) : QObject(table), table_(table) {}
  // Watches the table's viewport alone.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) Fit();
    return QObject::eventFilter(watched, event);
  }
  void Fit() const {
    QHeaderView* header = table_->horizontalHeader();
    header->resizeSection(
        1, std::max(kValueWidth, table_->viewport()->width() - header->sectionSize(0)));
  }

 private:
  QTableView* table_;
};

// The table follows the current cell up and down, but sideways only as far as the cell's left edge
// needs: the value column is wider than a narrow table, and a move along it would otherwise push
// the Key column out of sight.
class TStringsTableView : public QTableView {
 public:
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override {
    QScrollBar* bar = horizontalScrollBar();
    const int kept = bar->value();
    QTableView::scrollTo(index, hint);
    const int scrolled = bar->value();
    if (scrolled == kept || !index.isValid()) return;
    bar->setValue(kept);
    const int left = columnViewportPosition(index.column());
    if (left < 0 || left >= viewport()->width()) bar->setValue(scrolled);
  }
};

}  // namespace

using namespace controls;

TStringTablePage::TStringTablePage(TFormZyp& form, QWidget* parent) : QWidget(parent), form_(form) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  StringsTable = Named(new TStringsTableView, "StringsTable");
  stringsModel_ = new TStringsTableModel(this);
  StringsTable->setModel(stringsModel_);
  StringsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringsTable->setSelectionMode(QAbstractItemView::SingleSelection);
  StringsTable->verticalHeader()->hide();
  StringsTable->verticalHeader()->setDefaultSectionSize(StringsTable->fontMetrics().height() + 4);
  StringsTable->horizontalHeader()->resizeSection(0, kKeyWidth);
  auto* fit = new TValueColumnFit(StringsTable);
  StringsTable->viewport()->installEventFilter(fit);
  connect(StringsTable->horizontalHeader(), &QHeaderView::sectionResized, this, [fit](int section) {
    if (section == 0) fit->Fit();
  });
  StringsTable->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(StringsTable);
  // The splitter of the "Hex View" tab sizes the page as it would the table.
  setSizePolicy(StringsTable->sizePolicy());

  StringsMenu = Named(new QMenu(this), "StringsMenu");
  StringST = Item(StringsMenu, "StringST", QStringLiteral("String"));
  StringsMenu->addSeparator();
  EditST = Item(StringsMenu, "EditST", QStringLiteral("Edit"));
  AddNewST = Item(StringsMenu, "AddNewST", QStringLiteral("Add New"));

  connect(StringsTable, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    StringsMenu->popup(StringsTable->viewport()->mapToGlobal(at));
  });
  connect(StringsMenu, &QMenu::aboutToShow, this, [this] { StringsMenuPopup(); });
  connect(StringST, &QAction::triggered, this, [this] { StringSTClick(); });
  connect(EditST, &QAction::triggered, this, [this] { EditSTClick(); });
  connect(AddNewST, &QAction::triggered, this, [this] { AddNewSTClick(); });
  connect(stringsModel_, &QAbstractItemModel::dataChanged, this,
          [this] { StringsTableSetEditText(); });
  // After the view's own handler, which hands a cell being edited to the model first.
  connect(StringsTable->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { StringsTableSelectCell(); });
}

namespace {
QString SelectedValue(const QTableView* table, const TStringsTableModel* model) {
  const int row = table->currentIndex().row();
  if (row < 0 || row >= model->rowCount()) return {};
  return ToQString(model->Rows()[static_cast<std::size_t>(row)].second);
}
}  // namespace

void TStringTablePage::StringsMenuPopup() {
  const QString value = SelectedValue(StringsTable, stringsModel_);
  StringST->setText(Caption(value));
  for (QAction* a : {StringST, EditST, AddNewST}) a->setEnabled(!value.isEmpty());
}

void TStringTablePage::StringSTClick() {
  QGuiApplication::clipboard()->setText(SelectedValue(StringsTable, stringsModel_));
}

void TStringTablePage::EditSTClick() {
  const QModelIndex current = StringsTable->currentIndex();
  if (!current.isValid()) return;
  StringsTable->edit(stringsModel_->index(current.row(), 1));
}

void TStringTablePage::AddNewSTClick() {
  // The index the row becomes when the editor is applied: one after the rows above it (the empty
  // string has no row).
  const auto index = static_cast<std::uint32_t>(stringsModel_->rowCount() + 1);
  stringsModel_->AppendRow({Format("%.2x", {VarIntDisplayCode(index)}), "NewString"});
  const QModelIndex added = stringsModel_->index(stringsModel_->rowCount() - 1, 1);
  StringsTable->setCurrentIndex(added);
  StringsTable->edit(added);
  StringsDirty = true;
}

void TStringTablePage::StringsTableSetEditText() { StringsDirty = true; }

void TStringTablePage::StringsTableSelectCell() {
  // The names the trees show may have changed; the user stays where they were in the class tree,
  // and the pages keep what they show.
  if (ApplyPendingStrings()) form_.RefreshNames();
}

bool TStringTablePage::HasPendingStrings() const {
  if (!StringsDirty) return false;
  const std::vector<std::string>& strings = form_.Doc().Strings;
  const std::vector<StringRow>& rows = stringsModel_->Rows();
  if (rows.size() + 1 != strings.size()) return true;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].second != strings[i + 1]) return true;
  return false;
}

bool TStringTablePage::ApplyPendingStrings() {
  // Edited back to what the document holds, the table changes nothing.
  const bool changed = HasPendingStrings();
  StringsDirty = false;
  if (!changed) return false;
  form_.Doc().ApplyStrings(stringsModel_->Rows());
  form_.DocumentChanged();
  return true;
}

}  // namespace dravik
