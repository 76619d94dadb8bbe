/*
 * Draws the class tree's rows and keeps its single column fitted to them. The delegate's paint and
 * sizeHint both read a row's image index from the model, and for indices in the swatch range they
 * reserve a blank 16 x 16 decoration, so the style leaves room where paint then draws the colour
 * swatch. InstallClassTreeDrawing pairs the delegate with a focus watcher that swaps the view's
 * palette as the focus comes and goes. InstallClassTreeColumnFit links scrolling, expanding,
 * collapsing, model changes and viewport resizes to a fitter, which defers its measurement of the
 * rows in sight to one later pass of the event loop.
 */
#include "app/widgets/ClassTreeDelegate.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include "app/ClassTreeModel.h"
#include "schema/ClassNode.h"

namespace dravik {

QColor SwatchColor(int imageIndex) {
  if (imageIndex < kSwatchImage) return {};
  // Only the low 24 bits count: an index whose low bits are 0x0080FF gives red 255, green 128,
  // blue 0.
  const unsigned v = static_cast<unsigned>(imageIndex) & 0xFFFFFFu;
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>((v >> 16) & 0xFF));
}

QRect TClassTreeDelegate::SwatchRect(const QRect& textRect, const QRect& rowRect) {
  // Centred in the row: a row at top 20 and 20 high gives a top of 23; starting 17 pixels left of
  // the text, the 14-pixel box ends 3 pixels before it.
  const int top = rowRect.top() + (rowRect.height() - 14) / 2;
  return QRect(textRect.left() - 17, top, 14, 14);
}

namespace {

// A blank picture that keeps the room of a tree picture free for the swatch.
const QIcon& BlankIcon() {
  // Made on first use and kept for the rest of the program; the static's initialisation runs once.
  static const auto* icon = [] {
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return new QIcon(blank);
  }();
  return *icon;
}

void PrepareOption(QStyleOptionViewItem& opt, int image) {
  // Rows outside the swatch range keep the decoration that initStyleOption gave them.
  if (image >= kSwatchImage) {
    opt.features |= QStyleOptionViewItem::HasDecoration;
    opt.icon = BlankIcon();
    opt.decorationSize = QSize(16, 16);
  }
}

// Swaps the view's highlight for its base colour while it has no focus.
class TFocusWatcher : public QObject {
 public:
  explicit TFocusWatcher(QAbstractItemView* view) : QObject(view), view_(view) {
    focused_ = view->palette();
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A pop-up menu takes the keyboard without taking the focus: the view still draws its
    // selection as focused then, so the highlight must stay.
    const QEvent::Type type = event->type();
    // Only the view's own focus changes are handled; false is returned throughout, so the view
    // still receives every event.
    if (watched != view_ || (type != QEvent::FocusIn && type != QEvent::FocusOut) ||
        static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
      return false;
    if (type == QEvent::FocusIn) {
      view_->setPalette(focused_);
    } else {
      // Base replaces highlight in both the active and inactive groups, so no selection background
      // is drawn; the palette taken at construction is the one restored on focus-in.
      QPalette p = focused_;
      for (auto group : {QPalette::Active, QPalette::Inactive})
        p.setBrush(group, QPalette::Highlight, p.brush(group, QPalette::Base));
      view_->setPalette(p);
    }
    return false;
  }

 private:
  QAbstractItemView* view_;
  QPalette focused_;
};

// Keeps the column of a tree as wide as its widest node in sight so far.
class TColumnFit : public QObject {
 public:
  explicit TColumnFit(QTreeView* view) : QObject(view), view_(view) {
    // With a single shot at interval zero, several signals in one pass of the event loop lead to
    // one Fit, run after the view has handled them.
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, [this] { Fit(); });
  }
  // Measures once the view has laid out what changed.
  void Schedule() { timer_.start(); }
  // A new tree: the nodes of the old one no longer count.
  void Restart() {
    widest_ = 0;
    Schedule();
  }
  // Watches the view's viewport alone.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) Schedule();
    return QObject::eventFilter(watched, event);
  }

 private:
  void Fit() {
    const QWidget* viewport = view_->viewport();
    QStyleOptionViewItem option;
    option.initFrom(view_);
    // Measured from the column's left edge, so the indentation of each node counts.
    const int offset = view_->header()->offset();
    // Walks the rows from the viewport's top left downwards and stops at the first one starting
    // below its bottom edge.
    for (QModelIndex i = view_->indexAt(QPoint(0, 0)); i.isValid(); i = view_->indexBelow(i)) {
      const QRect r = view_->visualRect(i);
      if (r.top() >= viewport->height()) break;
      // widest_ only grows, so the column never narrows until Restart; the header offset turns the
      // scrolled visual position back into one measured from the column's edge.
      widest_ = std::max(
          widest_, r.left() + offset + view_->itemDelegateForIndex(i)->sizeHint(option, i).width());
    }
    // The column is never narrower than the viewport, and it is resized only when its size
    // differs.
    const int width = std::max(widest_, viewport->width());
    if (view_->header()->sectionSize(0) != width) view_->header()->resizeSection(0, width);
  }

  QTreeView* view_;
  QTimer timer_;
  int widest_ = 0;
};

}  // namespace

void InstallClassTreeColumnFit(QTreeView* view) {
  // Without stretching, and with interactive sizing, the width the fitter sets is the one that
  // holds.
  view->header()->setStretchLastSection(false);
  view->header()->setSectionResizeMode(QHeaderView::Interactive);
  auto* fit = new TColumnFit(view);
  view->viewport()->installEventFilter(fit);
  const auto schedule = [fit] { fit->Schedule(); };
  QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, fit, schedule);
  QObject::connect(view, &QTreeView::expanded, fit, schedule);
  QObject::connect(view, &QTreeView::collapsed, fit, schedule);
  // Only a model already set on the view at this point is connected.
  if (QAbstractItemModel* model = view->model()) {
    QObject::connect(model, &QAbstractItemModel::modelReset, fit, [fit] { fit->Restart(); });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, fit, schedule);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, fit, schedule);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, fit, schedule);
    QObject::connect(model, &QAbstractItemModel::dataChanged, fit, schedule);
  }
  fit->Restart();
}

void InstallClassTreeDrawing(QAbstractItemView* view) {
  view->setItemDelegate(new TClassTreeDelegate(view));
  auto* watcher = new TFocusWatcher(view);
  view->installEventFilter(watcher);
  // Starts without the focus.
  QFocusEvent out(QEvent::FocusOut);
  // The filter is called directly with a FocusOut whose reason is not the pop-up one, so the
  // unfocused palette applies from the start.
  watcher->eventFilter(view, &out);
}

QSize TClassTreeDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  PrepareOption(opt, index.data(TClassTreeModel::ImageIndexRole).toInt());
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  return style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget);
}

void TClassTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  const int image = index.data(TClassTreeModel::ImageIndexRole).toInt();
  PrepareOption(opt, image);
  const QWidget* widget = option.widget;
  // A selected row in a view without focus is drawn unselected, with its text in the unfocused
  // selection colour instead.
  if ((opt.state & QStyle::State_Selected) && widget && !widget->hasFocus()) {
    opt.state &= ~QStyle::State_Selected;
    opt.palette.setColor(QPalette::Text, QColor(kUnfocusedSelectionColor));
    opt.palette.setColor(QPalette::WindowText, QColor(kUnfocusedSelectionColor));
  }
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

  const QColor swatch = SwatchColor(image);
  if (!swatch.isValid()) return;
  // The swatch goes left of the text rectangle the style computed around the blank decoration;
  // save and restore keep this painter's pen and brush unchanged for the rows drawn after it.
  const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
  const QRect r = SwatchRect(text, opt.rect);
  painter->save();
  painter->fillRect(r, swatch);
  painter->setPen(opt.palette.color(QPalette::Text));
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(r.adjusted(0, 0, -1, -1));
  painter->restore();
}

}  // namespace dravik
